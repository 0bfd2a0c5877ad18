#pragma once
// A window manager (openbox) on a virtual display of a test's own, and what a test asks of the X
// server about its windows from a connection of its own: where a window and its frame stand, what
// the window manager allows it and whether some client holds the pointer. Windows are X window
// ids; nothing of Xlib shows here, whose names clash with the game's.

#include <sys/types.h>

#include <string>
#include <vector>

#include "tests/temp_folder.h"

struct _XDisplay;
struct SDL_Window;

// openbox on the display, gone with the object; ready() once it manages the display's windows.
class WindowManager {
  public:
    explicit WindowManager(const std::string& display);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    bool ready() const { return ready_; }

  private:
    TempFolder home_; // its configuration and cache
    pid_t pid_ = -1;
    bool ready_ = false;
};

// A connection of the test's own to the display.
class XConnection {
  public:
    explicit XConnection(const std::string& display);
    ~XConnection();
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // The atoms' names of a window's ATOM[] property.
    std::vector<std::string> atomList(unsigned long window, const char* property) const;

    // Where a window's client area stands on the screen, and the frame's widths around it (left,
    // right, top, bottom) as the window manager says them.
    struct Placed {
        int x = 0, y = 0, width = 0, height = 0;
        long frame[4] = {};
    };
    Placed placed(unsigned long window) const;

    // Whether some client holds the pointer: a grab of our own is refused then.
    bool pointerHeldByAnother() const;

    // A plain window of another program, mapped: the window manager gives it the focus.
    unsigned long openOtherWindow() const;
    void closeWindow(unsigned long window) const;

    // Stands in for a window manager that never answers: takes every request to show a window
    // (false when another client already does), then waits up to the milliseconds given for one.
    // The requests it took are lost with the connection.
    bool takeShowRequests() const;
    bool showRequested(int withinMs) const;

  private:
    _XDisplay* x_ = nullptr;
};

// The X window of an SDL window; 0 for none.
unsigned long xWindowOf(SDL_Window* window);
