/*
 * Turns one pending SDL event at a time into the game's Event, doing the side work on the way:
 * focus changes go to the window code, pad events to the gamepad code, and a click may fetch the
 * pointer back. nextEvent clears the Event, then a handler chosen by type fills it. Whatever a
 * handler does not translate stays EVENT_NONE, yet still counts as an event taken.
 */
#include "platform/os/events.h"

#include <SDL.h>

#include "platform/os/input.h"
#include "platform/os/window.h"

namespace platform {

// takeKeyEvent copies SDL's modifier bits unchanged, so the game's constants must have the same
// values.
static_assert(KEY_MODIFIER_LSHIFT == int{KMOD_LSHIFT} && KEY_MODIFIER_RSHIFT == int{KMOD_RSHIFT} &&
              KEY_MODIFIER_LCTRL == int{KMOD_LCTRL} && KEY_MODIFIER_RCTRL == int{KMOD_RCTRL} &&
              KEY_MODIFIER_LALT == int{KMOD_LALT} && KEY_MODIFIER_RALT == int{KMOD_RALT});

namespace {

// The index of an SDL mouse button; false for one past the eight the game counts.
bool mouseButtonOf(uint8_t sdlButton, MouseButton& button) {
    // The named buttons need a table because SDL counts left, middle, right while MouseButton
    // counts left, right, middle.
    switch (sdlButton) {
    case SDL_BUTTON_LEFT:
        button = MOUSE_LEFT;
        return true;
    case SDL_BUTTON_RIGHT:
        button = MOUSE_RIGHT;
        return true;
    case SDL_BUTTON_MIDDLE:
        button = MOUSE_MIDDLE;
        return true;
    case SDL_BUTTON_X1:
        button = MOUSE_BACK;
        return true;
    case SDL_BUTTON_X2:
        button = MOUSE_FORWARD;
        return true;
    default:
        // SDL counts buttons from 1, the game from 0: 6 becomes index 5, 8 becomes 7, and 9 is
        // refused.
        if (sdlButton >= 6 && sdlButton <= MOUSE_BUTTON_COUNT) {
            button = static_cast<MouseButton>(sdlButton - 1);
            return true;
        }
        return false;
    }
}

void takeWindowEvent(const SDL_WindowEvent& sdl, Event& event) {
    const WindowHandle window = windowOfId(sdl.windowID);
    switch (sdl.event) {
    case SDL_WINDOWEVENT_CLOSE:
        event.kind = EVENT_CLOSE;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        noteFocus(window, true);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        noteFocus(window, false);
        // A release that happens while another window has the focus may not arrive here, so held
        // pad buttons are dropped now.
        clearGamepadState();
        event.kind = EVENT_FOCUS_LOST;
        break;
    default:
        break; // the size and the exposure: present reads the window's size as it draws
    }
}

void takeKeyEvent(const SDL_KeyboardEvent& sdl, Event& event) {
    event.key = keyCodeOfScancode(sdl.keysym.scancode);
    event.modifiers = sdl.keysym.mod;
    const bool down = sdl.type == SDL_KEYDOWN;
    // Alt+F4 is the desktop's way to close a window, in the game and in the launcher alike.
    if (down && sdl.keysym.scancode == SDL_SCANCODE_F4 && (sdl.keysym.mod & KMOD_ALT)) {
        event.kind = EVENT_CLOSE;
        return;
    }
    // F4's release still comes out as a plain key-up; just the press closes. SDL's repeats of a
    // held key are not filtered, so each gives another EVENT_KEY_DOWN.
    event.kind = down ? EVENT_KEY_DOWN : EVENT_KEY_UP;
}

void takeButtonEvent(const SDL_MouseButtonEvent& sdl, Event& event) {
    const WindowHandle window = windowOfId(sdl.windowID);
    const bool down = sdl.type == SDL_MOUSEBUTTONDOWN;
    // While the desktop has the pointer, releases are swallowed as well as presses, but a press
    // alone takes it back.
    if (pointerIsTheDesktops(window)) {
        if (down) {
            takePointerBack(window); // the click itself reaches nobody
        }
        return;
    }
    if (mouseButtonOf(sdl.button, event.button)) {
        event.kind = down ? EVENT_BUTTON_DOWN : EVENT_BUTTON_UP;
        event.x = sdl.x;
        event.y = sdl.y;
    }
}

} // namespace

bool nextEvent(Event& event) {
    SDL_Event sdl;
    if (!SDL_WasInit(SDL_INIT_EVENTS) || !SDL_PollEvent(&sdl)) {
        return false;
    }
    // Cleared once an event is in hand, so nothing of the previous one shows through; when the
    // queue is empty the caller's Event is left as it was.
    event = {};
    switch (sdl.type) {
    case SDL_QUIT:
        // The desktop asks the program to end (a terminate or interrupt signal): a close of the
        // window that is open.
        event.kind = EVENT_CLOSE;
        break;
    case SDL_WINDOWEVENT:
        takeWindowEvent(sdl.window, event);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        takeKeyEvent(sdl.key, event);
        break;
    case SDL_MOUSEMOTION:
        if (!pointerIsTheDesktops(windowOfId(sdl.motion.windowID))) {
            event.kind = EVENT_POINTER_MOVED;
            event.x = sdl.motion.x;
            event.y = sdl.motion.y;
            event.dx = sdl.motion.xrel;
            event.dy = sdl.motion.yrel;
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        takeButtonEvent(sdl.button, event);
        break;
    case SDL_MOUSEWHEEL:
        if (!pointerIsTheDesktops(windowOfId(sdl.wheel.windowID))) {
            event.kind = EVENT_WHEEL;
            event.wheel = sdl.wheel.y;
        }
        break;
    case SDL_SYSWMEVENT:
        takeWindowSystemMessage(sdl.syswm.msg);
        break;
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        event.pad = takeGamepadEvent(sdl);
        if (event.pad != PAD_NONE) {
            event.kind = EVENT_PAD_BUTTON; // a pad belongs to no window
        }
        break;
    default:
        break;
    }
    // True even for EVENT_NONE: false would end a caller's draining loop with events still queued.
    return true;
}

} // namespace platform
