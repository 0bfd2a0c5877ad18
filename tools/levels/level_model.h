#pragma once
// A quick model of the click rule and the column drop over plain colour grids. The level tool's
// searches run it millions of times; the proof check itself replays through the game.

#include <cstdint>

#include "tools/levels/level_file.h"

struct ModelTower {
    int8_t colour[LEVEL_FILE_COLUMNS][LEVEL_FILE_ROWS]; // [column][row], row 0 on top
};

void modelFromGrid(const LevelGrid& grid, ModelTower& tower);
void modelToGrid(const ModelTower& tower, LevelGrid& grid);

// The colour rule on one cell that holds a cube: the cube two steps down the ladder, its four
// neighbours (columns wrap, rows do not) one step; what falls below 1 is emptied. Returns the
// number of cubes destroyed. The columns are left with their holes until modelSettle.
int modelApplyRule(ModelTower& tower, int column, int row);

// Lets every column fall into its holes, so each is again a stack on the bottom row.
void modelSettle(ModelTower& tower);

// Rule and settle together.
int modelClick(ModelTower& tower, int column, int row);

bool modelMatches(const ModelTower& tower, const LevelGrid& target);
