#pragma once
// Keyboard and mouse as polled devices: a 256-byte key table indexed by the classic keyboard scan
// codes (bit 7 set while a key is down) and a mouse of relative counts with eight buttons.
// The state follows the events that the message queue has taken.

#include <cstdint>

#include "platform/os/window.h"

namespace platform {

// The classic 20-byte mouse state: relative counts since the previous read, then the buttons.
struct MouseState {
    int32_t lX = 0;
    int32_t lY = 0;
    int32_t lZ = 0;          // wheel, 120 per notch
    uint8_t buttons[8] = {}; // 0 left, 1 right, 2 middle, 3 and 4 the side buttons; 0x80 when down
};
static_assert(sizeof(MouseState) == 20);

struct InputSystem;
struct InputDevice;

InputSystem* createInputSystem();
void releaseInputSystem(InputSystem* system);

enum InputDeviceKind { INPUT_MOUSE, INPUT_KEYBOARD };
InputDevice* createInputDevice(InputSystem* system, InputDeviceKind kind);
bool setInputDataFormat(InputDevice* device);
bool setInputCooperativeLevel(InputDevice* device, WindowHandle window);
// Starts delivering state; for the mouse, holds it in the window with relative motion.
bool acquireInputDevice(InputDevice* device);
void unacquireInputDevice(InputDevice* device);
void releaseInputDevice(InputDevice* device);

// Copies the current state. The keyboard fills 256 bytes; the mouse fills a MouseState and starts
// counting its motion afresh.
bool getKeyboardState(InputDevice* keyboard, uint8_t keys[256]);
bool getMouseState(InputDevice* mouse, MouseState& state);

// The classic scan code of an SDL scancode, 0 when it has none.
uint8_t keyCodeOfScancode(int scancode);

// Fed by the message queue as it takes each event.
// modifiers: the SDL key modifiers held as the key went down or up.
void noteKeyEvent(int scancode, bool down, int modifiers = 0);
void noteMouseMotion(int dx, int dy);
void noteMouseWheel(int notches);
void noteMouseButton(int sdlButton, bool down);
void clearInputState(); // focus lost: every key and button counts as up

} // namespace platform
