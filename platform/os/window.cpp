#include "platform/os/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <unistd.h>

#include "platform/os/display_scale.h"
#include "platform/os/failure_reason.h"
#include "platform/os/faults.h"
#include "platform/os/gamepad.h"

struct platform::Window {
    SDL_Window* sdl = nullptr;
    uint32_t id = 0;
    unsigned long xWindow = 0; // its X window, on X11
    bool dialog = false;
    bool shown = false;
    bool hadFocus = false;
    bool hasFocus = false;
    bool windowed = false;
    uint64_t switchedAt = 0;    // SDL ticks of the last switch to or from a window; 0: none yet
    bool focusCheckDue = false; // a focus lost while switching, to be looked at once it settles
    // The client size asked for in a window, and the frame it was placed in, when.
    int askedWidth = 0;
    int askedHeight = 0;
    platform::FrameWidths placedIn;
    uint64_t placedAt = 0;
    SDL_Renderer* renderer = nullptr; // a dialog's, which shows its picture
};

namespace platform {

namespace {

constexpr int MAX_WINDOWS = 4;

// A window manager may take the focus away and give it back while it moves a window to or from
// the whole display; a focus lost this soon after a switch counts only if it has not come back.
constexpr uint64_t SWITCH_SETTLE_MS = 750;

// SDL 2.26 frees a window on Wayland whose decorations libdecor still calls back for once another
// window is shown, and the game crashes. A dialog that has been shown there is only hidden when it
// is done with, and let go with the platform.
struct Retired {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
};

// The windows of the run and the display they are on.
struct Windowing {
    Window windows[MAX_WINDOWS];
    Retired retired[MAX_WINDOWS];
    bool videoStarted = false;

    // The game window lost the focus since takeFocusLoss last said so.
    bool focusLossPending = false;
    bool pointerLetGo = false;

    DisplayLostHandler displayLostHandler = nullptr;
    XIOErrorHandler systemDisplayLost = nullptr;
    XErrorHandler systemXError = nullptr;
    bool displayLostWatched = false;
};
Windowing windowing;

// Nothing of the display can be used or released any more: the handler says what happened and
// ends the process; the clean-up at exit would still want the display.
[[noreturn]] void cannotGoOn(const char* what) {
    windowing.displayLostHandler(what);
    std::fflush(nullptr);
    _exit(1);
}

// Xlib calls this when the server's connection breaks and ends the process once it returns,
// with whatever the game had not yet written lost.
int onDisplayLost(Display* display) {
    if (!windowing.displayLostHandler) {
        return windowing.systemDisplayLost ? windowing.systemDisplayLost(display) : 0;
    }
    cannotGoOn("the connection to the display was lost");
}

Window* windowOfXWindow(unsigned long xWindow) {
    for (Window& window : windowing.windows) {
        if (window.sdl && xWindow != 0 && window.xWindow == xWindow) {
            return &window;
        }
    }
    return nullptr;
}

const char* destroyedWindowWords(const Window& window) {
    return window.dialog ? "the launcher's window was destroyed by another program"
                         : "the game's window was destroyed by another program";
}

// A request on one of our windows that no longer exists: another program destroyed it. Every
// other error is the system's to report (it ends the process).
int onXError(Display* display, XErrorEvent* error) {
    const bool noSuchWindow = error->error_code == BadWindow || error->error_code == BadDrawable ||
                              error->error_code >= FirstExtensionError;
    const Window* window = noSuchWindow ? windowOfXWindow(error->resourceid) : nullptr;
    if (window && windowing.displayLostHandler) {
        cannotGoOn(destroyedWindowWords(*window));
    }
    return windowing.systemXError ? windowing.systemXError(display, error) : 0;
}

// Xlib's handlers are one for the whole process, set once the windowing system runs on X. A
// window that another program destroys is seen by its DestroyNotify, which SDL hands on only as
// a window-system event.
void watchDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcasecmp(driver, "x11") != 0) {
        return;
    }
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (windowing.displayLostWatched) {
        return;
    }
    windowing.systemDisplayLost = XSetIOErrorHandler(onDisplayLost);
    windowing.systemXError = XSetErrorHandler(onXError);
    windowing.displayLostWatched = true;
}

bool decoratedOnWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "wayland") == 0;
}

void retire(const Window& window) {
    SDL_HideWindow(window.sdl);
    for (Retired& slot : windowing.retired) {
        if (!slot.sdl) {
            slot = {window.sdl, window.renderer};
            return;
        }
    }
    // No place left (a run never makes that many dialogs): let it go after all.
    SDL_DestroyRenderer(window.renderer);
    SDL_DestroyWindow(window.sdl);
}

// A window slot nobody holds; null, with the reason, when all are taken.
Window* freeWindowSlot() {
    for (Window& window : windowing.windows) {
        if (!window.sdl) {
            return &window;
        }
    }
    setFailureReason("no more than %d windows at a time", MAX_WINDOWS);
    return nullptr;
}

// The slot now stands for this SDL window.
Window* holdWindow(Window* slot, SDL_Window* sdl, bool dialog) {
    *slot = {};
    slot->sdl = sdl;
    slot->id = SDL_GetWindowID(sdl);
    slot->dialog = dialog;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) && info.subsystem == SDL_SYSWM_X11) {
        slot->xWindow = info.info.x11.window;
    }
    return slot;
}

// The pointer belongs to the game: hidden, held in the window, moving by relative counts.
void holdPointer(Window& window) {
    windowing.pointerLetGo = false;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_SetWindowGrab(window.sdl, SDL_TRUE);
    SDL_SetRelativeMouseMode(SDL_TRUE);
}

// The pointer is the desktop's again; the game's cursor stays where it was.
void letPointerGo(Window& window) {
    windowing.pointerLetGo = true;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_SetWindowGrab(window.sdl, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
}

// The player switched away from the game window: the pointer is the desktop's until a click into
// the window, and the game hears of it.
void switchedAway(Window& window) {
    letPointerGo(window);
    windowing.focusLossPending = true;
}

// Whether SDL_VIDEODRIVER (a comma-separated list) names this driver.
bool driverAskedFor(const char* driver) {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (!asked || !driver) {
        return false;
    }
    const size_t length = SDL_strlen(driver);
    for (const char* name = asked; *name;) {
        const char* end = SDL_strchr(name, ',');
        const size_t nameLength = end ? static_cast<size_t>(end - name) : SDL_strlen(name);
        if (nameLength == length && SDL_strncasecmp(name, driver, length) == 0) {
            return true;
        }
        if (!end) {
            break;
        }
        name = end + 1;
    }
    return false;
}

} // namespace

namespace {

// A window's property as the X server holds it, of the type asked for (any other type reads as
// none): its items, at most as many as asked for, freed with the object.
struct Property {
    Property(Display* display, ::Window window, const char* name, Atom wanted, long most) {
        const Atom property = XInternAtom(display, name, True);
        Atom type = None;
        unsigned long remaining = 0;
        if (property == None ||
            XGetWindowProperty(display, window, property, 0, most, False, wanted, &type, &format,
                               &count, &remaining, &data) != Success ||
            type != wanted) {
            count = 0;
        }
    }
    ~Property() {
        if (data) {
            XFree(data);
        }
    }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;

    unsigned char* data = nullptr;
    unsigned long count = 0;
    int format = 0;
};

// The window through which the window manager says it runs (_NET_SUPPORTING_WM_CHECK); None
// without one.
::Window windowManagerCheck(Display* display) {
    const Property check(display, DefaultRootWindow(display), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW,
                         1);
    return check.count == 1 ? *reinterpret_cast<const ::Window*>(check.data) : None;
}

bool windowManagerRunning(Display* display) {
    return windowManagerCheck(display) != None;
}

// The display and X window of an SDL window on X11; false on any other video driver.
bool x11Window(SDL_Window* sdl, Display*& display, ::Window& xWindow) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    display = info.info.x11.display;
    xWindow = info.info.x11.window;
    return true;
}

// SDL waits for the window manager to map a window it shows, with no end: a manager that never
// answers (one still starting, or stuck) would hang the game before it showed anything. So the
// window is mapped here, the request sent again each second, within a time; SDL then finds it
// mapped and waits for nothing. False, with the reason, when it was not mapped in time.
bool mapWindow(SDL_Window* sdl) {
    Display* display = nullptr;
    ::Window xWindow = None;
    if (!x11Window(sdl, display, xWindow)) {
        SDL_ShowWindow(sdl);
        return true;
    }
    constexpr uint64_t MAP_WAIT_MS = 10000;
    const uint64_t start = SDL_GetTicks64();
    uint64_t askedAt = start;
    XMapRaised(display, xWindow);
    XFlush(display);
    for (;;) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, xWindow, &attributes) &&
            attributes.map_state != IsUnmapped) {
            break;
        }
        const uint64_t now = SDL_GetTicks64();
        if (now - start >= MAP_WAIT_MS) {
            setFailureReason("the window manager did not show the window within %d s",
                             static_cast<int>(MAP_WAIT_MS / 1000));
            return false;
        }
        if (now - askedAt >= 1000) {
            XMapRaised(display, xWindow);
            XFlush(display);
            askedAt = now;
        }
        SDL_Delay(2);
    }
    SDL_ShowWindow(sdl);
    return true;
}

// The window manager's own name (_NET_WM_NAME of its check window); "" when none says.
void windowManagerName(Display* display, char* name, size_t size) {
    name[0] = 0;
    const ::Window check = windowManagerCheck(display);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    if (check == None || utf8 == None) {
        return;
    }
    const Property wmName(display, check, "_NET_WM_NAME", utf8, 16);
    if (wmName.count > 0 && wmName.format == 8) {
        // Xlib ends what it reads with a zero.
        SDL_strlcpy(name, reinterpret_cast<const char*>(wmName.data),
                    std::min<size_t>(size, wmName.count + 1));
    }
}

// _NET_FRAME_EXTENTS as the window manager last set it on the window; false while it has set
// none.
bool frameExtents(Display* display, ::Window xWindow, FrameWidths& frame) {
    const Property extents(display, xWindow, "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (extents.count != 4 || extents.format != 32) {
        return false;
    }
    const long* widths = reinterpret_cast<const long*>(extents.data);
    frame = {static_cast<int>(widths[0]), static_cast<int>(widths[1]), static_cast<int>(widths[2]),
             static_cast<int>(widths[3])};
    return true;
}

// Whether the window manager says it answers this request or keeps this property
// (_NET_SUPPORTED).
bool windowManagerSupports(Display* display, Atom atom) {
    const Property supported(display, DefaultRootWindow(display), "_NET_SUPPORTED", XA_ATOM, 1024);
    const Atom* atoms = reinterpret_cast<const Atom*>(supported.data);
    return supported.count > 0 &&
           std::find(atoms, atoms + supported.count, atom) != atoms + supported.count;
}

// How wide the window manager's frame around the window is, or will be once it is mapped: what
// SDL knows of a shown window, else asked of the window manager (_NET_REQUEST_FRAME_EXTENTS,
// which answers for a window not yet mapped too), waiting a little for a frame that is still
// being made (a window just back from the whole display). Zero without a window manager.
FrameWidths frameWidthsOf(SDL_Window* sdl) {
    FrameWidths frame;
    if (SDL_GetWindowBordersSize(sdl, &frame.top, &frame.left, &frame.bottom, &frame.right) == 0 &&
        (frame.top || frame.left || frame.bottom || frame.right)) {
        return frame;
    }
    frame = {};
    Display* display = nullptr;
    ::Window xWindow = None;
    if (!x11Window(sdl, display, xWindow) || !windowManagerRunning(display)) {
        return frame;
    }
    const Atom request = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    if (!windowManagerSupports(display, request)) {
        return frame; // the frame is known once the window shows, and the window moves then
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = xWindow;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureNotifyMask | SubstructureRedirectMask, &event);
    constexpr uint64_t FRAME_WAIT_MS = 250;
    const uint64_t start = SDL_GetTicks64();
    do {
        XSync(display, False);
        if (frameExtents(display, xWindow, frame) &&
            (frame.top || frame.left || frame.bottom || frame.right)) {
            return frame;
        }
        SDL_Delay(2);
    } while (SDL_GetTicks64() - start < FRAME_WAIT_MS);
    return frame;
}

// A full-screen window is sized by the window manager; on an X server without one the request is
// never answered and the window keeps its first size while SDL draws for the whole screen. Place
// it over the screen ourselves then.
void coverScreenWithoutWindowManager(SDL_Window* sdl) {
    if (!(SDL_GetWindowFlags(sdl) & SDL_WINDOW_FULLSCREEN)) {
        return;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
    if (windowManagerRunning(display)) {
        return;
    }
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(sdl), &bounds) != 0) {
        return;
    }
    XMoveResizeWindow(display, info.info.x11.window, bounds.x, bounds.y,
                      static_cast<unsigned>(bounds.w), static_cast<unsigned>(bounds.h));
    XRaiseWindow(display, info.info.x11.window);
    XFlush(display);
}

// A caption with a close box and nothing more: what the window manager may draw and do with the
// window, in the hints it reads when the window is mapped (the size hints already hold it to its
// size). SDL allows everything there. Openbox keeps minimise on every dialog whatever the hints
// say, and drops it only for a toolbar: the window is typed as one there.
void allowOnlyCaptionAndClose(SDL_Window* sdl) {
    Display* display = nullptr;
    ::Window xWindow = None;
    if (!x11Window(sdl, display, xWindow)) {
        return;
    }
    char wmName[32];
    windowManagerName(display, wmName, sizeof wmName);
    if (SDL_strcasecmp(wmName, "Openbox") == 0) {
        const Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        Atom toolbar = XInternAtom(display, "_NET_WM_WINDOW_TYPE_TOOLBAR", False);
        XChangeProperty(display, xWindow, type, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&toolbar), 1);
    }
    const Atom hintsAtom = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    if (hintsAtom == None) {
        return;
    }
    enum : unsigned long {
        HINTS_FUNCTIONS = 1ul << 0,
        HINTS_DECORATIONS = 1ul << 1,
        FUNCTION_MOVE = 1ul << 2,
        FUNCTION_CLOSE = 1ul << 5,
        DECORATION_BORDER = 1ul << 1,
        DECORATION_TITLE = 1ul << 3,
        DECORATION_MENU = 1ul << 4,
    };
    // flags, functions, decorations, input mode, status
    unsigned long hints[5] = {HINTS_FUNCTIONS | HINTS_DECORATIONS, FUNCTION_MOVE | FUNCTION_CLOSE,
                              DECORATION_BORDER | DECORATION_TITLE | DECORATION_MENU, 0, 0};
    XChangeProperty(display, xWindow, hintsAtom, hintsAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
}

// A window of a client area shaped like width x height with its frame inside the desktop's
// usable area, centred there.
void placeInFrame(Window& window, int width, int height, const FrameWidths& frame) {
    SDL_Window* sdl = window.sdl;
    window.askedWidth = width;
    window.askedHeight = height;
    window.placedIn = frame;
    window.placedAt = SDL_GetTicks64();
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0) {
        SDL_SetWindowSize(sdl, width, height);
        SDL_SetWindowPosition(sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    const WindowPlace place =
        fitWindowToArea(width, height, area.x, area.y, area.x + area.w, area.y + area.h, frame);
    SDL_SetWindowSize(sdl, place.width, place.height);
    // SDL takes the position as the client's and moves the frame by the borders it knows of; the
    // window manager puts a frame whose borders SDL does not know yet at the position itself.
    int knownTop = 0;
    int knownLeft = 0;
    if (SDL_GetWindowBordersSize(sdl, &knownTop, &knownLeft, nullptr, nullptr) != 0) {
        knownTop = knownLeft = 0;
    }
    SDL_SetWindowPosition(sdl, place.x - frame.left + knownLeft, place.y - frame.top + knownTop);
}

void placeWindowed(Window& window, int width, int height) {
    placeInFrame(window, width, height, frameWidthsOf(window.sdl));
}

// A frame the window manager changes just after the window was placed (it finishes a frame it
// had begun, one that can be resized after one that could not) takes the window along once more.
constexpr uint64_t FRAME_SETTLE_MS = 750;
void frameChanged(Window& window, Display* display) {
    FrameWidths frame;
    if (!window.windowed || window.placedAt == 0 ||
        SDL_GetTicks64() - window.placedAt > FRAME_SETTLE_MS ||
        !frameExtents(display, window.xWindow, frame)) {
        return;
    }
    const FrameWidths& was = window.placedIn;
    if (frame.left != was.left || frame.right != was.right || frame.top != was.top ||
        frame.bottom != was.bottom) {
        placeInFrame(window, window.askedWidth, window.askedHeight, frame);
    }
}

// What shows a dialog's picture, which is made in memory. Where the driver has a plain framebuffer
// the picture goes straight into it, with no graphics driver to load before the dialog shows;
// elsewhere (Wayland has none) it goes through the renderer the driver offers. Null, with the
// reason, when the window has neither.
SDL_Renderer* createDialogRenderer(SDL_Window* sdl) {
    // As Wayland answers a window that cannot be drawn into from memory, and a driver without
    // GL.
    const bool fault = faultTriggered(FAULT_DIALOG_PICTURE);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = fault ? nullptr : SDL_CreateRenderer(sdl, -1, SDL_RENDERER_SOFTWARE);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (renderer) {
        return renderer;
    }
    char noFramebuffer[256];
    SDL_strlcpy(noFramebuffer, fault ? "That operation is not supported" : SDL_GetError(),
                sizeof noFramebuffer);
    renderer = fault ? nullptr : SDL_CreateRenderer(sdl, -1, SDL_RENDERER_ACCELERATED);
    if (fault) {
        SDL_SetError("Couldn't find matching render driver");
    }
    if (!renderer) {
        setFailureReason("the window's picture cannot be shown: no framebuffer (%s) and no "
                         "renderer (%s) on SDL's %s driver",
                         noFramebuffer, SDL_GetError(), SDL_GetCurrentVideoDriver());
    }
    return renderer;
}

} // namespace

WindowPlace fitWindowToArea(int width, int height, int left, int top, int right, int bottom,
                            const FrameWidths& frame) {
    const int roomWidth = right - left - frame.left - frame.right;
    const int roomHeight = bottom - top - frame.top - frame.bottom;
    WindowPlace place{0, 0, width, height};
    if (roomWidth > 0 && roomHeight > 0 && width > 0 && height > 0 &&
        (width > roomWidth || height > roomHeight)) {
        // In whole pixels, so that the side that limits takes all its room.
        const int64_t w = width, h = height;
        if (w * roomHeight <= h * roomWidth) {
            place.height = roomHeight;
            place.width = std::max<int>(1, static_cast<int>(w * roomHeight / h));
        } else {
            place.width = roomWidth;
            place.height = std::max<int>(1, static_cast<int>(h * roomWidth / w));
        }
    }
    place.x = left + frame.left + std::max(0, roomWidth - place.width) / 2;
    place.y = top + frame.top + std::max(0, roomHeight - place.height) / 2;
    return place;
}

bool realDisplayAvailable() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) {
        return false;
    }
    const bool showsNothing =
        SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
    return !showsNothing || driverAskedFor(driver);
}

bool startWindowing(bool withGamepads) {
    // The end of a run stops the video (endPlatform, or a tool's own SDL_Quit); a later run starts
    // it anew.
    if (!windowing.videoStarted || !SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            return false;
        }
        windowing.videoStarted = true;
        // A click that gives a window the focus reaches the window: the game takes the pointer
        // back with it (and nothing else), the launcher answers it as a dialog does.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        watchDisplay();
    }
    if (withGamepads) {
        startGamepads(); // without controllers the game is played as ever
    }
    return true;
}

bool usableDisplayArea(int& left, int& top, int& right, int& bottom) {
    SDL_Rect area;
    if (!windowing.videoStarted || SDL_GetDisplayUsableBounds(0, &area) != 0) {
        return false;
    }
    left = area.x;
    top = area.y;
    right = area.x + area.w;
    bottom = area.y + area.h;
    return true;
}

WindowHandle createDialogWindow(const char* title, int x, int y, int width, int height) {
    if (!windowing.videoStarted) {
        setFailureReason("the windowing system is not started");
        return nullptr;
    }
    Window* slot = freeWindowSlot();
    if (!slot) {
        return nullptr;
    }
    // A dialog nobody can see would wait for its answer until it is killed.
    if (!realDisplayAvailable()) {
        setFailureReason("no display was found; SDL fell back on its %s driver, which shows "
                         "nothing",
                         SDL_GetCurrentVideoDriver());
        return nullptr;
    }
    // A dialog's type keeps minimise and maximise off its frame on desktops that honour it.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    SDL_Window* sdl =
        SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_ResetHint(SDL_HINT_X11_WINDOW_TYPE);
    if (!sdl) {
        return nullptr;
    }
    // Where the desktop counts sizes in units of several pixels (a Wayland output's scale), the
    // window is made that much smaller, so that its pixels are the dialog's own.
    int points = 0;
    int pixels = 0;
    SDL_GetWindowSize(sdl, &points, nullptr);
    SDL_GetWindowSizeInPixels(sdl, &pixels, nullptr);
    if (points > 0 && pixels > points) {
        const int perPoint = pixels / points;
        SDL_SetWindowSize(sdl, (width + perPoint - 1) / perPoint,
                          (height + perPoint - 1) / perPoint);
    }
    SDL_Renderer* renderer = createDialogRenderer(sdl);
    if (!renderer) {
        char why[512];
        SDL_strlcpy(why, SDL_GetError(), sizeof why);
        SDL_DestroyWindow(sdl);
        setFailureReason("%s", why);
        return nullptr;
    }
    holdWindow(slot, sdl, true);
    slot->renderer = renderer;
    allowOnlyCaptionAndClose(sdl);
    if (!mapWindow(sdl)) {
        SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(sdl);
        *slot = {};
        return nullptr;
    }
    // The frame's corner goes where the caller asked, as it did where the position named the
    // outer frame; the client area moves in by the frame's size.
    int top = 0;
    int left = 0;
    if (SDL_GetWindowBordersSize(sdl, &top, &left, nullptr, nullptr) == 0 && (top || left)) {
        SDL_SetWindowPosition(sdl, x + left, y + top);
    }
    // Not marked as shown: leaving a dialog is no switch away from the game.
    SDL_RaiseWindow(sdl);
    return slot;
}

WindowHandle createWindow(const char* title, int width, int height, bool windowed) {
    if (!windowing.videoStarted || faultTriggered(FAULT_WINDOW_CREATE)) {
        return nullptr;
    }
    Window* slot = freeWindowSlot();
    if (!slot) {
        return nullptr;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0); // the game draws into its own target
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN |
                   (windowed ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_FULLSCREEN_DESKTOP);
    const int position = windowed ? SDL_WINDOWPOS_CENTERED : SDL_WINDOWPOS_UNDEFINED;
    SDL_Window* sdl = SDL_CreateWindow(title, position, position, width, height, flags);
    if (!sdl) {
        return nullptr;
    }
    // Asked once the window exists, when SDL has surely started its video and chosen a driver.
    if (!realDisplayAvailable()) {
        setFailureReason("no display was found; SDL fell back on its %s driver, which shows "
                         "nothing",
                         SDL_GetCurrentVideoDriver());
        SDL_DestroyWindow(sdl);
        return nullptr;
    }
    holdWindow(slot, sdl, false);
    slot->windowed = windowed;
    if (windowed) {
        placeWindowed(*slot, width, height); // before it is mapped, where the frame is asked for
    }
    return slot;
}

void destroyWindow(WindowHandle window) {
    if (!window || !window->sdl) {
        return;
    }
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_EnableScreenSaver();
    if (window->renderer && decoratedOnWayland()) {
        retire(*window);
    } else {
        if (window->renderer) {
            SDL_DestroyRenderer(window->renderer); // and the textures made with it
        }
        SDL_DestroyWindow(window->sdl);
    }
    if (window->shown) {
        windowing.pointerLetGo = false;
    }
    *window = {};
    if (std::none_of(std::begin(windowing.windows), std::end(windowing.windows),
                     [](const Window& open) { return open.sdl != nullptr; })) {
        windowing.focusLossPending = false;
    }
}

bool showWindow(WindowHandle window) {
    if (!window || !window->sdl) {
        return false;
    }
    if (!mapWindow(window->sdl)) {
        return false;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    coverScreenWithoutWindowManager(window->sdl);
    SDL_RaiseWindow(window->sdl);
    SDL_SetWindowInputFocus(window->sdl);
    window->shown = true;
    if (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_INPUT_FOCUS) {
        window->hadFocus = true;
        window->hasFocus = true;
    }
    // Relative motion with the pointer held in the window; drivers without it (no display) still
    // deliver motion events, which is all the game reads.
    holdPointer(*window);
    return true;
}

SDL_Window* sdlWindow(WindowHandle window) {
    return window ? window->sdl : nullptr;
}

void setWindowed(WindowHandle window, bool windowed, int width, int height) {
    if (!window || !window->sdl || window->windowed == windowed) {
        return;
    }
    SDL_Window* sdl = window->sdl;
    window->windowed = windowed;
    window->switchedAt = SDL_GetTicks64();
    // A window manager may refuse the whole display to a window that cannot be resized. SDL
    // leaves the flag alone while the window is full screen, so on the way out it is set after.
    SDL_SetWindowResizable(sdl, SDL_TRUE);
    if (windowed) {
        SDL_SetWindowFullscreen(sdl, 0);
        SDL_SetWindowResizable(sdl, SDL_TRUE);
        placeWindowed(*window, width, height);
    } else {
        SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN_DESKTOP);
        coverScreenWithoutWindowManager(sdl);
        SDL_RaiseWindow(sdl);
        SDL_SetWindowInputFocus(sdl);
    }
    if (window->shown) {
        holdPointer(*window);
    }
}

bool windowIsWindowed(WindowHandle window) {
    return window && window->windowed;
}

bool pointerHeld() {
    return !windowing.pointerLetGo;
}

bool changeDisplayMode(int width, int height, int bitsPerPixel) {
    if (!windowing.videoStarted || width <= 0 || height <= 0) {
        setFailureReason("no display mode of %dx%d", width, height);
        return false;
    }
    // The target is scaled to the desktop's own mode, up or down with its shape kept, so any
    // size will do on any display.
    if (bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) {
        setFailureReason("no colour depth of %d bits", bitsPerPixel);
        return false;
    }
    return true;
}

bool takeFocusLoss() {
    for (Window& window : windowing.windows) {
        if (window.sdl && window.focusCheckDue &&
            SDL_GetTicks64() - window.switchedAt >= SWITCH_SETTLE_MS) {
            window.focusCheckDue = false;
            if (!window.hasFocus) {
                switchedAway(window);
            }
        }
    }
    const bool lost = windowing.focusLossPending;
    windowing.focusLossPending = false;
    return lost;
}

WindowHandle windowOfId(uint32_t sdlWindowId) {
    for (Window& window : windowing.windows) {
        if (window.sdl && window.id == sdlWindowId) {
            return &window;
        }
    }
    return nullptr;
}

void noteFocus(WindowHandle window, bool gained) {
    if (!window || !window->shown) {
        return; // leaving a dialog is no switch away from the game
    }
    window->hasFocus = gained;
    if (gained) {
        window->hadFocus = true;
    } else if (window->hadFocus) {
        // While a switch settles SDL gives the pointer back with a focus that comes back.
        if (window->switchedAt != 0 && SDL_GetTicks64() - window->switchedAt < SWITCH_SETTLE_MS) {
            window->focusCheckDue = true;
        } else {
            switchedAway(*window);
        }
    }
}

bool pointerIsTheDesktops(WindowHandle window) {
    return windowing.pointerLetGo && window && window->shown;
}

void takePointerBack(WindowHandle window) {
    if (!window || !window->sdl) {
        return;
    }
    SDL_SetWindowInputFocus(window->sdl);
    holdPointer(*window);
}

void setDisplayLostHandler(DisplayLostHandler handler) {
    windowing.displayLostHandler = handler;
}

void takeWindowSystemMessage(const SDL_SysWMmsg* message) {
    if (!message || message->subsystem != SDL_SYSWM_X11) {
        return;
    }
    const XEvent& event = message->msg.x11.event;
    if (event.type == DestroyNotify) {
        // Another program destroyed a window of ours; SDL tells nobody.
        const Window* window = windowOfXWindow(event.xdestroywindow.window);
        if (window && windowing.displayLostHandler) {
            cannotGoOn(destroyedWindowWords(*window));
        }
    } else if (event.type == PropertyNotify) {
        Window* window = windowOfXWindow(event.xproperty.window);
        if (window && event.xproperty.atom ==
                          XInternAtom(event.xproperty.display, "_NET_FRAME_EXTENTS", True)) {
            frameChanged(*window, event.xproperty.display);
        }
    }
}

void endPlatform() {
    closeGamepads();
    forgetDesktopScale();
    for (Retired& window : windowing.retired) {
        if (window.sdl) {
            SDL_DestroyRenderer(window.renderer);
            SDL_DestroyWindow(window.sdl);
            window = {};
        }
    }
    windowing.videoStarted = false;
    SDL_Quit();
}

} // namespace platform
