#pragma once
// The column drop as the gameplay frame runs it: the drops move at their speed through the
// frame's time, and each one that ended with cubes falling is heard.

#include "puzzle/drop_slots.h"

// One frame of the given seconds of the running drops over the grid.
void animateDrops(float seconds, TowerGrid& grid, DropSlots& drops);

// The landing sound of every drop that ended with cubes falling; one sound per slot.
void playLandingSounds(DropSlots& drops);
