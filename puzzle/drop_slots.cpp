#include "puzzle/drop_slots.h"

void requestDrop(DropSlots& slots, int32_t slot, int32_t column, int32_t row) {
    if (slot < 0 || slot >= DROP_SLOT_COUNT) {
        return;
    }
    DropSlot& drop = slots[slot];
    drop.active = true;
    drop.column = column;
    drop.row = row;
    drop.progress = 0.0f;
}

bool anyDropActive(const DropSlots& slots) {
    for (const DropSlot& drop : slots) {
        if (drop.active) {
            return true;
        }
    }
    return false;
}

void resetDropSlots(DropSlots& slots) {
    for (DropSlot& drop : slots) {
        drop.active = false;
        drop.landingPending = false;
    }
}

namespace {

void moveColumnDown(TowerGrid& grid, int32_t column, int32_t fromRow, float distance) {
    for (int32_t row = fromRow; row >= 0; --row) {
        for (CubeVertex& vertex : grid[column][row].vertices) {
            vertex.y -= distance;
        }
    }
}

// True when the drop has covered its row and the cells have shifted.
bool advanceSlot(TowerGrid& grid, DropSlot& drop, float distance) {
    const int32_t column = drop.column;
    const int32_t row = drop.row;
    if (column < 0 || column >= TOWER_COLUMNS || row < 0 || row >= TOWER_ROWS) {
        drop.active = false; // a slot that points nowhere cannot move anything
        return false;
    }
    if (row > 0 && grid[column][row - 1].colour > 0) {
        drop.landingPending = true;
    }
    drop.progress += distance;
    moveColumnDown(grid, column, row, distance);
    if (drop.progress < CUBE_PITCH) {
        return false;
    }
    // Give back the overshoot so that a drop always covers exactly one row.
    drop.progress -= CUBE_PITCH;
    moveColumnDown(grid, column, row, -drop.progress);
    for (int32_t k = row; k >= 1; --k) {
        TowerCell& cell = grid[column][k];
        const TowerCell& above = grid[column][k - 1];
        cell.colour = above.colour;
        for (int i = 0; i < CUBE_VERTICES; ++i) {
            cell.vertices[i] = above.vertices[i];
        }
    }
    grid[column][0].colour = 0;
    drop.active = false;
    return true;
}

} // namespace

void advanceDrops(TowerGrid& grid, DropSlots& slots, float distance) {
    if (slots[DROP_LEFT].active) {
        advanceSlot(grid, slots[DROP_LEFT], distance);
    }
    if (slots[DROP_RIGHT].active) {
        advanceSlot(grid, slots[DROP_RIGHT], distance);
    }
    // The clicked column fills its emptied cells from the bottom up; every finished drop moves
    // the cells still waiting one row down.
    if (slots[DROP_BELOW].active) {
        if (advanceSlot(grid, slots[DROP_BELOW], distance)) {
            ++slots[DROP_CENTRE].row;
            ++slots[DROP_ABOVE].row;
        }
    } else if (slots[DROP_CENTRE].active) {
        if (advanceSlot(grid, slots[DROP_CENTRE], distance)) {
            ++slots[DROP_ABOVE].row;
        }
    } else if (slots[DROP_ABOVE].active) {
        advanceSlot(grid, slots[DROP_ABOVE], distance);
    }
}
