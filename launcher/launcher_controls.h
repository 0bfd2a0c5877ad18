#pragma once
// The launcher's controls and texts where they stand in its client area, and the rules that tie
// them to the settings: which radio each setting selects and what a click on a radio sets.

#include <cstdint>

#include "settings/settings.h"

enum LauncherControlId : int32_t {
    CONTROL_NONE = 0,
    CONTROL_SIZE_GROUP = 1001,
    CONTROL_SIZE_640 = 1002,
    CONTROL_SIZE_800 = 1003,
    CONTROL_SIZE_1024 = 1004,
    CONTROL_COLORS_GROUP = 2001,
    CONTROL_COLORS_16 = 2002,
    CONTROL_COLORS_24 = 2003,
    CONTROL_COLORS_32 = 2004,
    CONTROL_FILTERING_GROUP = 3001,
    CONTROL_FILTERING_NONE = 3002,
    CONTROL_FILTERING_POINT = 3003,
    CONTROL_FILTERING_LINEAR = 3004,
    CONTROL_INFORMATION_GROUP = 4001,
    CONTROL_GAME_GROUP = 5001,
    CONTROL_START = 5002,
    CONTROL_QUIT = 5003,
};

enum LauncherControlKind : int32_t {
    CONTROL_GROUP_BOX,
    CONTROL_RADIO, // a small square that stays pressed while selected
    CONTROL_PUSH_BUTTON,
};

struct LauncherControl {
    int32_t id;
    const char* text;
    LauncherControlKind kind;
    int32_t x, y, width, height; // client pixels
};

constexpr int LAUNCHER_CONTROL_COUNT = 16;
extern const LauncherControl launcherControls[LAUNCHER_CONTROL_COUNT];

// A text painted on the window, with the top-left corner of its line at (x, y); a centred one
// has the middle of its line on the information panel's middle instead, whatever x says.
struct LauncherText {
    const char* text;
    int32_t x, y;
    bool centred = false;
};
constexpr int LAUNCHER_TEXT_COUNT = 20;
extern const LauncherText launcherTexts[LAUNCHER_TEXT_COUNT];

// The middle of the information panel, on which the credits stand.
constexpr int LAUNCHER_PANEL_MIDDLE_X = 3 + 368 / 2;
// Where a text's line starts, for a line of this width, both in the pixels of a picture drawn at
// this scale.
int32_t launcherTextX(const LauncherText& text, int lineWidth, int scale = 1);

// The three radio groups: sizes, colour depths, filters.
constexpr int RADIO_GROUP_COUNT = 3;

// The control of this id; null for none.
const LauncherControl* launcherControl(int32_t id);
// The group (0..2) of a radio; -1 for any other id.
int radioGroupOf(int32_t id);

// The control that takes a click at a client point: a radio or a push button. A radio takes the
// line of its words as well, from where they start to its own right edge, as any dialog's radio
// takes a click on its label; the lines of a group meet, one line high each. Group boxes let
// clicks through to what lies inside them. CONTROL_NONE where there is none.
constexpr int LAUNCHER_LABEL_LINE = 15; // the labels stand 15 pixels apart
int32_t launcherControlAt(int x, int y);

// The radio of a group that the settings select; CONTROL_NONE when the setting holds none of the
// group's values.
int32_t selectedRadio(const Settings& settings, int group);

// Sets what a radio stands for; false, with nothing changed, for an id that is no radio.
bool applyRadio(Settings& settings, int32_t id);

// The keyboard's focus: Tab runs through the radios and the two buttons in the table's order,
// Shift+Tab back, each around at the ends; from no focus, Tab takes the first and Shift+Tab the
// last.
int32_t nextFocus(int32_t focused, bool backwards);
// The arrow keys move within the focused control's group (a radio group, or the two buttons),
// around at the ends; with no focus nothing moves.
int32_t focusWithinGroup(int32_t focused, bool backwards);
