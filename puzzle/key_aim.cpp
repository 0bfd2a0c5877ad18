/*
 * Turns the aim keys held each frame into steps between cubes. The key state first yields a set of
 * moves, from fresh presses or a repeat; these then walk the aimed place over the face's grid.
 * When the pointer had the aim, the place is first taken from the cursor, and if no cube is there,
 * the nearest one ends the frame's work.
 */
#include "puzzle/key_aim.h"

#include "puzzle/picking.h"
#include "puzzle/tower.h"

namespace {

constexpr int FACE_COLUMNS = 8;

bool holdsCube(const TowerGrid& grid, int32_t side, FacePlace place) {
    return grid[columnOfPlace(place, side)][place.row].colour > 0;
}

} // namespace

FacePlace steppedAim(const TowerGrid& grid, int32_t side, FacePlace from, AimMove move) {
    // Exactly one of dk and dr is nonzero for each of the four moves, so the walk must reach a
    // cube or leave the face.
    const int dk = move == AIM_LEFT ? -1 : (move == AIM_RIGHT ? 1 : 0);
    const int dr = move == AIM_UP ? -1 : (move == AIM_DOWN ? 1 : 0);
    FacePlace at = {from.k + dk, from.row + dr};
    while (at.k >= 0 && at.k < FACE_COLUMNS && at.row >= 0 && at.row < TOWER_ROWS) {
        if (holdsCube(grid, side, at)) {
            return at;
        }
        at.k += dk;
        at.row += dr;
    }
    return from;
}

FacePlace nearestCube(const TowerGrid& grid, int32_t side, float cursorFracX, float cursorFracY) {
    FacePlace nearest;
    float nearestDistance = 0.0f;
    bool nearestHoldsCube = false;
    for (int row = 0; row < TOWER_ROWS; ++row) {
        for (int k = 0; k < FACE_COLUMNS; ++k) {
            const FacePlace place = {k, row};
            float x = 0.0f, y = 0.0f;
            cursorOverPlace(place, x, y);
            // Squared distance is enough, since it is only compared.
            const float distance =
                (x - cursorFracX) * (x - cursorFracX) + (y - cursorFracY) * (y - cursorFracY);
            const bool cube = holdsCube(grid, side, place);
            // A cube beats any empty place; among equals the nearer, and the first of a tie.
            const bool better = (cube && !nearestHoldsCube) ||
                                (cube == nearestHoldsCube && distance < nearestDistance);
            // The first place is taken unconditionally, because nearestDistance holds no real
            // distance yet.
            if ((row == 0 && k == 0) || better) {
                nearest = place;
                nearestDistance = distance;
                nearestHoldsCube = cube;
            }
        }
    }
    return nearest;
}

uint8_t stepAimKeys(AimKeys& keys, uint8_t down, float seconds) {
    const uint8_t pressed = down & static_cast<uint8_t>(~keys.down);
    keys.down = down;
    if (pressed != 0) {
        for (int move = 0; move < AIM_MOVES; ++move) {
            // When several keys go down in one frame, the highest bit wins the repeat, though all
            // of them move.
            if (pressed & (1u << move)) {
                keys.repeating = move;
            }
        }
        keys.heldFor = 0.0f;
        return pressed;
    }
    // Letting go of the repeating key ends the repeat, even if another key is still held.
    if (keys.repeating < 0 || !(down & (1u << keys.repeating))) {
        keys.repeating = -1;
        return 0;
    }
    keys.heldFor += seconds;
    // The delay stays the threshold for later repeats too: reaching 0.6 leaves 0.2, so the next
    // comes 0.4 seconds later.
    if (keys.heldFor < AIM_REPEAT_DELAY) {
        return 0;
    }
    // The pace holds at any frame rate: what a frame goes past the repeat counts towards the next.
    keys.heldFor -= AIM_REPEAT_EVERY;
    return static_cast<uint8_t>(1u << keys.repeating);
}

bool stepKeyAim(KeyAim& aim, const TowerGrid& grid, const KeyAimInput& input) {
    if (input.pointerMoved) {
        aim.active = false;
    }
    if (!input.aiming || input.side < 0 || input.side > 3) {
        aim.keys = {};
        return false;
    }
    const uint8_t moves = stepAimKeys(aim.keys, input.down, input.frameSeconds);
    if (moves == 0) {
        return false;
    }
    if (!aim.active) {
        aim.active = true;
        FacePlace under;
        if (!placeUnderCursor(input.cursorFracX, input.cursorFracY, under) ||
            !holdsCube(grid, input.side, under)) {
            // Off the cubes, the press brings the aim onto the tower and no further.
            aim.place = nearestCube(grid, input.side, input.cursorFracX, input.cursorFracY);
            return true;
        }
        aim.place = under;
    }
    // Moves made together apply in enum order, each from where the last ended, so up with left
    // steps up first.
    for (int move = 0; move < AIM_MOVES; ++move) {
        if (moves & (1u << move)) {
            aim.place = steppedAim(grid, input.side, aim.place, static_cast<AimMove>(move));
        }
    }
    return true;
}
