#include "tests/virtual_display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstring>

bool VirtualDisplay::loadResources(const char* resources) const {
    Display* display = XOpenDisplay(name_.c_str());
    if (!display) {
        return false;
    }
    const Atom property = XInternAtom(display, "RESOURCE_MANAGER", False);
    XChangeProperty(display, DefaultRootWindow(display), property, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources),
                    static_cast<int>(std::strlen(resources)));
    XCloseDisplay(display);
    return true;
}
