#include "launcher/launcher.h"

#include <cstdlib>

#include "errors/exit_status.h"
#include "frame/game_state.h"
#include "launcher/launcher_controls.h"
#include "launcher/launcher_paint.h"
#include "platform/os/dialog_canvas.h"
#include "platform/os/display_scale.h"
#include "platform/os/events.h"
#include "platform/os/failure_reason.h"
#include "platform/os/gamepad.h"
#include "platform/os/message_box.h"
#include "platform/os/picture.h"
#include "platform/os/resources.h"
#include "settings/settings.h"

namespace {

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

// The settings window while it is open.
struct Launcher {
    platform::WindowHandle dialogWindow = nullptr;
    Settings* edited = nullptr; // the settings the open dialog changes
    // STATE_LAUNCHER while the dialog is open, then STATE_MENU for "start" or STATE_QUIT.
    int32_t answer = STATE_LAUNCHER;
    platform::DialogFont* font = nullptr;
    platform::Picture banner;
    platform::Canvas canvas;
    LauncherLook look;
    int32_t buttonDownOn = CONTROL_NONE; // the control the left button went down on
    int scale = 1;                       // screen pixels for each of the launcher's own
};
Launcher launcher;

[[noreturn]] void windowCannotOpen() {
    platform::showMessageBox("Error", "Config", platform::failureReason());
    // Nothing of the game has been built that the system does not take back.
    std::_Exit(EXIT_STATUS_FATAL);
}

// The control under the pointer: the window's pointer position in the launcher's own pixels.
int32_t controlUnder(const platform::Event& event) {
    int x = event.x;
    int y = event.y;
    platform::pointToCanvas(launcher.dialogWindow, launcher.canvas, x, y);
    const auto launcherPixel = [](int canvasPixel) {
        return canvasPixel >= 0 ? canvasPixel / launcher.scale
                                : -((-canvasPixel + launcher.scale - 1) / launcher.scale);
    };
    return launcherControlAt(launcherPixel(x), launcherPixel(y));
}

bool decodeResource(int id, platform::Picture& picture) {
    platform::ResourceData data = platform::findResource(platform::RESOURCE_PICTURE, id);
    return platform::decodePicture(data.bytes, data.size, picture);
}

void showHeld(int32_t id) {
    if (launcher.look.held != id) {
        launcher.look.held = id;
        paintLauncher();
    }
}

// What a control does when it is clicked: "start" and "quit" answer the dialog, a radio sets its
// setting.
void command(int32_t id) {
    if (id == CONTROL_START) {
        launcher.answer = STATE_MENU;
    } else if (id == CONTROL_QUIT) {
        launcher.answer = STATE_QUIT;
    } else if (launcher.edited) {
        applyRadio(*launcher.edited, id);
    }
}

// A control clicked, by the pointer or by the keyboard: a radio selects itself before it reports.
void clickControl(int32_t clicked) {
    const int group = radioGroupOf(clicked);
    if (group >= 0) {
        launcher.look.checked[group] = clicked;
    }
    launcher.look.held = CONTROL_NONE;
    paintLauncher();
    if (clicked != CONTROL_NONE) {
        command(clicked);
    }
}

void moveFocus(int32_t id) {
    if (launcher.look.focused != id) {
        launcher.look.focused = id;
        paintLauncher();
    }
}

// The keys of any dialog: Tab and Shift+Tab move the focus, the arrows move it within a group,
// Space presses what has it; Enter presses the focused button or else "start", Escape "quit".
void controlsTakeKey(uint8_t key, uint16_t modifiers) {
    const bool shift = (modifiers & platform::KEY_MODIFIER_SHIFT) != 0;
    const LauncherControl* focused = launcherControl(launcher.look.focused);
    const bool onButton = focused && focused->kind == CONTROL_PUSH_BUTTON;
    switch (key) {
    case KEY_RETURN:
    case KEY_NUMPAD_ENTER:
        clickControl(onButton ? launcher.look.focused : CONTROL_START);
        break;
    case KEY_ESCAPE:
        clickControl(CONTROL_QUIT);
        break;
    case KEY_TAB:
        moveFocus(nextFocus(launcher.look.focused, shift));
        break;
    case KEY_UP:
    case KEY_LEFT:
    case KEY_DOWN:
    case KEY_RIGHT:
        moveFocus(focusWithinGroup(launcher.look.focused, key == KEY_UP || key == KEY_LEFT));
        break;
    case KEY_SPACE:
        if (focused) {
            clickControl(launcher.look.focused);
        }
        break;
    default:
        break;
    }
}

// A pad steps the same focus through the controls in Tab's order (up and left back, down and
// right on, the stick as the d-pad), and A presses what has it, as Space does.
void controlsTakePad(platform::PadButton button) {
    switch (button) {
    case platform::PAD_UP:
    case platform::PAD_LEFT:
    case platform::PAD_DOWN:
    case platform::PAD_RIGHT:
        moveFocus(nextFocus(launcher.look.focused,
                            button == platform::PAD_UP || button == platform::PAD_LEFT));
        break;
    case platform::PAD_A:
        if (launcher.look.focused != CONTROL_NONE) {
            clickControl(launcher.look.focused);
        }
        break;
    default:
        break;
    }
}

// The buttons' own behaviour: pressed in while the left button is held over the one it went
// down on, and clicked when it is let go there.
void controlsTakePointer(const platform::Event& event) {
    const int32_t under = controlUnder(event);
    switch (event.kind) {
    case platform::EVENT_BUTTON_DOWN:
        launcher.buttonDownOn = under;
        showHeld(under);
        break;
    case platform::EVENT_POINTER_MOVED:
        if (launcher.buttonDownOn != CONTROL_NONE) {
            showHeld(under == launcher.buttonDownOn ? under : CONTROL_NONE);
        }
        break;
    case platform::EVENT_BUTTON_UP: {
        const int32_t clicked = under == launcher.buttonDownOn ? under : CONTROL_NONE;
        launcher.buttonDownOn = CONTROL_NONE;
        clickControl(clicked);
        break;
    }
    default:
        break;
    }
}

void takeLauncherEvent(const platform::Event& event) {
    switch (event.kind) {
    case platform::EVENT_CLOSE: // the close box, Alt+F4, or the desktop asking the program to end
        launcher.answer = STATE_QUIT;
        break;
    case platform::EVENT_BUTTON_DOWN:
    case platform::EVENT_BUTTON_UP:
        if (event.button == platform::MOUSE_LEFT) {
            controlsTakePointer(event);
        }
        break;
    case platform::EVENT_POINTER_MOVED:
        controlsTakePointer(event);
        break;
    case platform::EVENT_KEY_DOWN:
        controlsTakeKey(event.key, event.modifiers);
        break;
    case platform::EVENT_PAD_BUTTON:
        controlsTakePad(event.pad);
        break;
    default:
        break;
    }
}

} // namespace

platform::WindowHandle launcherWindow() {
    return launcher.dialogWindow;
}

void paintLauncher() {
    paintLauncherCanvas(launcher.canvas, launcher.font, launcher.banner, launcher.look,
                        launcher.scale);
}

void launcherDialog(Settings& settings, LauncherHook shown, void* context) {
    launcher.edited = &settings;
    if (!platform::startWindowing(false)) {
        windowCannotOpen();
    }
    int left = 0;
    int top = 0;
    int right = 380;
    int bottom = 430;
    platform::usableDisplayArea(left, top, right, bottom);
    // Drawn at the desktop's scale, as large as the desktop's own dialogs, where it fits.
    const platform::DisplayScale desktop = platform::desktopScale();
    launcher.scale = platform::scaleToFit(desktop, LAUNCHER_CLIENT_WIDTH, LAUNCHER_CLIENT_HEIGHT,
                                          right - left, bottom - top);
    launcher.dialogWindow = platform::createDialogWindow(
        launcherTitle, right / 2 - platform::desktopLength(190 * launcher.scale, desktop),
        bottom / 2 - platform::desktopLength(215 * launcher.scale, desktop),
        LAUNCHER_CLIENT_WIDTH * launcher.scale, LAUNCHER_CLIENT_HEIGHT * launcher.scale);
    if (!launcher.dialogWindow) {
        windowCannotOpen();
    }
    platform::Picture icon;
    if (decodeResource(ICON_PICTURE, icon)) {
        platform::setWindowIcon(launcher.dialogWindow, icon);
    }
    launcher.font = platform::openDialogFont(
        FONT_POINTS * launcher.scale); // drawn sharp at its size, not enlarged
    if (!launcher.font) {
        windowCannotOpen();
    }

    for (int group = 0; group < RADIO_GROUP_COUNT; ++group) {
        launcher.look.checked[group] = selectedRadio(settings, group);
    }
    launcher.look.held = CONTROL_NONE;
    launcher.look.focused = CONTROL_NONE; // shown once a key moves it
    launcher.buttonDownOn = CONTROL_NONE;
    decodeResource(BANNER_PICTURE,
                   launcher.banner); // a banner that does not decode leaves its place grey
    paintLauncher();

    // The loop does not wait for events; when none is pending it shows the picture and holds to
    // the display's refresh. Once the player has answered, what is still pending stays queued.
    platform::Event event;
    bool padsStarted = false; // once the first picture shows, which their start would delay
    while (launcher.answer == STATE_LAUNCHER) {
        if (platform::nextEvent(event)) {
            takeLauncherEvent(event);
            continue;
        }
        if (!platform::presentCanvas(launcher.dialogWindow, launcher.canvas)) {
            windowCannotOpen(); // a launcher nobody sees would wait for good
        }
        if (shown) {
            shown(context);
        }
        if (!padsStarted) {
            padsStarted = true;
            platform::startGamepads(); // the pads already plugged in arrive as events
        }
        platform::holdToDisplayRefresh(launcher.dialogWindow);
    }

    platform::closeDialogFont(launcher.font);
    launcher.font = nullptr;
    launcher.banner = {};
    launcher.canvas = {};
    launcher.edited = nullptr;
}

bool runLauncher(Settings& settings, LauncherHook shown, void* context) {
    launcher.answer = STATE_LAUNCHER;
    loadSettings(settings);
    launcherDialog(settings, shown, context);
    saveSettings(settings); // whatever the player chose
    if (launcher.dialogWindow) {
        platform::destroyWindow(launcher.dialogWindow);
        launcher.dialogWindow = nullptr;
    }
    return launcher.answer != STATE_QUIT;
}
