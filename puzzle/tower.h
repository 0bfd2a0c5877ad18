#pragma once
// The tower: 28 columns around the rim of an 8 x 8 square, 10 rows high, each slot empty or
// holding one translucent crystal cube with its ready-to-draw geometry; the coloured cube
// templates; and the build of a tower from a level with its four target panels.

#include <cstdint>

#include "gfx/cube_vertex.h"

// 0 = no cube; 1 black, 2 magenta, 3 blue, 4 cyan, 5 green, 6 white, 7 orange, 8 red.
using CrystalColor = int32_t;

constexpr int TOWER_COLUMNS = 28;
constexpr int TOWER_ROWS = 10;
constexpr int CUBE_VERTICES = 36;

struct CubeTemplate {
    CubeVertex vertices[CUBE_VERTICES];
};

struct TowerCell {
    CrystalColor colour = 0;
    CrystalColor target = 0;
    CubeVertex vertices[CUBE_VERTICES] = {};
};

struct CubePosition {
    float x, y, z;
};

using TowerGrid = TowerCell[TOWER_COLUMNS][TOWER_ROWS];
using ColourGrid = CrystalColor[TOWER_COLUMNS][TOWER_ROWS]; // indexed [column][row]

extern TowerGrid towerGrid;
extern CubeTemplate cubeTemplates[9][4]; // [colour 1..8][variant 0..3]; index 0 unused
extern CubePosition restPositions[TOWER_COLUMNS][TOWER_ROWS][CUBE_VERTICES];
