#pragma once
// Aiming and clicking: the fixed screen bands that map the cursor to a cube of the front face,
// the wand's charge, and the colour-change rule of a click.

#include <cstdint>

extern bool aimOnCube;   // the cursor lies on a band whose cell holds a cube
extern int32_t aimFrame; // 0..5, the wand's charge; a click needs 5
extern float aimTimer;   // hundredths of a second towards the next charge step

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

// One frame of aiming and clicking from inputState, frameFactor and frontSide.
void pickAndClick();

// The colour-change rule on the cube at (column, row) with its burst point. Does nothing when
// the cell lies outside the tower or holds no cube.
void applyClick(int32_t column, int32_t row, float burstX, float burstY);

// aimOnCube, aimFrame and aimTimer back to 0, as at a tower start.
void resetAim();
