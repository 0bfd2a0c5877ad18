#pragma once
// The frame clock: seconds since the previous frame, its reciprocal, and the step with which fades
// move one frame further.

#include <cstdint>

extern float frameFactor; // seconds since the previous frame; always above 0 after a tick
extern float fps;         // 1 / frameFactor
extern float cursorSpeed; // fps, so that the cursor follows the raw mouse counts

bool initFrameClock();
void tickFrameClock();

// Moves an alpha value one frame towards bound by a step of 1 (100 fps or more) up to 10 (below
// 20 fps), clamped to the bound.
int fadeStep(int value, int bound, bool up);

// The full-screen black layer's alpha (0..255), shared by the menu's fades and the gameplay
// overlays.
extern int32_t fadeAlpha;
