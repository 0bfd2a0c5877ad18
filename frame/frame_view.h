#pragma once
// What one frame of a screen is given from outside: the input polled after the frame before, the
// frame's time, and the display it draws on with the texture filter chosen. The shell makes one
// each pass; a tool or a test that runs a screen's frames itself makes its own.

#include <cstdint>

#include "devices/window_devices.h"
#include "settings/settings.h"

struct FrameView {
    InputState& inputState;               // the menu puts the cursor home when it opens
    float frameFactor;                    // seconds since the previous frame
    const DisplayProfile& displayProfile; // the screen's size, the sprite and fade scales
    int32_t filtering;                    // the texture filter the scenes are set up with
    int32_t colourMarks = 0;              // 1: the gameplay screen marks each colour's step
};
