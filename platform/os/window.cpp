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
    bool shown = false;
    bool hadFocus = false;
    bool hasFocus = false;
    bool windowed = false;
    uint64_t switchedAt = 0;    // SDL ticks of the last switch to or from a window; 0: none yet
    bool focusCheckDue = false; // a focus lost while switching, to be looked at once it settles
    SDL_Renderer* renderer = nullptr; // a dialog's, which shows its picture
};

namespace platform {

namespace {

constexpr int MAX_WINDOWS = 4;
Window windows[MAX_WINDOWS];
bool videoStarted = false;

bool focusLost = false;
bool pointerLetGo = false;

// A window manager may take the focus away and give it back while it moves a window to or from
// the whole display; a focus lost this soon after a switch counts only if it has not come back.
constexpr uint64_t SWITCH_SETTLE_MS = 750;

DisplayLostHandler displayLostHandler = nullptr;
XIOErrorHandler systemDisplayLost = nullptr;
bool displayLostWatched = false;

// Xlib calls this when the server's connection breaks and ends the process once it returns,
// with whatever the game had not yet written lost.
int onDisplayLost(Display* display) {
    if (!displayLostHandler) {
        return systemDisplayLost ? systemDisplayLost(display) : 0;
    }
    displayLostHandler();
    std::fflush(nullptr);
    // Xlib's own ending would run the clean-up at exit, which still wants the display.
    _exit(1);
}

// Xlib's handler is one for the whole process, set once the windowing system runs on X.
void watchDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (displayLostWatched || !driver || SDL_strcasecmp(driver, "x11") != 0) {
        return;
    }
    systemDisplayLost = XSetIOErrorHandler(onDisplayLost);
    displayLostWatched = true;
}

// SDL 2.26 frees a window on Wayland whose decorations libdecor still calls back for once another
// window is shown, and the game crashes. A dialog that has been shown there is only hidden when it
// is done with, and let go with the platform.
struct Retired {
    SDL_Window* sdl = nullptr;
    SDL_Renderer* renderer = nullptr;
};
Retired retired[MAX_WINDOWS];

bool decoratedOnWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && SDL_strcasecmp(driver, "wayland") == 0;
}

void retire(const Window& window) {
    SDL_HideWindow(window.sdl);
    for (Retired& slot : retired) {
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
    for (Window& window : windows) {
        if (!window.sdl) {
            return &window;
        }
    }
    setFailureReason("no more than %d windows at a time", MAX_WINDOWS);
    return nullptr;
}

// The slot now stands for this SDL window.
Window* holdWindow(Window* slot, SDL_Window* sdl) {
    *slot = {};
    slot->sdl = sdl;
    slot->id = SDL_GetWindowID(sdl);
    return slot;
}

// The pointer belongs to the game: hidden, held in the window, moving by relative counts.
void holdPointer(Window& window) {
    pointerLetGo = false;
    SDL_ShowCursor(SDL_DISABLE);
    SDL_SetWindowGrab(window.sdl, SDL_TRUE);
    SDL_SetRelativeMouseMode(SDL_TRUE);
}

// The pointer is the desktop's again; the game's cursor stays where it was.
void letPointerGo(Window& window) {
    pointerLetGo = true;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_SetWindowGrab(window.sdl, SDL_FALSE);
    SDL_ShowCursor(SDL_ENABLE);
}

// A window shaped like width x height that fits the desktop's usable area.
void fitToDesktop(int& width, int& height) {
    SDL_Rect area;
    if (SDL_GetDisplayUsableBounds(0, &area) != 0 || area.w <= 0 || area.h <= 0 ||
        (width <= area.w && height <= area.h)) {
        return;
    }
    const double scale =
        std::min(static_cast<double>(area.w) / width, static_cast<double>(area.h) / height);
    width = std::max(1, static_cast<int>(width * scale));
    height = std::max(1, static_cast<int>(height * scale));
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

bool windowManagerRunning(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) {
        return false;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &remaining, &data);
    const bool found = status == Success && type == XA_WINDOW && count == 1;
    if (data) {
        XFree(data);
    }
    return found;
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
// window, in the hints it reads when the window is mapped. SDL allows everything there.
void allowOnlyCaptionAndClose(SDL_Window* sdl) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        return;
    }
    Display* display = info.info.x11.display;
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
    XChangeProperty(display, info.info.x11.window, hintsAtom, hintsAtom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
    XFlush(display);
}

// What shows a dialog's picture, which is made in memory. Where the driver has a plain framebuffer
// the picture goes straight into it, with no graphics driver to load before the dialog shows;
// elsewhere (Wayland has none) it goes through the renderer the driver offers. Null, with the
// reason, when the window has neither.
SDL_Renderer* createDialogRenderer(SDL_Window* sdl) {
    // As Wayland answers a window that cannot be drawn into from memory, and a driver without GL.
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

bool realDisplayAvailable() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) {
        return false;
    }
    const bool showsNothing =
        SDL_strcasecmp(driver, "offscreen") == 0 || SDL_strcasecmp(driver, "dummy") == 0;
    return !showsNothing || driverAskedFor(driver);
}

bool startWindowing() {
    // The end of a run stops the video (endPlatform, or a tool's own SDL_Quit); a later run starts
    // it anew.
    if (!videoStarted || !SDL_WasInit(SDL_INIT_VIDEO)) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
            return false;
        }
        videoStarted = true;
        watchDisplay();
        startGamepads(); // without controllers the game is played as ever
    }
    return true;
}

bool usableDisplayArea(int& left, int& top, int& right, int& bottom) {
    SDL_Rect area;
    if (!videoStarted || SDL_GetDisplayUsableBounds(0, &area) != 0) {
        return false;
    }
    left = area.x;
    top = area.y;
    right = area.x + area.w;
    bottom = area.y + area.h;
    return true;
}

WindowHandle createDialogWindow(const char* title, int x, int y, int width, int height) {
    if (!videoStarted) {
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
    holdWindow(slot, sdl);
    slot->renderer = renderer;
    allowOnlyCaptionAndClose(sdl);
    SDL_ShowWindow(sdl);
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
    if (!videoStarted || faultTriggered(FAULT_WINDOW_CREATE)) {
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
    int position = SDL_WINDOWPOS_UNDEFINED;
    if (windowed) {
        fitToDesktop(width, height);
        position = SDL_WINDOWPOS_CENTERED;
    }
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
    holdWindow(slot, sdl);
    slot->windowed = windowed;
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
        pointerLetGo = false;
    }
    *window = {};
    if (std::none_of(std::begin(windows), std::end(windows),
                     [](const Window& open) { return open.sdl != nullptr; })) {
        focusLost = false;
    }
}

void showWindow(WindowHandle window) {
    if (!window || !window->sdl) {
        return;
    }
    SDL_ShowCursor(SDL_DISABLE);
    SDL_DisableScreenSaver();
    SDL_ShowWindow(window->sdl);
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
        fitToDesktop(width, height);
        SDL_SetWindowSize(sdl, width, height);
        SDL_SetWindowPosition(sdl, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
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
    return !pointerLetGo;
}

bool changeDisplayMode(int width, int height, int bitsPerPixel) {
    if (!videoStarted || width <= 0 || height <= 0) {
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

bool windowFocusLost() {
    for (Window& window : windows) {
        if (window.sdl && window.focusCheckDue &&
            SDL_GetTicks64() - window.switchedAt >= SWITCH_SETTLE_MS) {
            window.focusCheckDue = false;
            if (!window.windowed && !window.hasFocus) {
                focusLost = true;
            }
        }
    }
    return focusLost;
}

WindowHandle windowOfId(uint32_t sdlWindowId) {
    for (Window& window : windows) {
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
    } else if (window->windowed) {
        letPointerGo(*window);
    } else if (window->hadFocus) {
        if (window->switchedAt != 0 && SDL_GetTicks64() - window->switchedAt < SWITCH_SETTLE_MS) {
            window->focusCheckDue = true;
        } else {
            focusLost = true;
        }
    }
}

bool pointerIsTheDesktops(WindowHandle window) {
    return pointerLetGo && window && window->shown;
}

void takePointerBack(WindowHandle window) {
    if (!window || !window->sdl) {
        return;
    }
    SDL_SetWindowInputFocus(window->sdl);
    holdPointer(*window);
}

void setDisplayLostHandler(DisplayLostHandler handler) {
    displayLostHandler = handler;
}

void endPlatform() {
    closeGamepads();
    forgetDesktopScale();
    for (Retired& window : retired) {
        if (window.sdl) {
            SDL_DestroyRenderer(window.renderer);
            SDL_DestroyWindow(window.sdl);
            window = {};
        }
    }
    videoStarted = false;
    SDL_Quit();
}

} // namespace platform
