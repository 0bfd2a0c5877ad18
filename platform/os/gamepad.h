#pragma once
// Game controllers through SDL's game controller interface. A pad plugged in before the game or
// while it runs is opened as the event loop reports it and closed as it goes. Like the mouse
// and the keyboard its state follows the events the loop takes, and a press is kept until the
// next read, so that a tap between two frames is never lost. Every open pad counts as one.

#include <cstdint>

union SDL_Event;

namespace platform {

enum PadButton : uint8_t {
    PAD_A,
    PAD_B,
    PAD_BACK,
    PAD_START,
    PAD_LEFT_SHOULDER,
    PAD_RIGHT_SHOULDER,
    PAD_UP, // the d-pad
    PAD_DOWN,
    PAD_LEFT,
    PAD_RIGHT,
    PAD_BUTTON_COUNT,
    PAD_NONE = 0xFF,
};

struct PadState {
    uint8_t buttons[PAD_BUTTON_COUNT] = {}; // 0x80 while down, or pressed since the last read
    // The left stick, -32768..32767 each way (y down), of all pads added up and clamped.
    int16_t stickX = 0;
    int16_t stickY = 0;
    // A pad went away, or the focus did, since the last read: what was held is gone without
    // having been let go.
    bool interrupted = false;
};

// Starts listening for pads; the pads already plugged in then arrive as events. False when the
// system offers no controllers, which leaves the game without pads and nothing else changed.
bool startGamepads();
// Closes every pad (before the video and events stop).
void closeGamepads();
// Takes one event of SDL's queue for the event loop: a pad plugged in or pulled out, a button, a
// stick. Returns the button just pressed, the left stick pushed past half way counting as the
// d-pad, for a window that steps through its controls; PAD_NONE otherwise.
PadButton takeGamepadEvent(const SDL_Event& event);
// The state of the pads, and starts collecting presses afresh.
void readGamepads(PadState& state);
// Everything held counts as let go without a release (the focus went away).
void clearGamepadState();
int openGamepadCount();

} // namespace platform
