#pragma once
// The keyboard and the mouse as the game reads them once a frame: a 256-byte key table indexed by
// the classic keyboard scan codes (the demo format stores it; bit 7 set while a key is down) and
// the mouse's relative counts, wheel and eight buttons, as the events between two reads left them.

#include <cstdint>

namespace platform {

// The classic 20-byte mouse state: relative counts since the previous read, then the buttons.
struct MouseState {
    int32_t lX = 0;
    int32_t lY = 0;
    int32_t lZ = 0;          // wheel, 120 per notch
    uint8_t buttons[8] = {}; // 0 left, 1 right, 2 middle, 3 and 4 the side buttons; 0x80 when down
};
static_assert(sizeof(MouseState) == 20);

// What the frame reads: the 256 key bytes and the mouse. A key or button pressed and let go since
// the last read still reads as down, so that a quick tap is never lost; the counts start afresh.
void readInput(uint8_t keys[256], MouseState& mouse);

// The classic scan code of an SDL scancode, 0 when it has none.
uint8_t keyCodeOfScancode(int scancode);

// Fed by the message queue as it takes each event.
// modifiers: the SDL key modifiers held as the key went down or up.
void noteKeyEvent(int scancode, bool down, int modifiers = 0);
void noteMouseMotion(int dx, int dy);
void noteMouseWheel(int notches);
void noteMouseButton(int sdlButton, bool down);
void clearInputState(); // focus lost: every key and button counts as up
void resetInput();      // a new window: nothing held, nothing counted

} // namespace platform
