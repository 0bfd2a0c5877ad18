#pragma once
// Playing clicks on the tower without a screen: the same click rule and column drop the game
// runs, for checking and searching levels. Build the cube templates once (buildCubeTemplates),
// then load a tower with loadTowerColours (puzzle/tower.h); the counters move as in play
// (gameCounters: spirit -1 and the points of each click), and each click is stored for undo.

#include <cstdint>

#include "puzzle/tower.h"

// The click rule on (column, row), the row counted at the moment of the click, with the burst
// point of the face that shows the column. False, and nothing changed, when the cell lies
// outside the tower or holds no cube, or while cubes are still falling (as in play).
bool playClickOnly(int32_t column, int32_t row);

// One frame of the running drops with the given frame time; false when none is running. A frame
// time that is not a number above 0 counts as 1/60 s; others are held within 0.0001 to 1 s.
bool playDropFrame(float frameSeconds);

// A click followed by every drop it starts, frame by frame with the given frame time, until no
// drop is running. False, and nothing changed, when the click is not possible.
bool playClick(int32_t column, int32_t row, float frameSeconds);
