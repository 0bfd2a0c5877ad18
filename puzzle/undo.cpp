/*
 * Keeps up to three colour snapshots as a stack, newest at index 0, and puts the top one back when
 * the right button is released. A push shifts entries down before writing; an undo shifts them up
 * after reading. The count alone tells which entries are valid.
 */
#include "puzzle/undo.h"

#include "puzzle/levels.h"

namespace {

constexpr int UNDO_TIME_COST = 10;

void copySnapshot(UndoHistory& undo, int from, int to) {
    for (int i = 0; i < TOWER_CELLS; ++i) {
        undo.snapshots[to][i] = undo.snapshots[from][i];
    }
}

} // namespace

void pushUndoSnapshot(UndoHistory& undo, const TowerGrid& grid) {
    if (undo.undoCount < UNDO_DEPTH) {
        ++undo.undoCount;
    }
    // Oldest first: copying 0 to 1 before 1 to 2 would leave the same snapshot in both.
    copySnapshot(undo, 1, 2);
    copySnapshot(undo, 0, 1);
    for (int row = 0; row < TOWER_ROWS; ++row) {
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            undo.snapshots[0][row * TOWER_COLUMNS + column] = grid[column][row].colour;
        }
    }
}

bool undoStep(UndoHistory& undo, Tower& tower, GameCounters& counters, bool rightButtonDown) {
    if (rightButtonDown) {
        if (undo.undoCount > 0) {
            undo.undoArmed = true;
        }
        return false;
    }
    if (undo.undoCount <= 0 || !undo.undoArmed) {
        return false;
    }
    // Disarming here limits each press to one undo, however many frames the button then stays up.
    undo.undoArmed = false;
    --undo.undoCount;

    for (int row = 0; row < TOWER_ROWS; ++row) {
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            TowerCell& cell = tower.grid[column][row];
            const CrystalColor colour = undo.snapshots[0][row * TOWER_COLUMNS + column];
            if (cell.colour == colour) {
                continue; // already right, and already at this slot's position
            }
            cell.colour = colour;
            if (colour == 0) {
                continue; // an empty slot keeps whatever vertices it had; they are not drawn
            }
            // Cubes that dropped away or were destroyed come back at their own slot.
            recolorCube(colour, cell.vertices);
            // The recolour keeps vertex positions, so a cube that had dropped would stay low
            // without this loop.
            for (int i = 0; i < CUBE_VERTICES; ++i) {
                const CubePosition& rest = tower.restPositions[column][row][i];
                cell.vertices[i].x = rest.x;
                cell.vertices[i].y = rest.y;
                cell.vertices[i].z = rest.z;
            }
        }
    }
    // Entry 2 keeps a stale copy, which the lowered count puts out of reach.
    copySnapshot(undo, 1, 0);
    copySnapshot(undo, 2, 1);

    counters.spirit += 1;
    counters.timeLeft -= UNDO_TIME_COST;
    // With 4 left the charge gives -6, raised here to 1.
    if (counters.timeLeft < 1) {
        counters.timeLeft = 1; // an undo never ends a tower by time
    }
    return true;
}

void resetUndoHistory(UndoHistory& undo) {
    undo.undoCount = 0;
    undo.undoArmed = false;
}
