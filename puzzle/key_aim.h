#pragma once
// Aiming without a pointer: keys step the aim from cube to cube over the face in front, and the
// cursor is put over the aimed cube's picking band, so that the wand, its charge and the click
// work exactly as they do for the mouse.

#include <cstdint>

#include "puzzle/picking.h"
#include "puzzle/tower.h"

enum AimMove : int32_t { AIM_UP, AIM_LEFT, AIM_DOWN, AIM_RIGHT, AIM_MOVES };

// The first cube from the place in the direction of move on face side, empty slots skipped; the
// place itself when there is none before the face's edge. The aim never goes round a corner.
FacePlace steppedAim(const TowerGrid& grid, int32_t side, FacePlace from, AimMove move);

// The cube of face side whose band's middle lies nearest the cursor's picking point; the nearest
// place of all when the face holds no cube.
FacePlace nearestCube(const TowerGrid& grid, int32_t side, float cursorFracX, float cursorFracY);

// A held key steps again after a pause and then at a steady pace, slow enough to be let go on
// the cube wanted with a switch.
constexpr float AIM_REPEAT_DELAY = 0.6f; // seconds from the press to the first repeat
constexpr float AIM_REPEAT_EVERY = 0.4f; // seconds between repeats

// The aim keys as the last frame left them.
struct AimKeys {
    uint8_t down = 0;       // bit by AimMove: the key was down
    int32_t repeating = -1; // the AimMove that repeats while held: the last one pressed
    float heldFor = 0.0f;   // seconds towards its next repeat
};
// One frame of the aim keys: the moves it makes, a bit by AimMove. A press moves at once; the
// key pressed last repeats while it is held.
uint8_t stepAimKeys(AimKeys& keys, uint8_t down, float seconds);

// The keys' aim over a tower: a part of the game's state.
struct KeyAim {
    bool active = false; // the keys have the aim: a key took it and the pointer has not moved since
    FacePlace place;     // where the aim is on the face in front, kept through a quarter turn
    AimKeys keys;
};

struct KeyAimInput {
    uint8_t down = 0;          // the aim keys down, a bit by AimMove
    bool pointerMoved = false; // the mouse or the stick moved the cursor
    bool aiming = false;       // the wand aims this frame: the tower at rest, nothing over it
    float frameSeconds = 0.0f;
    float cursorFracX = 0.0f;
    float cursorFracY = 0.0f;
    int32_t side = 0; // the face in front, 0..3
};

// One frame of the keys' aim. The pointer's motion hands the aim to it; a key press takes it
// back, from the cube under the cursor, or onto the cube nearest it when the cursor is on none.
// In a frame that does not aim, the keys held count as pressed anew once it does. True when the
// cursor is to be put over aim.place.
bool stepKeyAim(KeyAim& aim, const TowerGrid& grid, const KeyAimInput& input);
