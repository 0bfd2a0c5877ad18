/*
 * Keeps up to four controllers open and merges them into one pad for the game. Events arrive
 * through takeGamepadEvent, which updates the pad's slot and returns a button when one was pressed
 * or the left stick stepped; readGamepads hands out the combined state, with presses latched since
 * the last read. Both work on the shared gamepads record, and startGamepads has to succeed before
 * SDL reports controllers.
 */
#include "platform/os/gamepad.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

constexpr int MAX_PADS = 4;
// Past half way the stick steps like the d-pad; back under a third it is free to step again.
constexpr int STICK_STEP = 16384;
// The gap between the two limits keeps a stick that trembles around half way from stepping again
// and again.
constexpr int STICK_FREE = 10923;

struct OpenPad {
    // Null marks a free slot; an open handle is owned by the slot and released by closePad.
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    uint8_t held[PAD_BUTTON_COUNT] = {};
    int16_t stickX = 0;
    int16_t stickY = 0;
    PadButton stickStep = PAD_NONE; // the direction the stick last stepped, until it comes back
};

// The pads of the run and the presses not yet taken.
struct Pads {
    OpenPad pads[MAX_PADS];
    // Holds a press until the next readGamepads, so a button pressed and let go between two reads
    // is still seen.
    uint8_t pressed[PAD_BUTTON_COUNT] = {};
    // Set when a pad closes or the state is cleared, and reported by a single readGamepads.
    bool interrupted = false;
    bool started = false;
    bool fullTold = false;
};
Pads gamepads;

OpenPad* padOfId(SDL_JoystickID id) {
    for (OpenPad& pad : gamepads.pads) {
        // The handle is tested too, because free slots all carry the id -1.
        if (pad.controller && pad.id == id) {
            return &pad;
        }
    }
    return nullptr;
}

PadButton padButtonOf(uint8_t sdlButton) {
    switch (sdlButton) {
    case SDL_CONTROLLER_BUTTON_A:
        return PAD_A;
    case SDL_CONTROLLER_BUTTON_B:
        return PAD_B;
    case SDL_CONTROLLER_BUTTON_BACK:
        return PAD_BACK;
    case SDL_CONTROLLER_BUTTON_START:
        return PAD_START;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return PAD_LEFT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return PAD_RIGHT_SHOULDER;
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return PAD_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return PAD_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return PAD_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return PAD_RIGHT;
    default:
        return PAD_NONE;
    }
}

// Takes a device index, which is what SDL's "added" events carry; the other controller events
// carry an instance id.
void openPad(int deviceIndex) {
    if (padOfId(SDL_JoystickGetDeviceInstanceID(deviceIndex))) {
        return; // reported again (at start every pad present is)
    }
    for (OpenPad& pad : gamepads.pads) {
        if (pad.controller) {
            continue;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
        if (!controller) {
            std::fprintf(stderr, "lumenspire: a game controller could not be opened: %s\n",
                         SDL_GetError());
            return;
        }
        pad = {};
        pad.controller = controller;
        // The instance id is stored because it stays with the pad, while device indices shift as
        // devices come and go.
        pad.id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        return;
    }
    if (!gamepads.fullTold) {
        std::fprintf(stderr,
                     "lumenspire: only %d game controllers are read; one more is left "
                     "alone\n",
                     MAX_PADS);
        gamepads.fullTold = true;
    }
}

// A joystick that SDL knows no controller layout for is not read: which button is A, which axis
// the stick, nobody can say. The player is told once for each that arrives.
void tellNotAController(int deviceIndex) {
    if (SDL_IsGameController(deviceIndex)) {
        return;
    }
    const char* name = SDL_JoystickNameForIndex(deviceIndex);
    std::fprintf(stderr,
                 "lumenspire: the joystick '%s' is not read: SDL has no game controller layout "
                 "for it (SDL_GAMECONTROLLERCONFIG can give one)\n",
                 name ? name : "without a name");
}

void closePad(OpenPad& pad) {
    SDL_GameControllerClose(pad.controller);
    pad = {};
    gamepads.interrupted = true;
}

// The direction the stick points in when it is pushed past the step, the larger axis winning.
PadButton stickDirection(int x, int y, PadButton current) {
    // Worked out in int: the negative of -32768 does not fit the axis's own 16 bits.
    const int ax = x < 0 ? -x : x;
    const int ay = y < 0 ? -y : y;
    if (ax < STICK_FREE && ay < STICK_FREE) {
        return PAD_NONE;
    }
    if (ax < STICK_STEP && ay < STICK_STEP) {
        // After a step right at 17000, a stick eased to 12000 still counts as right, so pushing it
        // to 17000 again makes no second step. Both axes must fall below 10923 first.
        return current; // between the two: as it was
    }
    // A tie goes to the horizontal axis; SDL's y grows downwards.
    if (ax >= ay) {
        return x < 0 ? PAD_LEFT : PAD_RIGHT;
    }
    return y < 0 ? PAD_UP : PAD_DOWN;
}

// An event brings one axis, so the value is stored and the direction judged from both. The right
// stick and the triggers are ignored.
PadButton takeStick(OpenPad& pad, uint8_t axis, int16_t value) {
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) {
        pad.stickX = value;
    } else if (axis == SDL_CONTROLLER_AXIS_LEFTY) {
        pad.stickY = value;
    } else {
        return PAD_NONE;
    }
    const PadButton direction = stickDirection(pad.stickX, pad.stickY, pad.stickStep);
    // Swinging straight from right to up is a step as well, without passing through the middle.
    const bool stepped = direction != pad.stickStep && direction != PAD_NONE;
    pad.stickStep = direction;
    return stepped ? direction : PAD_NONE;
}

int16_t clampedSum(int a, int b) {
    const int sum = a + b;
    // Two sticks at 30000 and 10000 give 32767 instead of wrapping round to a negative value.
    return static_cast<int16_t>(sum < -32768 ? -32768 : (sum > 32767 ? 32767 : sum));
}

} // namespace

bool startGamepads() {
    if (gamepads.started && !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        // Someone else's SDL_Quit closed every pad already.
        for (OpenPad& pad : gamepads.pads) {
            // The slots are just emptied: the handles died with SDL, and closing them again would
            // touch freed memory.
            pad = {};
        }
        gamepads.started = false;
    }
    if (!gamepads.started) {
        // On failure started stays false, so a later call tries again.
        gamepads.started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    }
    return gamepads.started;
}

void closeGamepads() {
    for (OpenPad& pad : gamepads.pads) {
        if (pad.controller) {
            closePad(pad);
        }
    }
    std::memset(gamepads.pressed, 0, sizeof gamepads.pressed);
    // Reset after the loop, since closePad has just set it; pads are closed before their subsystem
    // quits.
    gamepads.interrupted = false;
    gamepads.fullTold = false;
    if (gamepads.started) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        gamepads.started = false;
    }
}

PadButton takeGamepadEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_JOYDEVICEADDED:
        tellNotAController(event.jdevice.which);
        return PAD_NONE;
    case SDL_CONTROLLERDEVICEADDED:
        openPad(event.cdevice.which);
        return PAD_NONE;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (OpenPad* pad = padOfId(event.cdevice.which)) {
            closePad(*pad);
        }
        return PAD_NONE;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        OpenPad* pad = padOfId(event.cbutton.which);
        const PadButton button = padButtonOf(event.cbutton.button);
        if (!pad || button == PAD_NONE) {
            return PAD_NONE;
        }
        const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
        pad->held[button] = down ? 0x80 : 0x00;
        // A release ORs in zero and so leaves an earlier press latched.
        gamepads.pressed[button] |= pad->held[button];
        return down ? button : PAD_NONE;
    }
    case SDL_CONTROLLERAXISMOTION: {
        OpenPad* pad = padOfId(event.caxis.which);
        return pad ? takeStick(*pad, event.caxis.axis, event.caxis.value) : PAD_NONE;
    }
    default:
        return PAD_NONE;
    }
}

void readGamepads(PadState& state) {
    state = {};
    for (int button = 0; button < PAD_BUTTON_COUNT; ++button) {
        // The latch is emptied as it is read, so a short press shows up in one read; a button
        // still down comes from held below.
        state.buttons[button] = gamepads.pressed[button];
        gamepads.pressed[button] = 0;
    }
    for (const OpenPad& pad : gamepads.pads) {
        if (!pad.controller) {
            continue;
        }
        for (int button = 0; button < PAD_BUTTON_COUNT; ++button) {
            // A button counts as down when any open pad holds it; the sticks are added, so
            // opposite pushes cancel out.
            state.buttons[button] |= pad.held[button];
        }
        state.stickX = clampedSum(state.stickX, pad.stickX);
        state.stickY = clampedSum(state.stickY, pad.stickY);
    }
    state.interrupted = gamepads.interrupted;
    gamepads.interrupted = false;
}

// Pads stay open but read as untouched until their next event. A button still held down shows
// nothing until it is pressed anew, while a stick still pushed over can step again on its next
// motion.
void clearGamepadState() {
    for (OpenPad& pad : gamepads.pads) {
        if (pad.controller) {
            std::memset(pad.held, 0, sizeof pad.held);
            pad.stickX = pad.stickY = 0;
            pad.stickStep = PAD_NONE;
        }
    }
    std::memset(gamepads.pressed, 0, sizeof gamepads.pressed);
    gamepads.interrupted = true;
}

int openGamepadCount() {
    int count = 0;
    for (const OpenPad& pad : gamepads.pads) {
        count += pad.controller ? 1 : 0;
    }
    return count;
}

} // namespace platform
