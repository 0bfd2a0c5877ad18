/*
 * Runs a click and the column drops it starts with no drawing, on the shared towerGrid and
 * dropSlots. playClick is playClickOnly followed by playDropFrame until no drop is active, so a
 * caller who uses the two halves must finish the drops before the next click is accepted.
 */
#include "puzzle/unscreened_play.h"

#include <cmath>

#include "puzzle/drop_slots.h"
#include "puzzle/picking.h"

namespace {

constexpr float DEFAULT_FRAME = 1.0f / 60.0f;
constexpr float SHORTEST_FRAME = 0.0001f; // keeps a drop from needing endless frames
constexpr float LONGEST_FRAME = 1.0f;

float usableFrame(float seconds) {
    // NaN and infinity fall back to 1/60 s here; NaN would pass both comparisons of the clamp
    // below unchanged.
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        return DEFAULT_FRAME;
    }
    return seconds < SHORTEST_FRAME ? SHORTEST_FRAME
                                    : (seconds > LONGEST_FRAME ? LONGEST_FRAME : seconds);
}

// Without a screen a destroyed cube only starts its drop.
void requestDropOf(const CellOutcome& outcome, void*) {
    if (outcome.destroyed) {
        requestDrop(outcome.slot, outcome.column, outcome.row);
    }
}

} // namespace

bool playClickOnly(int32_t column, int32_t row) {
    if (anyDropActive() || column < 0 || column >= TOWER_COLUMNS || row < 0 || row >= TOWER_ROWS ||
        towerGrid[column][row].colour < 1) {
        return false;
    }
    // The face number, seven columns to a face: column 13 gives 1, column 27 gives 3.
    const PickedCell point = burstPointOf(column, row, column / 7 % 4);
    return applyClick(towerGrid, column, row, point.burstX, point.burstY, requestDropOf, nullptr);
}

bool playDropFrame(float frameSeconds) {
    if (!anyDropActive()) {
        return false;
    }
    advanceDrops(towerGrid, dropSlots, DROP_SPEED * usableFrame(frameSeconds));
    return true;
}

bool playClick(int32_t column, int32_t row, float frameSeconds) {
    if (!playClickOnly(column, row)) {
        return false;
    }
    while (playDropFrame(frameSeconds)) {
    }
    return true;
}
