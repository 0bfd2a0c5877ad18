/*
 * Holds the colours of up to three earlier tower states and puts the newest back when the right
 * button is let go. Only colours are stored; an undo rebuilds a cube's vertices from the templates
 * and restPositions. undoStep works on the change of the button between calls, so it has to be fed
 * once per frame, and it settles spirit and time in gameCounters itself.
 */
#include "puzzle/undo.h"

#include "puzzle/levels.h"

UndoHistory undoHistory;

namespace {

constexpr int UNDO_TIME_COST = 10;

void copySnapshot(int from, int to) {
    for (int i = 0; i < TOWER_CELLS; ++i) {
        undoHistory.snapshots[to][i] = undoHistory.snapshots[from][i];
    }
}

} // namespace

void pushUndoSnapshot(const TowerGrid& grid) {
    if (undoHistory.undoCount < UNDO_DEPTH) {
        ++undoHistory.undoCount;
    }
    // Oldest first: with 0 copied to 1 before 1 reached 2, the same state would fill both and one
    // undo step would be lost.
    copySnapshot(1, 2);
    copySnapshot(0, 1);
    for (int row = 0; row < TOWER_ROWS; ++row) {
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            undoHistory.snapshots[0][row * TOWER_COLUMNS + column] = grid[column][row].colour;
        }
    }
}

bool undoStep(TowerGrid& grid, bool rightButtonDown) {
    if (rightButtonDown) {
        if (undoHistory.undoCount > 0) {
            undoHistory.undoArmed = true;
        }
        return false;
    }
    if (undoHistory.undoCount <= 0 || !undoHistory.undoArmed) {
        return false;
    }
    undoHistory.undoArmed = false;
    --undoHistory.undoCount;

    for (int row = 0; row < TOWER_ROWS; ++row) {
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            TowerCell& cell = grid[column][row];
            const CrystalColor colour = undoHistory.snapshots[0][row * TOWER_COLUMNS + column];
            if (cell.colour == colour) {
                continue; // already right, and already at this slot's position
            }
            cell.colour = colour;
            if (colour == 0) {
                continue; // an empty slot keeps whatever vertices it had; they are not drawn
            }
            // Cubes that dropped away or were destroyed come back at their own slot.
            recolorCube(colour, cell.vertices);
            for (int i = 0; i < CUBE_VERTICES; ++i) {
                const CubePosition& rest = restPositions[column][row][i];
                cell.vertices[i].x = rest.x;
                cell.vertices[i].y = rest.y;
                cell.vertices[i].z = rest.z;
            }
        }
    }
    // Newest first this time, so 1 is read before 2 overwrites it; slot 2 keeps stale colours that
    // the lowered undoCount no longer reaches.
    copySnapshot(1, 0);
    copySnapshot(2, 1);

    gameCounters.spirit += 1;
    gameCounters.timeLeft -= UNDO_TIME_COST;
    // With 7 left the cost gives -3, which is raised to 1.
    if (gameCounters.timeLeft < 1) {
        gameCounters.timeLeft = 1; // an undo never ends a tower by time
    }
    return true;
}

void resetUndoHistory() {
    undoHistory.undoCount = 0;
    undoHistory.undoArmed = false;
}
