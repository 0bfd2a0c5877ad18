#pragma once
// The five pending column drops of one click: the clicked cube and its four neighbours. The click
// requests them; each drop lets the cubes above its emptied cell fall one row, smoothly, and
// shifts the column's cells when they land. Targets stay where they are.

#include <cstdint>

#include "puzzle/tower.h"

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

// A tower's five slots: a click's outcome requests them, the gameplay screen runs them and plays
// their landings.
using DropSlots = DropSlot[DROP_SLOT_COUNT];

constexpr float DROP_SPEED = 14.0f; // world units per second

// Starts the slot's drop for the emptied cell (column, row).
void requestDrop(DropSlots& slots, int32_t slot, int32_t column, int32_t row);
bool anyDropActive(const DropSlots& slots);
// Every slot inactive and its landing flag cleared, as at a tower start.
void resetDropSlots(DropSlots& slots);

// Moves the running drops of slots by distance over the columns of grid: both side
// columns, then one slot of the clicked column, the lowest first; a finished drop raises the rows
// of the slots still waiting above it. A drop that covers its row shifts the column's colours and
// vertices down one row, giving back any overshoot so that it moves exactly one row.
void advanceDrops(TowerGrid& grid, DropSlots& slots, float distance);
