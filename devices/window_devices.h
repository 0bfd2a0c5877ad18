#pragma once
// The game window, its display mode, the rendering device and the polled mouse and keyboard,
// with InputState: the keys, the mouse and the cursor as every screen reads them.

#include <cstdint>

#include "platform/device.h"
#include "platform/input.h"
#include "platform/window.h"
#include "settings/settings.h"

// Classic keyboard scan codes of the keys the screens test.
enum KeyCode : uint8_t {
    KEY_ESCAPE = 0x01,
    KEY_MINUS = 0x0C,
    KEY_EQUALS = 0x0D,
    KEY_P = 0x19,
    KEY_H = 0x23,
    KEY_LEFT = 0xCB,
    KEY_RIGHT = 0xCD,
};

struct InputState {
    uint8_t keys[256] = {}; // down while bit 7 is set
    platform::MouseState mouse;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    float cursorFracX = 0.0f;
    float cursorFracY = 0.0f;
    Vector2 cursorPos;
};

extern InputState inputState;

extern platform::WindowHandle mainWindow;
extern platform::Device* device;

bool createMainWindow();
void destroyMainWindow();
bool createDevices();
platform::PixelFormat choose16BitFormat();
void releaseDevices();
intptr_t gameWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                        intptr_t lParam);

// Reads keyboard and mouse into inputState (the results are not checked).
void pollInputDevices();
