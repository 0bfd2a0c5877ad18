#include "devices/window_devices.h"

#include "errors/error_log.h"
#include "platform/gl/driver_warm_up.h"
#include "platform/os/display_scale.h"
#include "platform/os/failure_reason.h"

platform::Device* device = nullptr;

namespace {

// The game window and what it holds.
struct WindowDevices {
    platform::WindowHandle mainWindow = nullptr;
    platform::GraphicsContext* graphics = nullptr;
    // The keys and the mouse as the game window's events left them since the frame last read
    // them.
    platform::PendingInput liveInput;
    bool switchedAway = false; // since the frame last read the input
};
WindowDevices held;

// The game's size as a window at the desktop's scale, in the desktop's units: 1024 x 768 on a
// desktop of scale 2 is a window of 2048 x 1536 pixels (the window is fitted to the desktop's
// usable area as it is made).
void windowSizeAtScale(const DisplayProfile& displayProfile, int& width, int& height) {
    const platform::DisplayScale desktop = platform::desktopScale();
    width = platform::desktopLength(displayProfile.screenWidth * desktop.scale, desktop);
    height = platform::desktopLength(displayProfile.screenHeight * desktop.scale, desktop);
}

} // namespace

bool createMainWindow(const DisplayProfile& displayProfile, const Settings& settings) {
    platform::clearFailureReason(); // what failed before this step is not its reason
    if (!platform::startWindowing()) {
        logError("HWND - RegisterClassEx failed");
        return false;
    }
    // The window's GL surface and the driver's loading ahead never start the driver at once.
    platform::finishDriverWarmUp();
    int width = 0;
    int height = 0;
    windowSizeAtScale(displayProfile, width, height);
    held.mainWindow = platform::createWindow("Lumenspire", width, height, settings.windowed != 0);
    if (!held.mainWindow) {
        logError("HWND - CreateWindowEx failed");
        return false;
    }
    // Any of the game's sizes fits any display, scaled down as well as up; a stored size the game
    // does not know leaves no size at all.
    if (!displayProfileSelected(displayProfile)) {
        platform::setFailureReason("the stored screen size (number %d) is none of the game's "
                                   "sizes; choose one in the launcher",
                                   settings.resolutionIndex);
        logError("HWND - ChangeDisplaySettings failed");
        return false;
    }
    if (!platform::changeDisplayMode(displayProfile.screenWidth, displayProfile.screenHeight,
                                     settings.colorDepth)) {
        logError("HWND - ChangeDisplaySettings failed");
        return false;
    }
    if (!platform::showWindow(held.mainWindow)) {
        logError("HWND - CreateWindowEx failed");
        return false;
    }
    held.liveInput = {}; // the game's input starts from nothing: the launcher's keys stay its own
    held.switchedAway = false;
    return true;
}

void destroyMainWindow() {
    if (held.mainWindow) {
        // No mode to restore: the display was never switched (see platform::changeDisplayMode).
        platform::destroyWindow(held.mainWindow);
        held.mainWindow = nullptr;
    }
}

void setMainWindowWindowed(bool windowed, const DisplayProfile& displayProfile) {
    int width = 0;
    int height = 0;
    windowSizeAtScale(displayProfile, width, height);
    platform::setWindowed(held.mainWindow, windowed, width, height);
}

platform::WindowHandle gameWindow() {
    return held.mainWindow;
}

bool createDevices(const DisplayProfile& displayProfile, int32_t colorDepth) {
    platform::clearFailureReason(); // what failed before this step is not its reason
    held.graphics = platform::openGraphics(held.mainWindow);
    if (!held.graphics) {
        logError("DX - wrong DirectX library version ( < 8.1)");
        return false;
    }
    device = platform::createDevice(held.graphics, displayProfile.screenWidth,
                                    displayProfile.screenHeight, colorDepth);
    if (!device) {
        logError("DX - no access to main dx driver");
        return false;
    }
    return true;
}

void releaseDevices() {
    if (device) {
        platform::releaseDevice(device);
        device = nullptr;
    }
    if (held.graphics) {
        platform::closeGraphics(held.graphics);
        held.graphics = nullptr;
    }
}

bool takeGameEvents() {
    bool close = false;
    platform::Event event;
    while (platform::nextEvent(event)) {
        platform::takeInputEvent(held.liveInput, event);
        close = close || event.kind == platform::EVENT_CLOSE;
    }
    held.switchedAway = platform::takeFocusLoss() || held.switchedAway;
    return close;
}

void readInput(InputState& input) {
    platform::readInput(held.liveInput, input.keys, input.mouse);
    input.focusLost = held.switchedAway;
    held.switchedAway = false;
}

ShellKeyPresses takeShellKeys(InputState& input, ShellKeys& keys) {
    ShellKeyPresses presses;
    const bool enterDown = keyDown(input, KEY_RETURN) || keyDown(input, KEY_NUMPAD_ENTER);
    const bool altDown = keyDown(input, KEY_LALT) || keyDown(input, KEY_RALT);
    if (enterDown && !keys.enterWasDown && altDown) {
        presses.switchWindow = true;
        keys.enterHidden = true;
    }
    keys.enterWasDown = enterDown;
    if (!enterDown) {
        keys.enterHidden = false;
    }
    if (keys.enterHidden) {
        input.keys[KEY_RETURN] = 0;
        input.keys[KEY_NUMPAD_ENTER] = 0;
    }
    const bool muteDown = keyDown(input, KEY_M);
    presses.switchSound = muteDown && !keys.muteWasDown;
    keys.muteWasDown = muteDown;
    return presses;
}

bool takeMarksKey(const InputState& input, ShellKeys& keys) {
    const bool down = keyDown(input, KEY_C);
    const bool pressed = down && !keys.marksWasDown;
    keys.marksWasDown = down;
    return pressed;
}

void moveCursor(InputState& input, float frameFactor, float cursorSpeed,
                const DisplayProfile& displayProfile) {
    const int32_t width = displayProfile.screenWidth;
    const int32_t height = displayProfile.screenHeight;
    input.cursorX += cursorSpeed * frameFactor * static_cast<float>(input.mouse.dx);
    input.cursorY += cursorSpeed * frameFactor * static_cast<float>(input.mouse.dy);
    if (input.cursorX < 0) {
        input.cursorX = 0;
    }
    if (input.cursorX > static_cast<float>(width - 7)) {
        input.cursorX = static_cast<float>(width - 7);
    }
    if (input.cursorY < 0) {
        input.cursorY = 0;
    }
    if (input.cursorY > static_cast<float>(height - 7)) {
        input.cursorY = static_cast<float>(height - 7);
    }
    input.cursorPos = {input.cursorX, input.cursorY};
    input.cursorFracX = input.cursorX / static_cast<float>(width);
    input.cursorFracY = input.cursorY / static_cast<float>(height);
}

void placeCursor(InputState& input, float fracX, float fracY,
                 const DisplayProfile& displayProfile) {
    input.cursorX = fracX * static_cast<float>(displayProfile.screenWidth);
    input.cursorY = fracY * static_cast<float>(displayProfile.screenHeight);
    moveCursor(input, 0.0f, 0.0f, displayProfile); // no counts at no time: only the clamp
}

// Every form of the position is reset here, because moveCursor derives cursorPos and the fractions
// only when it runs; until then a reader would still see the old place.
void homeCursor(InputState& input) {
    input.cursorX = 0.0f;
    input.cursorY = 0.0f;
    input.cursorPos = {0.0f, 0.0f};
    input.cursorFracX = 0.0f;
    input.cursorFracY = 0.0f;
}
