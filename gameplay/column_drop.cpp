#include "gameplay/column_drop.h"

#include "audio/audio.h"
#include "puzzle/tower.h"
#include "runtime/frame_clock.h"

namespace {

void moveColumnDown(int32_t column, int32_t fromRow, float distance) {
    for (int32_t row = fromRow; row >= 0; --row) {
        for (CubeVertex& vertex : towerGrid[column][row].vertices) {
            vertex.y -= distance;
        }
    }
}

// True when the drop has covered its row and the cells have shifted.
bool advanceSlot(DropSlot& drop, float distance) {
    const int32_t column = drop.column;
    const int32_t row = drop.row;
    if (column < 0 || column >= TOWER_COLUMNS || row < 0 || row >= TOWER_ROWS) {
        drop.active = false; // a slot that points nowhere cannot move anything
        return false;
    }
    if (row > 0 && towerGrid[column][row - 1].colour > 0) {
        drop.landingPending = true;
    }
    drop.progress += distance;
    moveColumnDown(column, row, distance);
    if (drop.progress < CUBE_PITCH) {
        return false;
    }
    // Give back the overshoot so that a drop always covers exactly one row.
    drop.progress -= CUBE_PITCH;
    moveColumnDown(column, row, -drop.progress);
    for (int32_t k = row; k >= 1; --k) {
        TowerCell& cell = towerGrid[column][k];
        const TowerCell& above = towerGrid[column][k - 1];
        cell.colour = above.colour;
        for (int i = 0; i < CUBE_VERTICES; ++i) {
            cell.vertices[i] = above.vertices[i];
        }
    }
    towerGrid[column][0].colour = 0;
    drop.active = false;
    return true;
}

} // namespace

void animateDrops() {
    const float distance = DROP_SPEED * frameFactor;
    if (dropSlots[DROP_LEFT].active) {
        advanceSlot(dropSlots[DROP_LEFT], distance);
    }
    if (dropSlots[DROP_RIGHT].active) {
        advanceSlot(dropSlots[DROP_RIGHT], distance);
    }
    // The clicked column fills its emptied cells from the bottom up; every finished drop moves
    // the cells still waiting one row down.
    if (dropSlots[DROP_BELOW].active) {
        if (advanceSlot(dropSlots[DROP_BELOW], distance)) {
            ++dropSlots[DROP_CENTRE].row;
            ++dropSlots[DROP_ABOVE].row;
        }
    } else if (dropSlots[DROP_CENTRE].active) {
        if (advanceSlot(dropSlots[DROP_CENTRE], distance)) {
            ++dropSlots[DROP_ABOVE].row;
        }
    } else if (dropSlots[DROP_ABOVE].active) {
        advanceSlot(dropSlots[DROP_ABOVE], distance);
    }
}

void playLandingSounds() {
    for (DropSlot& drop : dropSlots) {
        if (drop.landingPending && !drop.active) {
            drop.landingPending = false;
            playSound(SOUND_CUBES_LAND);
        }
    }
}
