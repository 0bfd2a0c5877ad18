#pragma once
// Playing clicks on a tower without a screen: the same click rule and column drop the game
// runs, for checking and searching levels. Build the cube templates once (buildCubeTemplates),
// then load the tower with loadTowerColours (puzzle/tower.h); the counters move as in play
// (spirit -1 and the points of each click), and each click is stored for undo.

#include <cstdint>

#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "puzzle/undo.h"

// Everything a click and its drops change, wherever it is held: a game's tower or a tool's own.
struct TowerPlay {
    Tower& tower;
    DropSlots& drops;
    UndoHistory& undo;
    GameCounters& counters;
};

// The click rule on (column, row), the row counted at the moment of the click, with the burst
// point of the face that shows the column. False, and nothing changed, when the cell lies
// outside the tower or holds no cube, or while cubes are still falling (as in play).
bool playClickOnly(const TowerPlay& play, int32_t column, int32_t row);

// One frame of the running drops with the given frame time; false when none is running. A frame
// time that is not a number above 0 counts as 1/60 s; others are held within 0.0001 to 1 s.
bool playDropFrame(const TowerPlay& play, float frameSeconds);

// A click followed by every drop it starts, frame by frame with the given frame time, until no
// drop is running. False, and nothing changed, when the click is not possible.
bool playClick(const TowerPlay& play, int32_t column, int32_t row, float frameSeconds);
