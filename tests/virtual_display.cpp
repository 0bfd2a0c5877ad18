/*
 * Reads and writes a virtual display's root window over Xlib, each function opening its own
 * connection by display name and closing it before returning.
 */
#include "tests/virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <cstring>

// The constructor calls this once name_ is set, and clears name_ again on false.
bool VirtualDisplay::loadResources(const char* resources) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) {
        return false;
    }
    const Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
    XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources),
                    static_cast<int>(std::strlen(resources)));
    // The property change may still be queued in Xlib here; closing flushes it to the server.
    XCloseDisplay(display);
    return true;
}

ScreenShot captureScreen(const std::string& name) {
    ScreenShot shot;
    Display* display = XOpenDisplay(name.c_str());
    if (!display) {
        return shot;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    // With no image the shot keeps its zero size and empty pixels, which callers test for.
    if (image) {
        shot.width = image->width;
        shot.height = image->height;
        shot.pixels.resize(static_cast<size_t>(shot.width) * shot.height);
        for (int y = 0; y < shot.height; ++y) {
            for (int x = 0; x < shot.width; ++x) {
                // Rows are packed without padding: at width 1280, x 5 of row 2 lands at 2565. The
                // mask clears the top byte so pixels compare equal by colour alone.
                shot.pixels[static_cast<size_t>(y) * shot.width + x] =
                    static_cast<uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFFu;
            }
        }
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return shot;
}
