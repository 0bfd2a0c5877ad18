#pragma once
// Windows and the display mode over SDL: the game window, the launcher's dialog window, the pointer
// the game holds, the focus, and the display's loss. Their events are read by platform/os/events.h.

#include <cstdint>

struct SDL_Window;
struct SDL_SysWMmsg;

namespace platform {

struct Window;
using WindowHandle = Window*;

// Brings up the windowing system (the video and its events, and the pads unless told not to: the
// launcher starts them once its first picture shows, which their start would delay). False when
// it cannot start. A later run in the same process starts it anew after endPlatform.
bool startWindowing(bool withGamepads = true);
// False when the windowing system started on a driver that shows nothing (offscreen, dummy)
// without SDL_VIDEODRIVER having asked for it: that is what SDL falls back on when it finds no
// display, and a game nobody can see would run until it is killed.
bool realDisplayAvailable();

// A hidden, undecorated window of the given size that takes the whole display when shown, or, when
// windowed, a resizable window of that client size that fits the desktop with its frame
// (fitWindowToArea); null on failure, also when there is no real display. The window carries an
// OpenGL surface for the device of platform/gl/device.h.
WindowHandle createWindow(const char* title, int width, int height, bool windowed = false);
void destroyWindow(WindowHandle window);
// Shows the window in front with the input focus, hides the system pointer, holds the mouse and
// keeps the screen saver off; false, with the reason, when the window manager does not show it.
bool showWindow(WindowHandle window);
SDL_Window* sdlWindow(WindowHandle window);

// Moves a shown game window between the whole display and a window of width x height as
// createWindow makes it, keeping the pointer held.
void setWindowed(WindowHandle window, bool windowed, int width, int height);
bool windowIsWindowed(WindowHandle window);
// Whether the game holds the pointer: false once the game window lost the focus (in a window or on
// the whole display alike), until a click into it, which reaches nobody.
bool pointerHeld();

// The game draws into a target of exactly this size and depth, scaled to the desktop's own mode
// (up or down, its shape kept), so no real mode switch happens and there is none to restore: this
// checks the choice, and the device is made from the same size and depth. Fails when the size is
// not positive or the depth is not 16, 24 or 32.
bool changeDisplayMode(int width, int height, int bitsPerPixel);

// The usable area of the primary display (without the desktop's panels), in desktop pixels.
bool usableDisplayArea(int& left, int& top, int& right, int& bottom);
// A plain window with a caption and a close box whose client area is width x height screen pixels
// (however many the desktop counts a unit of its sizes as), its frame's corner at (x, y) of the
// desktop where the desktop says how large the frame is. It cannot be resized, is typed as a
// dialog (as a toolbar under openbox, which keeps minimise on any dialog) and tells the window
// manager to draw and offer nothing but the caption, the close box and moving it (no minimise or
// maximise box). Shown at once; null on failure, also when there is no real display or no way to
// show its picture (platform/os/failure_reason.h says why). Draw it with
// platform/os/dialog_canvas.h.
WindowHandle createDialogWindow(const char* title, int x, int y, int width, int height);

// Where a window of a client area shaped like width x height goes so that it fits, with the
// window manager's frame around it, into the usable area of the desktop (left, top, right,
// bottom): its client size, smaller with its shape kept where the area is smaller, and the
// client's corner, centred. The frame is its four widths (left, right, top, bottom).
struct FrameWidths {
    int left = 0;
    int right = 0;
    int top = 0;
    int bottom = 0;
};
struct WindowPlace {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
WindowPlace fitWindowToArea(int width, int height, int left, int top, int right, int bottom,
                            const FrameWidths& frame);

// True once for each time the shown game window lost the input focus or was minimised, as the
// player switching away: not for a loss that comes back while a switch between a window and the
// whole display settles.
bool takeFocusLoss();

// What the event loop tells the windows. The window of an SDL window id (null for none of ours):
WindowHandle windowOfId(uint32_t sdlWindowId);
// The window gained or lost the input focus (or was minimised).
void noteFocus(WindowHandle window, bool gained);
// Whether the pointer over this window is the desktop's: the game window let it go when it lost
// the focus, and its pointer events are not the game's.
bool pointerIsTheDesktops(WindowHandle window);
// A click into such a window takes the pointer back, and the keys with it where no window manager
// gives the focus on a click.
void takePointerBack(WindowHandle window);

// Called when the connection to the display is lost for good (its X server went away), or when
// another program destroyed one of the game's windows under it. The process cannot go on: the
// handler saves what must not be lost, says why (what happened, in words such as "the connection
// to the display was lost") and ends it; should it return, the process ends with status 1. Null
// leaves the system's own message and ending.
using DisplayLostHandler = void (*)(const char* what);
void setDisplayLostHandler(DisplayLostHandler handler);
// What the event loop hands on of the window system's own events: a window of ours that another
// program destroyed calls the handler (as does the display's error report of a request on such a
// window), and a frame the window manager changes just after a window was placed moves it.
void takeWindowSystemMessage(const SDL_SysWMmsg* message);

// Stops everything the platform started for a run (the video, the events, the sound output): the
// last step of a run. A later run in the same process starts them again.
void endPlatform();

} // namespace platform
