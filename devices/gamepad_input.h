#pragma once
// The pads turned into the input the screens already read: the stick moves the cursor as mouse
// counts, and so does the d-pad outside play; in play the d-pad is W, A, S and D, which step the
// aim from cube to cube. A and B are the left and right buttons, the shoulders the arrow keys,
// Start is P and Back is H, and Back with Start together is ESC. The game and its demos then see
// a pad exactly as they would see the mouse and the keyboard.

#include <cstdint>

#include "devices/window_devices.h"
#include "platform/os/gamepad.h"

// Start and Back act when let go, and not at all when the other went down meanwhile, so that no
// single press gives the tower up; held together they are ESC.
struct PadChord {
    bool startDown = false;
    bool backDown = false;
    bool startJoined = false; // Back was down at some moment while Start was
    bool backJoined = false;
};
struct PadChordStep {
    PadChord next;
    bool pause = false;  // P for this read
    bool help = false;   // H
    bool escape = false; // ESC
};
PadChordStep stepPadChord(const PadChord& chord, bool startDown, bool backDown);

// The stick's push on one axis after the dead zone, -1..1; the dead zone is round, so a stick
// pushed straight ahead does not drift sideways.
float stickPush(int16_t value, int16_t other);

// What a read of the pads carries over to the next.
struct PadCarry {
    PadChord chord;
    float countsX = 0.0f; // the part of a count not yet handed on
    float countsY = 0.0f;
};

// Adds the pads to the input just polled. At full push the cursor crosses the screen's width in
// one second, whatever the frame rate: moveCursor turns counts into pixels by the frame's time and
// the cursor speed, so the counts are the pixels wanted over both. With aimByCubes (a game in
// play) the d-pad reads as the aim keys rather than as a push.
void addPadInput(InputState& input, const platform::PadState& pad, PadCarry& carry,
                 float frameFactor, float cursorSpeed, const DisplayProfile& displayProfile,
                 bool aimByCubes = false);

// Reads the pads into the run's input (after readInput, before the demo takes the input).
void pollGamepads(InputState& input, float frameFactor, float cursorSpeed,
                  const DisplayProfile& displayProfile, bool aimByCubes);
// A run starts with nothing carried over from an earlier one.
void resetGamepadInput();
