#pragma once
// The frame clock: seconds since the previous frame, its reciprocal, and the step with which fades
// move one frame further.

#include <cstdint>

struct FrameTime {
    float frameFactor = 0.0f; // seconds since the previous frame; always above 0 after a tick
    float fps = 0.0f;         // 1 / frameFactor
    float cursorSpeed = 1.0f; // fps, so that the cursor follows the raw mouse counts
};

bool initFrameClock();
void tickFrameClock();

// The time of the frame last ticked, or put in place.
const FrameTime& frameTime();
// A replay puts the recorded frame time in place of the one just measured; a tool or a test that
// runs frames itself puts its own.
void setFrameTime(const FrameTime& time);

// Moves an alpha value one frame towards bound by a step of 1 (100 fps or more) up to 10 (below
// 20 fps, as frameTime() has it), clamped to the bound.
int fadeStep(int value, int bound, bool up);
