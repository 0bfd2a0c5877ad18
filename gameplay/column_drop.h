#pragma once
// The column drop: cubes above an emptied slot fall one row, smoothly, and the column's cells
// shift down when they land. Targets stay where they are.

#include "puzzle/drop_slots.h"

constexpr float DROP_SPEED = 14.0f; // world units per second

// One frame of the running drops: both side columns, then one slot of the clicked column, the
// lowest first.
void animateDrops();

// The landing sound of every drop that ended with cubes falling; one sound per slot.
void playLandingSounds();
