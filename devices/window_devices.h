#pragma once
// The game window, its display mode and the rendering device, with InputState: the keys, the mouse
// and the cursor as every screen reads them. The run holds its InputState (the shell); the window's
// events fill it once a frame and the cursor moves over it.

#include <cstdint>

#include "platform/gl/device.h"
#include "platform/os/events.h"
#include "platform/os/input.h"
#include "platform/os/window.h"
#include "settings/settings.h"

// Classic keyboard scan codes of the keys the screens test.
enum KeyCode : uint8_t {
    KEY_ESCAPE = 0x01,
    KEY_MINUS = 0x0C,
    KEY_EQUALS = 0x0D,
    KEY_BACKSPACE = 0x0E,
    KEY_TAB = 0x0F,
    KEY_W = 0x11,
    KEY_E = 0x12,
    KEY_T = 0x14,
    KEY_P = 0x19,
    KEY_RETURN = 0x1C,
    KEY_A = 0x1E,
    KEY_S = 0x1F,
    KEY_D = 0x20,
    KEY_H = 0x23,
    KEY_C = 0x2E,
    KEY_M = 0x32,
    KEY_LALT = 0x38,
    KEY_SPACE = 0x39,
    KEY_NUMPAD_ENTER = 0x9C,
    KEY_RALT = 0xB8,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
};

struct InputState {
    uint8_t keys[256] = {}; // down while bit 7 is set
    platform::MouseState mouse;
    // The player switched away from the game window since the read before: a tower in play
    // pauses. A demo holds it with the keys.
    bool focusLost = false;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    float cursorFracX = 0.0f;
    float cursorFracY = 0.0f;
    Vector2 cursorPos;
};

// Whether the key was down at the poll the input holds.
inline bool keyDown(const InputState& input, uint8_t key) {
    return (input.keys[key] & 0x80) != 0;
}

// The one rendering device of the run, null while there is none. Exported, not passed: every room
// that draws draws through it, in every function of its frame, and a parameter in each of them
// would say nothing more.
extern platform::Device* device;

// The window of the display profile's size, in the colour depth of the settings; fails, naming the
// stored size, when the profile is none of the game's sizes.
bool createMainWindow(const DisplayProfile& displayProfile, const Settings& settings);
void destroyMainWindow();
// Moves the game window to a window of the display profile's size, or back to the whole display.
void setMainWindowWindowed(bool windowed, const DisplayProfile& displayProfile);
// The game window while it exists; null otherwise.
platform::WindowHandle gameWindow();
// The graphics context on the game window, then the device with a target of the display profile's
// size in the colour depth's format.
bool createDevices(const DisplayProfile& displayProfile, int32_t colorDepth);
void releaseDevices();

// Takes every event that came since the last pass: the keys, the mouse and a switch away from the
// window into what the next read gives the frame, the pads into the platform's own state. True
// when the game is asked to end (the close box, Alt+F4, a terminate or interrupt signal).
bool takeGameEvents();
// The keys, the mouse and the focus as the events since the last read left them, into input.
void readInput(InputState& input);

// The keys the shell answers itself, at any moment of the game and before any screen or demo sees
// the keys: Alt+Enter switches between a window and the whole display, M the sound off and on.
// An Enter that is part of Alt+Enter stays hidden from the screens until it is released, so that
// it never counts as Enter; the Alt keys and M are no key of any screen and are left as they are.
struct ShellKeys {
    bool enterWasDown = false;
    bool enterHidden = false;
    bool muteWasDown = false;
    bool marksWasDown = false;
};
struct ShellKeyPresses {
    bool switchWindow = false;
    bool switchSound = false;
};
ShellKeyPresses takeShellKeys(InputState& input, ShellKeys& keys);
// C, which switches the colour marks: true on its press. Read from the keys the game sees, a
// replay's recorded ones included, since the marks are part of what a demo shows.
bool takeMarksKey(const InputState& input, ShellKeys& keys);

// Moves the cursor by the mouse counts just polled, scaled by the frame's time and the cursor
// speed, and clamps it to the screen.
void moveCursor(InputState& input, float frameFactor, float cursorSpeed,
                const DisplayProfile& displayProfile);
// The whole cursor to the top-left corner, fractions too.
void homeCursor(InputState& input);
// The whole cursor to the given screen fractions, as moveCursor would leave it there.
void placeCursor(InputState& input, float fracX, float fracY, const DisplayProfile& displayProfile);
