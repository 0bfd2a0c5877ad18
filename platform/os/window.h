#pragma once
// Windows, the display mode and the message queue, over SDL.
//
// The game's loop takes one message per pass and draws a frame only when none is pending, so the
// queue is shaped after the classic one: peek (removing), translate, dispatch to the window's
// procedure, and a posted quit message that is retrieved once everything else has been.

#include <cstdint>

struct SDL_Window;

namespace platform {

struct Window;
using WindowHandle = Window*;

using WindowProc = intptr_t (*)(WindowHandle window, uint32_t message, uintptr_t wParam,
                                intptr_t lParam);

// Message codes: the classic values, so stored records and tests read the same.
enum : uint32_t {
    MESSAGE_NULL = 0x0000,
    MESSAGE_SIZE = 0x0005,
    MESSAGE_ACTIVATE = 0x0006, // wParam 0: the window lost the focus; 1: it gained it
    MESSAGE_CLOSE = 0x0010,
    MESSAGE_QUIT = 0x0012, // wParam: the exit code given to postQuitMessage
    MESSAGE_PAINT = 0x000F,
    MESSAGE_KEYDOWN = 0x0100, // wParam: SDL scancode; lParam: SDL key modifiers
    MESSAGE_KEYUP = 0x0101,
    MESSAGE_COMMAND = 0x0111, // low word of wParam: the control id
    MESSAGE_SYSCOMMAND = 0x0112,
    MESSAGE_MOUSEMOVE = 0x0200, // mouse messages: lParam holds the client x (low word) and y
    MESSAGE_LBUTTONDOWN = 0x0201,
    MESSAGE_LBUTTONUP = 0x0202,
    MESSAGE_RBUTTONDOWN = 0x0204,
    MESSAGE_RBUTTONUP = 0x0205,
    MESSAGE_MOUSEWHEEL = 0x020A,
    MESSAGE_PAD_BUTTON = 0x0400, // wParam: the PadButton pressed (platform/gamepad.h)
};

// Key modifiers as key messages carry them in lParam.
enum : intptr_t {
    KEY_MODIFIER_SHIFT = 0x0003, // either shift key
    KEY_MODIFIER_ALT = 0x0300,   // either alt key
};

enum : uintptr_t {
    SYSCOMMAND_CLOSE = 0xF060,
    SYSCOMMAND_SCREENSAVE = 0xF140,
    SYSCOMMAND_MONITORPOWER = 0xF170,
};

struct WindowMessage {
    WindowHandle window = nullptr;
    uint32_t message = MESSAGE_NULL;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    uint32_t time = 0;
    int32_t pointX = 0;
    int32_t pointY = 0;
};

// Brings up the windowing system for windows of this procedure. False when it cannot start.
bool registerWindowClass(WindowProc procedure);
// False when the windowing system started on a driver that shows nothing (offscreen, dummy)
// without SDL_VIDEODRIVER having asked for it: that is what SDL falls back on when it finds no
// display, and a game nobody can see would run until it is killed.
bool realDisplayAvailable();

// A hidden, undecorated window of the given size that takes the whole display when shown, or, when
// windowed, a resizable window of that client size (smaller, its shape kept, when the desktop is);
// null on failure, also when there is no real display. The window carries an OpenGL surface for the
// device of platform/device.h.
WindowHandle createWindow(const char* title, int width, int height, bool windowed = false);
void destroyWindow(WindowHandle window);
// Shows the window in front with the input focus, hides the system pointer, holds the mouse and
// keeps the screen saver off.
void showWindow(WindowHandle window);
SDL_Window* sdlWindow(WindowHandle window);

// Moves a shown game window between the whole display and a window of width x height as
// createWindow makes it, keeping the pointer held. Losing the focus in a window only lets the
// pointer go (a click into the window takes it again, and that click reaches nobody); on the whole
// display it is a switch away. What the switch itself does to the focus is no switch away.
void setWindowed(WindowHandle window, bool windowed, int width, int height);
bool windowIsWindowed(WindowHandle window);
// Whether the game holds the pointer: false once a window lost the focus, until a click into it.
bool pointerHeld();

// The game draws into a target of exactly this size and depth, scaled to the desktop's own mode
// (up or down, its shape kept), so no real mode switch happens and there is none to restore: this
// checks the choice, and the device is made from the same size and depth. Fails when the size is
// not positive or the depth is not 16, 24 or 32.
bool changeDisplayMode(int width, int height, int bitsPerPixel);

// Brings up the windowing system for a small dialog window of this procedure; the game window's
// class is left alone. False when the windowing system cannot start.
bool registerDialogClass(WindowProc procedure);
// The usable area of the primary display (without the desktop's panels), in desktop pixels.
bool usableDisplayArea(int& left, int& top, int& right, int& bottom);
// A plain window with a caption and a close box whose client area is width x height, its frame's
// corner at (x, y) where the desktop says how large the frame is. It cannot be resized, is typed
// as a dialog and tells the window manager to draw and offer nothing but the caption, the close
// box and moving it (no minimise or maximise box). Shown at once;
// null on failure, also when there is no real display (platform/failure_reason.h says why).
// Draw it with platform/dialog_canvas.h.
WindowHandle createDialogWindow(const char* title, int x, int y, int width, int height);

// Takes the next pending message, if any, without waiting.
bool peekMessage(WindowMessage& message);
void translateMessage(const WindowMessage& message);
intptr_t dispatchMessage(const WindowMessage& message);
void postQuitMessage(int exitCode);
// What a window procedure falls back on: a close command becomes a close message, Alt+F4 a
// close command; everything else is ignored.
intptr_t defaultWindowProc(WindowHandle window, uint32_t message, uintptr_t wParam,
                           intptr_t lParam);

// True once a shown window that had the input focus lost it or was minimised.
bool windowFocusLost();

// Called when the connection to the display is lost for good (its X server went away). The
// process cannot go on: the handler saves what must not be lost, says why and ends it; should it
// return, the process ends with status 1. Null leaves the system's own message and ending.
using DisplayLostHandler = void (*)();
void setDisplayLostHandler(DisplayLostHandler handler);

// Stops everything the platform started for a run (the video, the events, the sound output): the
// last step of a run. A later run in the same process starts them again.
void endPlatform();

} // namespace platform
