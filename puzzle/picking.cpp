/*
 * Turns the cursor's screen position into a tower cell and runs the wand's charge and click on it.
 * Each frame pickAndClick asks pickCell for the cell, which goes through placeUnderCursor, the
 * band table and columnOfPlace; a charged click then goes to applyClick, which changes the grid,
 * score and spirit and reports each changed cell through a callback. The charge lives in the
 * caller's AimState, so nothing here keeps state between frames. The click is settled before the
 * charge moves, so a charge that fills up in one frame can click in the next at the earliest.
 */
#include "puzzle/picking.h"

#include "puzzle/click_rule.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "puzzle/undo.h"

namespace {

constexpr int FACE_COLUMNS = 8;
constexpr int AIM_CHARGED = 5;
constexpr float PICK_OFFSET = 0.006f; // the wand's tip sits a little right of and below the pointer

} // namespace

// Lower rows have taller bands and reach further out, the first starting at 0.32 in row 0 and at
// 0.285 in row 9, so every row needs its own eight horizontal bands.
const PickRow pickTable[TOWER_ROWS] = {
    {{0.36f, 0.41f},
     {{0.32f, 0.36f},
      {0.366f, 0.408f},
      {0.41f, 0.452f},
      {0.454f, 0.498f},
      {0.502f, 0.54f},
      {0.545f, 0.585f},
      {0.591f, 0.631f},
      {0.635f, 0.675f}}},
    {{0.414f, 0.466f},
     {{0.315f, 0.358f},
      {0.364f, 0.406f},
      {0.408f, 0.452f},
      {0.454f, 0.498f},
      {0.502f, 0.542f},
      {0.547f, 0.585f},
      {0.591f, 0.633f},
      {0.636f, 0.678f}}},
    {{0.469f, 0.523f},
     {{0.312f, 0.358f},
      {0.362f, 0.406f},
      {0.408f, 0.452f},
      {0.454f, 0.498f},
      {0.502f, 0.542f},
      {0.545f, 0.588f},
      {0.591f, 0.635f},
      {0.639f, 0.682f}}},
    {{0.526f, 0.584f},
     {{0.308f, 0.353f},
      {0.358f, 0.402f},
      {0.405f, 0.452f},
      {0.454f, 0.498f},
      {0.502f, 0.542f},
      {0.545f, 0.591f},
      {0.594f, 0.638f},
      {0.642f, 0.687f}}},
    {{0.586f, 0.645f},
     {{0.306f, 0.352f},
      {0.356f, 0.401f},
      {0.404f, 0.45f},
      {0.452f, 0.498f},
      {0.502f, 0.544f},
      {0.547f, 0.594f},
      {0.598f, 0.641f},
      {0.646f, 0.692f}}},
    {{0.6492f, 0.71f},
     {{0.302f, 0.35f},
      {0.354f, 0.4f},
      {0.403f, 0.45f},
      {0.452f, 0.498f},
      {0.502f, 0.544f},
      {0.547f, 0.594f},
      {0.598f, 0.644f},
      {0.65f, 0.695f}}},
    {{0.715f, 0.778f},
     {{0.296f, 0.345f},
      {0.349f, 0.396f},
      {0.398f, 0.446f},
      {0.449f, 0.498f},
      {0.502f, 0.547f},
      {0.55f, 0.598f},
      {0.6f, 0.648f},
      {0.654f, 0.699f}}},
    {{0.782f, 0.847f},
     {{0.293f, 0.343f},
      {0.346f, 0.392f},
      {0.395f, 0.446f},
      {0.449f, 0.498f},
      {0.502f, 0.547f},
      {0.55f, 0.598f},
      {0.604f, 0.652f},
      {0.657f, 0.705f}}},
    {{0.855f, 0.924f},
     {{0.29f, 0.34f},
      {0.343f, 0.392f},
      {0.395f, 0.446f},
      {0.449f, 0.498f},
      {0.502f, 0.547f},
      {0.55f, 0.602f},
      {0.608f, 0.654f},
      {0.66f, 0.707f}}},
    {{0.929f, 1.0f},
     {{0.285f, 0.337f},
      {0.34f, 0.39f},
      {0.393f, 0.442f},
      {0.445f, 0.498f},
      {0.502f, 0.552f},
      {0.558f, 0.604f},
      {0.61f, 0.658f},
      {0.664f, 0.71f}}},
};

namespace {

// Indexed by k from the left and by row from the top, in particle plane units, not screen
// fractions: k 0 in row 0 bursts at (-7.3, 4.0).
constexpr float burstX[FACE_COLUMNS] = {-7.3f, -5.1f, -3.0f, -1.0f, 1.0f, 3.0f, 5.1f, 7.1f};
constexpr float burstY[TOWER_ROWS] = {4.0f,  2.0f,  0.0f,   -2.0f,  -4.0f,
                                      -6.0f, -8.0f, -10.5f, -12.5f, -14.5f};
bool inside(const PickBand& band, float f) {
    return band.low < f && f < band.high;
}

} // namespace

bool placeUnderCursor(float cursorFracX, float cursorFracY, FacePlace& place) {
    const float fx = cursorFracX + PICK_OFFSET;
    const float fy = cursorFracY + PICK_OFFSET;
    for (int row = 0; row < TOWER_ROWS; ++row) {
        if (!inside(pickTable[row].y, fy)) {
            continue;
        }
        for (int k = 0; k < FACE_COLUMNS; ++k) {
            if (inside(pickTable[row].x[k], fx)) {
                place = {k, row};
                return true;
            }
        }
        // The row bands do not overlap, so no later row can hold this point: it lies between two
        // cubes or beside the tower.
        return false;
    }
    return false;
}

// Neighbouring faces share a corner column: k 7 on side 0 and k 0 on side 1 both give 7. The
// remainder closes the ring, as k 7 on side 3 makes 7 + 21 = 28, which becomes 0.
int32_t columnOfPlace(FacePlace place, int32_t side) {
    return (place.k + 7 * side) % TOWER_COLUMNS;
}

// The inverse of placeUnderCursor, with a place outside the face clamped to its edge. For k 0 in
// row 0, x is (0.32 + 0.36) / 2 - 0.006 = 0.334; adding the offset back gives 0.34, the middle of
// the band.
void cursorOverPlace(FacePlace place, float& cursorFracX, float& cursorFracY) {
    const int k = place.k < 0 ? 0 : (place.k >= FACE_COLUMNS ? FACE_COLUMNS - 1 : place.k);
    const int row = place.row < 0 ? 0 : (place.row >= TOWER_ROWS ? TOWER_ROWS - 1 : place.row);
    const PickRow& band = pickTable[row];
    cursorFracX = (band.x[k].low + band.x[k].high) / 2.0f - PICK_OFFSET;
    cursorFracY = (band.y.low + band.y.high) / 2.0f - PICK_OFFSET;
}

bool pickCell(float cursorFracX, float cursorFracY, int32_t side, PickedCell& cell) {
    FacePlace place;
    // The side is tested first because columnOfPlace would turn side -1 and k 0 into column -7,
    // and pickAndClick indexes the grid with the result unchecked. On failure cell keeps its old
    // contents.
    if (side < 0 || side > 3 || !placeUnderCursor(cursorFracX, cursorFracY, place)) {
        return false;
    }
    cell.column = columnOfPlace(place, side);
    cell.row = place.row;
    cell.burstX = burstX[place.k];
    cell.burstY = burstY[place.row];
    return true;
}

PickedCell burstPointOf(int32_t column, int32_t row, int32_t side) {
    // Undoes columnOfPlace: column 16 on side 2 gives 16 - 14 = 2. Column 0 on side 3 would give
    // -21, so it is set to the last place by hand.
    int k = column - 7 * side;
    if (side == 3 && column == 0) {
        k = 7;
    }
    // Only the table lookups use the clamped values; the result keeps the column and row as given.
    // Column 10 on side 0 is cut from 10 to 7 and bursts at x 7.1.
    k = k < 0 ? 0 : (k > 7 ? 7 : k);
    const int r = row < 0 ? 0 : (row >= TOWER_ROWS ? TOWER_ROWS - 1 : row);
    return {column, row, burstX[k], burstY[r]};
}

bool pickAndClick(AimState& aim, TowerGrid& grid, UndoHistory& undo, GameCounters& counters,
                  const AimInput& input, CellOutcomeFn onCell, void* context) {
    bool clicked = false;
    PickedCell cell;
    if (!pickCell(input.cursorFracX, input.cursorFracY, input.side, cell)) {
        aim.onCube = false;
    } else {
        aim.onCube = true;
        const CrystalColor colour = grid[cell.column][cell.row].colour;
        if (!input.buttonDown || aim.frame != AIM_CHARGED) {
            if (colour == 0) {
                aim.onCube = false;
            }
        } else if (colour < 1) {
            aim.onCube = false;
            // A charged click on an empty slot changes nothing in the tower but still costs the
            // whole charge.
            aim.frame = 0;
        } else if (counters.spirit <= 0) {
            // Giving up the tower takes all spirit at once, perhaps with the wand charged: it
            // keeps its charge but clicks nothing, so spirit never goes below 0.
        } else {
            aim.frame = 0;
            clicked = applyClick(grid, undo, counters, cell, onCell, context);
        }
    }

    // The rest of the timer is dropped at a step, so one frame moves the charge by one step at
    // most, however long it took. At 60 frames a second the timer gains about 1.67 a frame: over a
    // cube it passes 6 on the fourth frame, so a full charge takes 20 frames; elsewhere it passes
    // 4 on the third, so losing it takes 15.
    aim.timer += 100.0f * input.frameSeconds;
    if (aim.onCube) {
        if (aim.timer > 6.0f) {
            aim.timer = 0.0f;
            if (aim.frame < AIM_CHARGED && counters.spirit > 0) {
                ++aim.frame;
            }
        }
    } else if (aim.timer > 4.0f) {
        aim.timer = 0.0f;
        if (aim.frame > 0) {
            --aim.frame;
        }
    }
    return clicked;
}

// Does not look at the spirit left: pickAndClick holds clicks back at 0, and any other caller must
// do the same to keep the count from going negative.
bool applyClick(TowerGrid& grid, UndoHistory& undo, GameCounters& counters, const PickedCell& cell,
                CellOutcomeFn onCell, void* context) {
    const int32_t column = cell.column;
    const int32_t row = cell.row;
    if (column < 0 || column >= TOWER_COLUMNS || row < 0 || row >= TOWER_ROWS ||
        grid[column][row].colour < 1) {
        return false;
    }
    // The snapshot has to be taken before the first colour changes, or undo would bring back the
    // clicked state. Refused clicks have returned by now, so they store nothing and cost no
    // spirit.
    pushUndoSnapshot(undo, grid);
    counters.spirit -= 1;

    forEachClickCell(column, row, [&](const ClickReach& reach) {
        TowerCell& changed = grid[reach.column][reach.row];
        if (changed.colour <= 0) {
            return; // an empty neighbour is left alone
        }
        changed.colour = lowerColour(changed.colour, reach.steps);
        const bool destroyed = changed.colour == 0;
        const int32_t points = clickPoints(reach.slot, destroyed);
        counters.score += points;
        // A destroyed cube has no colour to take a template from: it uses up no random draw and
        // keeps its old vertices.
        if (!destroyed) {
            recolorCube(changed.colour, changed.vertices);
        }
        if (onCell) {
            const CellOutcome outcome = {reach.slot,
                                         reach.column,
                                         reach.row,
                                         changed.colour,
                                         destroyed,
                                         reach.burst,
                                         cell.burstX + reach.burstDx,
                                         cell.burstY + reach.burstDy,
                                         points};
            onCell(outcome, context);
        }
    });
    return true;
}
