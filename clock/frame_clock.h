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

// One frame of the black layer over a screen: the fade quad to draw, if any, and the alpha for the
// next frame. A screen fades in from black; once it is left it fades out until nearly black, and
// the next screen takes over.
struct BlackLayer {
    bool drawQuad = false;
    uint32_t quadColour = 0; // 0xAARRGGBB over the fade quad's own black
    int32_t alpha = 0;       // the layer's alpha for the next frame
    bool black = false;      // the fade-out is done
};
BlackLayer fadeInStep(int32_t alpha);
BlackLayer fadeOutStep(int32_t alpha);
