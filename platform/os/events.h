#pragma once
// The one reader of SDL's event queue. Each event comes out as the plain Event below once the
// window's own bookkeeping is done: the focus noted, the pointer let go by a game window that lost
// the focus and taken back by a click into it (a click that reaches nobody), the pads opened,
// closed and read, Alt+F4 and the desktop's request to end (a terminate or interrupt signal)
// turned into a close, and a window that another program destroyed ending the process through
// the display-lost handler (platform/os/window.h).

#include <cstdint>

#include "platform/os/gamepad.h"

namespace platform {

enum EventKind : uint8_t {
    EVENT_NONE, // an event that nothing of the game reads
    EVENT_KEY_DOWN,
    EVENT_KEY_UP,
    EVENT_POINTER_MOVED,
    EVENT_BUTTON_DOWN,
    EVENT_BUTTON_UP,
    EVENT_WHEEL,
    EVENT_PAD_BUTTON, // a pad's button pressed, or its stick pushed past half way as the d-pad
    EVENT_FOCUS_LOST, // or the window was minimised: every key and button counts as let go
    EVENT_CLOSE,      // the close box, Alt+F4, or the desktop asking the program to end
};

// The mouse's buttons, as indices into MouseState::buttons (platform/os/input.h).
enum MouseButton : uint8_t {
    MOUSE_LEFT,
    MOUSE_RIGHT,
    MOUSE_MIDDLE,
    MOUSE_BACK, // the side buttons
    MOUSE_FORWARD,
    MOUSE_BUTTON_COUNT = 8,
};

// Key modifiers: SDL's, left and right apart.
enum : uint16_t {
    KEY_MODIFIER_LSHIFT = 0x0001,
    KEY_MODIFIER_RSHIFT = 0x0002,
    KEY_MODIFIER_LCTRL = 0x0040,
    KEY_MODIFIER_RCTRL = 0x0080,
    KEY_MODIFIER_LALT = 0x0100,
    KEY_MODIFIER_RALT = 0x0200,
    KEY_MODIFIER_SHIFT = KEY_MODIFIER_LSHIFT | KEY_MODIFIER_RSHIFT,
    KEY_MODIFIER_ALT = KEY_MODIFIER_LALT | KEY_MODIFIER_RALT,
};

struct Event {
    EventKind kind = EVENT_NONE;
    uint8_t key = 0;        // a key's classic scan code; 0 for a key that has none
    uint16_t modifiers = 0; // the modifiers held with the key
    int32_t x = 0;          // the pointer in the client pixels of the window it is over
    int32_t y = 0;
    int32_t dx = 0; // the pointer's relative motion, in counts
    int32_t dy = 0;
    MouseButton button = MOUSE_LEFT;
    int32_t wheel = 0; // notches, away from the player positive
    PadButton pad = PAD_NONE;
};

// Takes the next pending event without waiting; false when none is left.
bool nextEvent(Event& event);

} // namespace platform
