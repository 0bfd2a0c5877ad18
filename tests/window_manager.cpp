/*
 * Starts a window manager as a child process on a given X display and, over a separate Xlib
 * connection, asks the server how windows are placed, marked, grabbed and shown. The constructor
 * returns once the manager has announced itself or the wait has run out, and the destructor ends
 * the process. The queries take plain window ids, which xWindowOf gets from an SDL window; 0
 * stands for no window, and they answer it, like a failed connection, with an empty result.
 */
#include "tests/window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

WindowManager::WindowManager(const std::string& display) {
    if (display.empty() || home_.path().empty()) {
        return;
    }
    pid_ = fork();
    // The child leaves by _exit, so it neither runs the exit handlers nor flushes the stdio
    // buffers it copied from the parent. HOME and the XDG folders point into home_, which keeps
    // the user's own configuration out of the run.
    if (pid_ == 0) {
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", home_.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", home_.path().c_str(), 1);
        setenv("XDG_CACHE_HOME", home_.path().c_str(), 1);
        if (std::freopen("/dev/null", "w", stderr) == nullptr) {
            _exit(127);
        }
        execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
        _exit(127);
    }
    Display* x = pid_ > 0 ? XOpenDisplay(display.c_str()) : nullptr;
    if (!x) {
        return;
    }
    // It runs once it has put its check window on the root.
    const Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    // At most 500 tries with 20 ms between them, so about ten seconds before ready_ stays false.
    for (int tries = 0; tries < 500 && !ready_; ++tries) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        ready_ = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW, &type,
                                    &format, &count, &remaining, &data) == Success &&
                 count == 1;
        if (data) {
            XFree(data);
        }
        if (!ready_) {
            usleep(20000);
        }
    }
    XCloseDisplay(x);
}

WindowManager::~WindowManager() {
    // A failed fork leaves -1 here, and kill with -1 would signal every process it may reach. The
    // waitpid reaps the child, so no zombie remains.
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
}

XConnection::XConnection(const std::string& display) : x_(XOpenDisplay(display.c_str())) {}

XConnection::~XConnection() {
    if (x_) {
        XCloseDisplay(x_);
    }
}

std::vector<std::string> XConnection::atomList(unsigned long window, const char* property) const {
    std::vector<std::string> names;
    if (!x_ || window == 0) {
        return names;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so at most 64 atoms are read.
    if (XGetWindowProperty(x_, window, XInternAtom(x_, property, False), 0, 64, False, XA_ATOM,
                           &type, &format, &count, &remaining, &data) == Success &&
        type == XA_ATOM) {
        const Atom* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i) {
            char* name = XGetAtomName(x_, atoms[i]);
            names.emplace_back(name ? name : "");
            XFree(name);
        }
    }
    if (data) {
        XFree(data);
    }
    return names;
}

XConnection::Placed XConnection::placed(unsigned long window) const {
    Placed placed;
    if (!x_ || window == 0) {
        return placed;
    }
    XWindowAttributes attributes{};
    Window child = None;
    if (XGetWindowAttributes(x_, window, &attributes)) {
        // The attributes give a position relative to the parent, which may be the manager's frame;
        // translating the window's own corner gives root coordinates.
        XTranslateCoordinates(x_, window, DefaultRootWindow(x_), 0, 0, &placed.x, &placed.y,
                              &child);
        placed.width = attributes.width;
        placed.height = attributes.height;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_, window, XInternAtom(x_, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
        count == 4) {
        for (int i = 0; i < 4; ++i) {
            // Xlib hands out 32-bit format items as longs, even where a long has 64 bits. The
            // order is left, right, top, bottom.
            placed.frame[i] = reinterpret_cast<const long*>(data)[i];
        }
    }
    if (data) {
        XFree(data);
    }
    return placed;
}

bool XConnection::pointerHeldByAnother() const {
    if (!x_) {
        return false;
    }
    // Tries the grab itself: AlreadyGrabbed means another client holds the pointer. A grab that
    // succeeds is given back at once.
    const int result = XGrabPointer(x_, DefaultRootWindow(x_), False, ButtonPressMask,
                                    GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
    if (result == GrabSuccess) {
        XUngrabPointer(x_, CurrentTime);
    }
    XSync(x_, False);
    return result == AlreadyGrabbed;
}

unsigned long XConnection::openOtherWindow() const {
    if (!x_) {
        return 0;
    }
    const Window window =
        XCreateSimpleWindow(x_, DefaultRootWindow(x_), 20, 20, 300, 200, 0, 0, 0xFFFFFF);
    XStoreName(x_, window, "another program");
    XMapWindow(x_, window);
    XSync(x_, False);
    return window;
}

void XConnection::closeWindow(unsigned long window) const {
    if (x_ && window != 0) {
        XDestroyWindow(x_, window);
        XSync(x_, False);
    }
}

bool XConnection::takeShowRequests() const {
    if (!x_) {
        return false;
    }
    // X grants this mask on a root to one client at a time, so it can't be shared with a running
    // window manager. Map requests then arrive here as events instead of being carried out.
    XSelectInput(x_, DefaultRootWindow(x_), SubstructureRedirectMask);
    XSync(x_, False);
    return true;
}

bool XConnection::showRequested(int withinMs) const {
    // With withinMs 20 the queue is looked at five times, at 0, 5, 10, 15 and 20 ms. Events of
    // other types are dropped.
    for (int waited = 0; x_ && waited <= withinMs; waited += 5) {
        while (XPending(x_) > 0) {
            XEvent event;
            XNextEvent(x_, &event);
            if (event.type == MapRequest) {
                return true;
            }
        }
        usleep(5000);
    }
    return false;
}

unsigned long xWindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version before it fills in the rest, so it must be set first.
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11
               ? info.info.x11.window
               : 0;
}
