/*
 * Runs clicks and falling cubes on a tower with no drawing or input. A click is refused while a
 * drop runs; an accepted one requests drops through the callback, and frames then advance them
 * until none is active.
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
    // NaN fails every comparison below and would come out unclamped, so it is caught first.
    if (!std::isfinite(seconds) || seconds <= 0.0f) {
        return DEFAULT_FRAME;
    }
    return seconds < SHORTEST_FRAME ? SHORTEST_FRAME
                                    : (seconds > LONGEST_FRAME ? LONGEST_FRAME : seconds);
}

// Without a screen a destroyed cube only starts its drop; the context is the tower's slots.
void requestDropOf(const CellOutcome& outcome, void* context) {
    if (outcome.destroyed) {
        requestDrop(*static_cast<DropSlots*>(context), outcome.slot, outcome.column, outcome.row);
    }
}

} // namespace

bool playClickOnly(const TowerPlay& play, int32_t column, int32_t row) {
    // The range tests stand before the grid read, so a bad index never reaches it.
    if (anyDropActive(play.drops) || column < 0 || column >= TOWER_COLUMNS || row < 0 ||
        row >= TOWER_ROWS || play.tower.grid[column][row].colour < 1) {
        return false;
    }
    // Seven columns per face: 6 gives 0, 7 gives 1 and 27 gives 3, so a corner column counts for
    // one face.
    const PickedCell point = burstPointOf(column, row, column / 7 % 4);
    return applyClick(play.tower.grid, play.undo, play.counters, point, requestDropOf, &play.drops);
}

bool playDropFrame(const TowerPlay& play, float frameSeconds) {
    if (!anyDropActive(play.drops)) {
        return false;
    }
    advanceDrops(play.tower.grid, play.drops, DROP_SPEED * usableFrame(frameSeconds));
    return true;
}

bool playClick(const TowerPlay& play, int32_t column, int32_t row, float frameSeconds) {
    if (!playClickOnly(play, column, row)) {
        return false;
    }
    while (playDropFrame(play, frameSeconds)) {
    }
    return true;
}
