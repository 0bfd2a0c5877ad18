#pragma once
// The five pending column drops of one click: the clicked cube and its four neighbours. The click
// requests them, the column drop animates them.

#include <cstdint>

enum DropSlotIndex : int32_t {
    DROP_CENTRE = 0, // the clicked cube
    DROP_ABOVE = 1,  // the cube in the row above
    DROP_BELOW = 2,  // the cube in the row below
    DROP_LEFT = 3,   // the cube in the previous column
    DROP_RIGHT = 4,  // the cube in the next column
    DROP_SLOT_COUNT = 5
};

struct DropSlot {
    bool active = false;         // a drop is pending or running
    bool landingPending = false; // cubes fell in this drop: the landing sound is due
    int32_t column = 0;          // column of the emptied cell
    int32_t row = 0;             // row of the emptied cell, 0 = top
    float progress = 0.0f;       // distance already fallen, world units
};

extern DropSlot dropSlots[DROP_SLOT_COUNT];

// Starts a drop for the emptied cell (column, row).
void requestDrop(int32_t slot, int32_t column, int32_t row);
bool anyDropActive();
// Every slot inactive and its landing flag cleared, as at a tower start.
void resetDropSlots();
