#pragma once
// The tower: 28 columns around the rim of an 8 x 8 square, 10 rows high, each slot empty or
// holding one translucent crystal cube with its ready-to-draw geometry; the coloured cube
// templates; and the build of a tower from a level with its four target panels.

#include <cstddef>
#include <cstdint>

#include "graphics/graphics_resources.h"
#include "platform/gl/cube_vertex.h"

// 0 = no cube; 1 black, 2 magenta, 3 blue, 4 cyan, 5 green, 6 white, 7 orange, 8 red.
using CrystalColor = int32_t;

constexpr int TOWER_COLUMNS = 28;
constexpr int TOWER_ROWS = 10;
constexpr int TOWER_CELLS = TOWER_COLUMNS * TOWER_ROWS;
constexpr int CUBE_VERTICES = 36;
constexpr int CUBE_VARIANTS = 4;
constexpr CrystalColor COLOUR_BLACK = 1;
constexpr CrystalColor COLOUR_RED = 8;

constexpr float CUBE_PITCH = 2.15f; // distance between neighbouring cube centres

struct CubeTemplate {
    CubeVertex vertices[CUBE_VERTICES];
};

// The colours fill the size of one vertex, so that the cells of the grid lie as the tower buffer
// holds them (TOWER_VB_VERTICES) and go to it in one copy.
struct TowerCell {
    CrystalColor colour = 0;
    CrystalColor target = 0;
    uint32_t unused[4] = {};
    CubeVertex vertices[CUBE_VERTICES] = {};
};
static_assert(sizeof(TowerCell) == (CUBE_VERTICES + 1) * sizeof(CubeVertex));
static_assert(offsetof(TowerCell, vertices) == sizeof(CubeVertex));

struct CubePosition {
    float x, y, z;
};

using TowerGrid = TowerCell[TOWER_COLUMNS][TOWER_ROWS];
using ColourGrid = CrystalColor[TOWER_COLUMNS][TOWER_ROWS]; // indexed [column][row]

// One tower as built: its grid, and each slot's rest positions, where an undo puts a cube back.
// The game holds the tower in play and the menu its own; the rules take the one they work on.
struct Tower {
    TowerGrid grid;
    CubePosition restPositions[TOWER_COLUMNS][TOWER_ROWS][CUBE_VERTICES];
};

// Every start and target value 1: the black tower behind the main menu.
extern const ColourGrid menuTowerGrid;

// The coloured templates every cube placement copies: [colour 1..8][variant 0..3], index 0
// unused. Filled once at start-up (calling it again rebuilds the same data), then only read.
using CubeTemplates = CubeTemplate[9][CUBE_VARIANTS];
void buildCubeTemplates();
const CubeTemplates& cubeTemplates();

// Copies the template of the colour (1..8) in a random variant whole into the vertices.
void placeCube(CrystalColor colour, CubeVertex (&vertices)[CUBE_VERTICES]);
// Takes a fresh random variant of the colour (1..8) but keeps the vertex positions.
void recolorCube(CrystalColor colour, CubeVertex (&vertices)[CUBE_VERTICES]);

// World position of the centre of a slot (column 0..27, row 0..9).
CubePosition slotCentre(int column, int row);

// Empties the tower's grid and places the cubes of the start grid at their slots with their
// targets, storing their rest positions; no level choice and no panels. A slot whose start value
// is 0 stays empty with target 0.
void loadTowerColours(Tower& tower, const ColourGrid& start, const ColourGrid& target);

// Every cell shows its target (an empty slot with target 0 matches).
bool towerIsComplete(const TowerGrid& grid);

// Paints the four target panels into canvas (the INGAMEOPTIONS top level) from the stone frame
// and colour tiles of source (the OPTIONS top level); returns the rectangle of the canvas whose
// pixels it changed (empty when it changed none). Does nothing when either picture is too small
// to hold what is read or written.
PixelRect composeTargetPanels(const PixelCanvas& canvas, const PixelCanvas& source,
                              const ColourGrid& target);
// The same on the two textures themselves; without both locks nothing is painted.
void composeTargetPanels(const ColourGrid& target);
