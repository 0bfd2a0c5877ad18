#include "launcher/launcher.h"

#include <cstdlib>

#include "errors/exit_status.h"
#include "frame/game_state.h"
#include "launcher/launcher_controls.h"
#include "launcher/launcher_paint.h"
#include "platform/os/dialog_canvas.h"
#include "platform/os/failure_reason.h"
#include "platform/os/gamepad.h"
#include "platform/os/input.h"
#include "platform/os/message_box.h"
#include "platform/os/picture.h"
#include "platform/os/resources.h"
#include "settings/settings.h"

namespace {

platform::WindowHandle dialogWindow = nullptr;

constexpr char launcherTitle[] = "Lumenspire v.1.0 (demo)";
constexpr int ICON_PICTURE = 103;
constexpr int BANNER_PICTURE = 114;
constexpr int FONT_POINTS = 9;

// Classic key codes of the keys the dialog answers.
constexpr uint8_t KEY_ESCAPE = 0x01;
constexpr uint8_t KEY_TAB = 0x0F;
constexpr uint8_t KEY_RETURN = 0x1C;
constexpr uint8_t KEY_SPACE = 0x39;
constexpr uint8_t KEY_NUMPAD_ENTER = 0x9C;
constexpr uint8_t KEY_UP = 0xC8;
constexpr uint8_t KEY_LEFT = 0xCB;
constexpr uint8_t KEY_RIGHT = 0xCD;
constexpr uint8_t KEY_DOWN = 0xD0;

Settings* edited = nullptr; // the settings the open dialog changes
// STATE_LAUNCHER while the dialog is open, then STATE_MENU for "start" or STATE_QUIT.
int32_t answer = STATE_LAUNCHER;
platform::DialogFont* font = nullptr;
platform::Picture banner;
platform::Canvas canvas;
LauncherLook look;
int32_t buttonDownOn = CONTROL_NONE; // the control the left button went down on

[[noreturn]] void windowCannotOpen() {
    platform::showMessageBox("Error", "Config", platform::failureReason());
    // Nothing of the game has been built that the system does not take back.
    std::_Exit(EXIT_STATUS_FATAL);
}

bool decodeResource(int id, platform::Picture& picture) {
    platform::ResourceData data = platform::findResource(platform::RESOURCE_PICTURE, id);
    return platform::decodePicture(data.bytes, data.size, picture);
}

int32_t controlAtPoint(intptr_t lParam) {
    const int x = static_cast<int16_t>(lParam & 0xFFFF);
    const int y = static_cast<int16_t>((lParam >> 16) & 0xFFFF);
    return launcherControlAt(x, y);
}

void showHeld(int32_t id) {
    if (look.held != id) {
        look.held = id;
        paintLauncher();
    }
}

// A control clicked, by the pointer or by the keyboard: a radio selects itself before it reports.
void clickControl(platform::WindowHandle window, int32_t clicked) {
    const int group = radioGroupOf(clicked);
    if (group >= 0) {
        look.checked[group] = clicked;
    }
    look.held = CONTROL_NONE;
    paintLauncher();
    if (clicked != CONTROL_NONE) {
        launcherWindowProc(window, platform::MESSAGE_COMMAND, static_cast<uintptr_t>(clicked), 0);
    }
}

void moveFocus(int32_t id) {
    if (look.focused != id) {
        look.focused = id;
        paintLauncher();
    }
}

// The keys of any dialog: Tab and Shift+Tab move the focus, the arrows move it within a group,
// Space presses what has it; Enter presses the focused button or else "start", Escape "quit".
intptr_t controlsTakeKey(platform::WindowHandle window, uintptr_t wParam, intptr_t lParam) {
    const uint8_t key = platform::keyCodeOfScancode(static_cast<int>(wParam));
    const bool shift = (lParam & platform::KEY_MODIFIER_SHIFT) != 0;
    const LauncherControl* focused = launcherControl(look.focused);
    const bool onButton = focused && focused->kind == CONTROL_PUSH_BUTTON;
    switch (key) {
    case KEY_RETURN:
    case KEY_NUMPAD_ENTER:
        clickControl(window, onButton ? look.focused : CONTROL_START);
        return 0;
    case KEY_ESCAPE:
        clickControl(window, CONTROL_QUIT);
        return 0;
    case KEY_TAB:
        moveFocus(nextFocus(look.focused, shift));
        return 0;
    case KEY_UP:
    case KEY_LEFT:
    case KEY_DOWN:
    case KEY_RIGHT:
        moveFocus(focusWithinGroup(look.focused, key == KEY_UP || key == KEY_LEFT));
        return 0;
    case KEY_SPACE:
        if (focused) {
            clickControl(window, look.focused);
        }
        return 0;
    default:
        return platform::defaultWindowProc(window, platform::MESSAGE_KEYDOWN, wParam, lParam);
    }
}

// A pad steps the same focus through the controls in Tab's order (up and left back, down and
// right on, the stick as the d-pad), and A presses what has it, as Space does.
intptr_t controlsTakePad(platform::WindowHandle window, uintptr_t button) {
    switch (button) {
    case platform::PAD_UP:
    case platform::PAD_LEFT:
    case platform::PAD_DOWN:
    case platform::PAD_RIGHT:
        moveFocus(
            nextFocus(look.focused, button == platform::PAD_UP || button == platform::PAD_LEFT));
        break;
    case platform::PAD_A:
        if (look.focused != CONTROL_NONE) {
            clickControl(window, look.focused);
        }
        break;
    default:
        break;
    }
    return 0;
}

// The buttons' own behaviour: pressed in while the left button is held over the one it went
// down on, and clicked when it is let go there.
intptr_t controlsTakeMouse(platform::WindowHandle window, uint32_t message, intptr_t lParam) {
    const int32_t under = controlAtPoint(lParam);
    switch (message) {
    case platform::MESSAGE_LBUTTONDOWN:
        buttonDownOn = under;
        showHeld(under);
        break;
    case platform::MESSAGE_MOUSEMOVE:
        if (buttonDownOn != CONTROL_NONE) {
            showHeld(under == buttonDownOn ? under : CONTROL_NONE);
        }
        break;
    case platform::MESSAGE_LBUTTONUP: {
        const int32_t clicked = under == buttonDownOn ? under : CONTROL_NONE;
        buttonDownOn = CONTROL_NONE;
        clickControl(window, clicked);
        break;
    }
    default:
        break;
    }
    return 0;
}

} // namespace

platform::WindowHandle launcherWindow() {
    return dialogWindow;
}

void paintLauncher() {
    paintLauncherCanvas(canvas, font, banner, look);
}

intptr_t launcherWindowProc(platform::WindowHandle window, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
    switch (message) {
    case platform::MESSAGE_PAINT:
        paintLauncher();
        return platform::defaultWindowProc(window, message, wParam, lParam);
    case platform::MESSAGE_COMMAND: {
        const int32_t id = static_cast<int32_t>(wParam & 0xFFFF);
        if (id == CONTROL_START) {
            answer = STATE_MENU;
            return 0;
        }
        if (id == CONTROL_QUIT) {
            answer = STATE_QUIT;
            return 0;
        }
        if (edited) {
            applyRadio(*edited, id);
        }
        return platform::defaultWindowProc(window, message, wParam, lParam);
    }
    case platform::MESSAGE_SYSCOMMAND:
        if (wParam == platform::SYSCOMMAND_CLOSE) {
            answer = STATE_QUIT;
            platform::postQuitMessage(0);
            return 0;
        }
        return platform::defaultWindowProc(window, message, wParam, lParam);
    case platform::MESSAGE_LBUTTONDOWN:
    case platform::MESSAGE_LBUTTONUP:
    case platform::MESSAGE_MOUSEMOVE:
        return controlsTakeMouse(window, message, lParam);
    case platform::MESSAGE_KEYDOWN:
        return controlsTakeKey(window, wParam, lParam);
    case platform::MESSAGE_PAD_BUTTON:
        return controlsTakePad(window, wParam);
    default:
        return platform::defaultWindowProc(window, message, wParam, lParam);
    }
}

void launcherDialog(Settings& settings, LauncherHook shown, void* context) {
    edited = &settings;
    if (!platform::registerDialogClass(launcherWindowProc)) {
        windowCannotOpen();
    }
    int left = 0;
    int top = 0;
    int right = 380;
    int bottom = 430;
    platform::usableDisplayArea(left, top, right, bottom);
    dialogWindow = platform::createDialogWindow(launcherTitle, right / 2 - 190, bottom / 2 - 215,
                                                LAUNCHER_CLIENT_WIDTH, LAUNCHER_CLIENT_HEIGHT);
    if (!dialogWindow) {
        windowCannotOpen();
    }
    platform::Picture icon;
    if (decodeResource(ICON_PICTURE, icon)) {
        platform::setWindowIcon(dialogWindow, icon);
    }
    font = platform::openDialogFont(FONT_POINTS);
    if (!font) {
        windowCannotOpen();
    }

    for (int group = 0; group < RADIO_GROUP_COUNT; ++group) {
        look.checked[group] = selectedRadio(settings, group);
    }
    look.held = CONTROL_NONE;
    look.focused = CONTROL_NONE; // shown once a key moves it
    buttonDownOn = CONTROL_NONE;
    decodeResource(BANNER_PICTURE, banner); // a banner that does not decode leaves its place grey
    paintLauncher();

    // The loop does not wait for messages; when none is pending it shows the picture and holds
    // to the display's refresh.
    platform::WindowMessage message{};
    do {
        if (message.message == platform::MESSAGE_QUIT) {
            break;
        }
        if (platform::peekMessage(message)) {
            platform::translateMessage(message);
            platform::dispatchMessage(message);
            continue;
        }
        platform::presentCanvas(dialogWindow, canvas);
        if (shown) {
            shown(context);
        }
        platform::holdToDisplayRefresh(dialogWindow);
    } while (answer == STATE_LAUNCHER);

    platform::closeDialogFont(font);
    font = nullptr;
    banner = {};
    canvas = {};
    edited = nullptr;
}

bool runLauncher(Settings& settings, LauncherHook shown, void* context) {
    answer = STATE_LAUNCHER;
    loadSettings(settings);
    launcherDialog(settings, shown, context);
    saveSettings(settings); // whatever the player chose
    if (dialogWindow) {
        platform::destroyWindow(dialogWindow);
        dialogWindow = nullptr;
    }
    // What the dialog's keys and buttons left down is not held in the game.
    platform::clearInputState();
    return answer != STATE_QUIT;
}
