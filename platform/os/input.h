#pragma once
// The keyboard and the mouse as the game reads them once a frame: a 256-byte key table indexed by
// the classic keyboard scan codes (the demo format stores it; bit 7 set while a key is down) and
// the mouse's relative counts, wheel and eight buttons, gathered from the events between two reads
// (platform/os/events.h).

#include <cstdint>

#include "platform/os/events.h"

namespace platform {

// The mouse as a frame reads it: the relative counts since the previous read, then the buttons.
struct MouseState {
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0;       // 120 per notch, as demos hold it
    uint8_t buttons[8] = {}; // by MouseButton (platform/os/events.h); 0x80 when down
};

// What the events since the last read left of the keyboard and the mouse.
struct PendingInput {
    uint8_t keys[256] = {}; // 0x80 while down
    uint8_t keysPressed[256] = {};
    uint8_t buttons[8] = {};
    uint8_t buttonsPressed[8] = {};
    int32_t dx = 0;
    int32_t dy = 0;
    int32_t wheel = 0; // 120 per notch
};

// Adds one event: a key, a button, the pointer's motion, the wheel, or a lost focus, which lets
// every key and button go. Other events change nothing.
void takeInputEvent(PendingInput& input, const Event& event);
// What the frame reads: the 256 key bytes and the mouse. A key or button pressed and let go since
// the last read still reads as down, so that a quick tap is never lost; the counts start afresh.
void readInput(PendingInput& input, uint8_t keys[256], MouseState& mouse);

// The classic scan code of an SDL scancode, 0 when it has none.
uint8_t keyCodeOfScancode(int scancode);

} // namespace platform
