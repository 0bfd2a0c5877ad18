#pragma once
// The launcher's picture: the grey client area with its frames, squares and buttons, the texts and
// the banner, drawn as a classic dialog looks.

#include <cstdint>

#include "launcher/launcher_controls.h"
#include "platform/os/dialog_canvas.h"

// The client area holds every control with a margin of three pixels to the right and below.
constexpr int LAUNCHER_CLIENT_WIDTH = 374;
constexpr int LAUNCHER_CLIENT_HEIGHT = 406;
constexpr int LAUNCHER_BANNER_X = 7;
constexpr int LAUNCHER_BANNER_Y = 5;

constexpr uint32_t LAUNCHER_FACE = 0xFFD4D0C8u; // the window's and the buttons' grey
constexpr uint32_t LAUNCHER_TEXT = 0xFF000000u;

// What the controls show besides their place.
struct LauncherLook {
    int32_t checked[RADIO_GROUP_COUNT] = {}; // the selected radio of each group, or CONTROL_NONE
    int32_t held = CONTROL_NONE;             // the button held down with the pointer over it
    int32_t focused = CONTROL_NONE;          // the control the keyboard has reached, if any
};

// Paints the whole client area into the canvas, which it sizes: at a scale of 2 or more each of
// the launcher's pixels is a square of scale x scale and the texts are drawn in the font given,
// which is to be opened at the scaled size.
void paintLauncherCanvas(platform::Canvas& canvas, platform::DialogFont* font,
                         const platform::Picture& banner, const LauncherLook& look, int scale = 1);
// The height of the font's line in the launcher's pixels, for a font opened at the scaled size:
// the frames are placed by it, so that they stand where they do at scale 1.
int launcherLineHeight(platform::DialogFont* font, int scale);

// Whether a control shows pressed in: a selected radio, or a button held under the pointer.
bool controlShowsPressed(const LauncherLook& look, int32_t id);

// The dotted frame that marks the focus: two pixels around a radio's square, three pixels inside
// a button's edge.
struct FocusFrame {
    int x, y, width, height;
};
FocusFrame focusFrameOf(const LauncherControl& control);
