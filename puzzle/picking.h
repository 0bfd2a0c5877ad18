#pragma once
// Aiming and clicking: the fixed screen bands that map the cursor to a cube of the front face,
// the wand's charge, and the colour-change rule of a click.

#include <cstdint>

#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "puzzle/undo.h"

// The wand's state: pickAndClick moves it each frame; the gameplay screen takes the charge under a
// turn, pause and help, and draws the cursor by it.
struct AimState {
    bool onCube = false; // the cursor lies on a band whose cell holds a cube
    int32_t frame = 0;   // 0..5, the wand's charge; a click needs 5
    float timer = 0.0f;  // hundredths of a second towards the next charge step
};

// The screen bands of the front face's cubes with the tower at rest (the camera never moves):
// open intervals of the cursor's screen fractions, one vertical band per row, then eight
// horizontal bands per row, k = 0 at the left.
struct PickBand {
    float low, high;
};
struct PickRow {
    PickBand y;
    PickBand x[8];
};
extern const PickRow pickTable[10];

// A slot of the face in front as the bands see it: k 0..7 from the left, row 0 at the top.
struct FacePlace {
    int32_t k = 0;
    int32_t row = 0;
};

// The place whose band holds the cursor's picking point, or false in a gap or outside the bands.
bool placeUnderCursor(float cursorFracX, float cursorFracY, FacePlace& place);
// The column a place shows on face side (0..3): face s covers columns 7s to 7s + 7, the last
// place of face 3 being column 0.
int32_t columnOfPlace(FacePlace place, int32_t side);
// Where the cursor stands for its picking point to lie in the middle of the place's band.
void cursorOverPlace(FacePlace place, float& cursorFracX, float& cursorFracY);

struct PickedCell {
    int32_t column = 0;
    int32_t row = 0;
    float burstX = 0.0f; // where the clicked cube's burst starts, in the particle plane
    float burstY = 0.0f;
};

// The cell under the cursor on face side (0..3), or false in a gap, outside the bands or for a
// side outside 0..3.
bool pickCell(float cursorFracX, float cursorFracY, int32_t side, PickedCell& cell);

// The burst point of a cell as seen on face side; for cells that face does not show, the point
// of the nearest band position.
PickedCell burstPointOf(int32_t column, int32_t row, int32_t side);

// What a click did to one cell, reported in the rule's order right after the cell changed.
struct CellOutcome {
    int32_t slot; // the drop slot of the cell (DROP_CENTRE for the clicked cube)
    int32_t column;
    int32_t row;
    CrystalColor colour; // the colour now; 0 when the cube was destroyed
    bool destroyed;      // the slot is empty now: its column is due to drop
    bool burst;          // false for the neighbour across the seam of columns 27 and 0
    float burstX;        // where the cell's burst starts
    float burstY;
    int32_t points;
};

// Called once per changed cell. A survivor has its new random variant when this is called, so a
// caller that starts a burst here keeps the game's order of random draws: variant, then burst,
// cell by cell.
using CellOutcomeFn = void (*)(const CellOutcome& outcome, void* context);

// The colour-change rule on the cube at the cell's column and row of grid with the cell's burst
// point: stores the colours in undo, lowers the cube two steps and its neighbours inside the tower
// one step each, recolours the survivors, scores and takes one spirit from counters. Empty
// neighbours are left alone and reported nowhere. False, and nothing changed, when the cell lies
// outside the tower or holds no cube. onCell may be null.
bool applyClick(TowerGrid& grid, UndoHistory& undo, GameCounters& counters, const PickedCell& cell,
                CellOutcomeFn onCell, void* context);

// What one frame of aiming sees.
struct AimInput {
    float cursorFracX = 0.0f;
    float cursorFracY = 0.0f;
    bool buttonDown = false;   // the left button
    float frameSeconds = 0.0f; // time since the previous frame
    int32_t side = 0;          // the face in front, 0..3
};

// One frame of aiming and clicking on grid: picks the cell, clicks it when the wand is charged and
// the button is down (no edge: a held button clicks again at every full charge), then moves the
// charge. No charge grows and no click lands while counters hold no spirit. True when a click was
// applied; its cells went to onCell.
bool pickAndClick(AimState& aim, TowerGrid& grid, UndoHistory& undo, GameCounters& counters,
                  const AimInput& input, CellOutcomeFn onCell, void* context);
