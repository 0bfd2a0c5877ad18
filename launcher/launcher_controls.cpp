/*
 * Describes the launcher dialog as constant tables and answers questions about them: what lies
 * under a point, which radio matches the settings, where the focus goes next. The control id ties
 * the tables together: radioChoices turns it into a settings field, a value and the label that
 * widens the radio's click area. Nothing is remembered between calls; the caller passes in the
 * focus and the Settings, which applyRadio alone writes.
 */
#include "launcher/launcher_controls.h"

// The row order is also the order in which the focus moves, so moving a row changes what Tab
// reaches next.
const LauncherControl launcherControls[LAUNCHER_CONTROL_COUNT] = {
    {CONTROL_SIZE_GROUP, " size ", CONTROL_GROUP_BOX, 3, 295, 120, 68},
    {CONTROL_SIZE_640, "", CONTROL_RADIO, 100, 312, 12, 12},
    {CONTROL_SIZE_800, "", CONTROL_RADIO, 100, 327, 12, 12},
    {CONTROL_SIZE_1024, "", CONTROL_RADIO, 100, 342, 12, 12},
    {CONTROL_COLORS_GROUP, " colors ", CONTROL_GROUP_BOX, 127, 295, 120, 68},
    {CONTROL_COLORS_16, "", CONTROL_RADIO, 224, 312, 12, 12},
    {CONTROL_COLORS_24, "", CONTROL_RADIO, 224, 327, 12, 12},
    {CONTROL_COLORS_32, "", CONTROL_RADIO, 224, 342, 12, 12},
    {CONTROL_FILTERING_GROUP, " filtering ", CONTROL_GROUP_BOX, 251, 295, 120, 68},
    {CONTROL_FILTERING_NONE, "", CONTROL_RADIO, 348, 312, 12, 12},
    {CONTROL_FILTERING_POINT, "", CONTROL_RADIO, 348, 327, 12, 12},
    {CONTROL_FILTERING_LINEAR, "", CONTROL_RADIO, 348, 342, 12, 12},
    {CONTROL_INFORMATION_GROUP, " information ", CONTROL_GROUP_BOX, 3, 66, 368, 230},
    {CONTROL_GAME_GROUP, " game ", CONTROL_GROUP_BOX, 3, 363, 368, 40},
    {CONTROL_START, "start", CONTROL_PUSH_BUTTON, 55, 379, 100, 18},
    {CONTROL_QUIT, "quit", CONTROL_PUSH_BUTTON, 220, 379, 100, 18},
};

// The first nine rows are the radios' words, which radioChoices picks by position: a row inserted
// among or before them would shift the click areas.
const LauncherText launcherTexts[LAUNCHER_TEXT_COUNT] = {
    {"640x480", 10, 311},
    {"800x600", 10, 326},
    {"1024x768", 10, 341},
    {"16 bit", 134, 311},
    {"24 bit", 134, 326},
    {"32 bit", 134, 341},
    {"none (poor)", 258, 311},
    {"pixel (good)", 258, 326},
    {"linear (best)", 258, 341},
    {"This is the free demo of Lumenspire. You may copy it and give", 15, 82},
    {"it away as you like, as long as it is passed on whole and", 10, 97},
    {"unchanged, and nobody is asked to pay for it.", 10, 112},
    // The credits: the places were made for other names, so each line is centred instead.
    {"Game concept, graphics, programming", 80, 142, true},
    {"Lumenspire team", 150, 162, true},
    {"team@lumenspire.example", 134, 177, true},
    {"lumenspire.example", 155, 192, true},
    {"Music & sfx", 160, 222, true},
    {"The Lumenspire developers", 110, 242, true},
    {"sfx@lumenspire.example", 152, 257, true},
    {"lumenspire.example/sfx", 136, 272, true},
};

namespace {

// What each radio stands for, and its words among the texts.
struct RadioChoice {
    int32_t id;
    // A pointer to member, so that the same code can read or write whichever setting the row is
    // about.
    int32_t Settings::*field;
    int32_t value;
    int label; // index into launcherTexts
};

constexpr RadioChoice radioChoices[] = {
    {CONTROL_SIZE_640, &Settings::resolutionIndex, 0, 0},
    {CONTROL_SIZE_800, &Settings::resolutionIndex, 1, 1},
    {CONTROL_SIZE_1024, &Settings::resolutionIndex, 2, 2},
    {CONTROL_COLORS_16, &Settings::colorDepth, 16, 3},
    {CONTROL_COLORS_24, &Settings::colorDepth, 24, 4},
    {CONTROL_COLORS_32, &Settings::colorDepth, 32, 5},
    {CONTROL_FILTERING_NONE, &Settings::filtering, 0, 6},
    {CONTROL_FILTERING_POINT, &Settings::filtering, 1, 7},
    {CONTROL_FILTERING_LINEAR, &Settings::filtering, 2, 8},
};

// The right and bottom edges are outside, so areas that touch never share a pixel: y 326 belongs
// to the label that starts there, not to the one covering 311 to 325.
bool inside(int x, int y, int left, int top, int right, int bottom) {
    return x >= left && x < right && y >= top && y < bottom;
}

// What the keyboard's focus runs through, in order.
bool takesFocus(const LauncherControl& control) {
    return control.kind != CONTROL_GROUP_BOX;
}

// The focus group of a control: its radio group, or 3 for the two buttons.
int focusGroupOf(const LauncherControl& control) {
    const int group = radioGroupOf(control.id);
    // Group boxes get 3 as well, so a caller looking for the buttons must also check takesFocus.
    return group >= 0 ? group : RADIO_GROUP_COUNT;
}

// The index in the table of the control a step away from index, among those that pass.
template <typename Passes> int stepAmong(int index, bool backwards, Passes passes) {
    // The last step comes back to index itself, so a control that is alone in passing is its own
    // neighbour.
    for (int step = 1; step <= LAUNCHER_CONTROL_COUNT; ++step) {
        // Going back adds the count less the step, which keeps the sum from turning negative: from
        // index 0 one step back is (0 + 15) % 16 = 15.
        const int at =
            (index + (backwards ? LAUNCHER_CONTROL_COUNT - step : step)) % LAUNCHER_CONTROL_COUNT;
        if (passes(launcherControls[at])) {
            return at;
        }
    }
    return index;
}

// Gives -1 for an unknown id, CONTROL_NONE included, so callers test the result before they index
// the table.
int indexOf(int32_t id) {
    for (int i = 0; i < LAUNCHER_CONTROL_COUNT; ++i) {
        if (launcherControls[i].id == id) {
            return i;
        }
    }
    return -1;
}

const RadioChoice* radioChoice(int32_t id) {
    for (const RadioChoice& choice : radioChoices) {
        if (choice.id == id) {
            return &choice;
        }
    }
    return nullptr;
}

} // namespace

const LauncherControl* launcherControl(int32_t id) {
    for (const LauncherControl& control : launcherControls) {
        if (control.id == id) {
            return &control;
        }
    }
    return nullptr;
}

int radioGroupOf(int32_t id) {
    // The thousands of the id give the group: 2003 / 1000 - 1 = 1. The lookup comes first because
    // the box 1001 would otherwise pass as group 0 and the button 5002 as group 4.
    return radioChoice(id) ? id / 1000 - 1 : -1;
}

int32_t launcherControlAt(int x, int y) {
    for (const LauncherControl& control : launcherControls) {
        const int right = control.x + control.width;
        if (control.kind != CONTROL_GROUP_BOX &&
            inside(x, y, control.x, control.y, right, control.y + control.height)) {
            return control.id;
        }
        if (const RadioChoice* choice = radioChoice(control.id)) {
            const LauncherText& label = launcherTexts[choice->label];
            // The label's area ends at the square's right edge, so the gap between words and
            // square counts too: for 640x480, x from 10 to 111.
            if (inside(x, y, label.x, label.y, right, label.y + LAUNCHER_LABEL_LINE)) {
                return control.id;
            }
        }
    }
    return CONTROL_NONE;
}

int32_t selectedRadio(const Settings& settings, int group) {
    for (const RadioChoice& choice : radioChoices) {
        // A depth of 24 matches the second row of group 1 and gives CONTROL_COLORS_24; a depth of
        // 8 matches no row.
        if (radioGroupOf(choice.id) == group && settings.*choice.field == choice.value) {
            return choice.id;
        }
    }
    return CONTROL_NONE;
}

bool applyRadio(Settings& settings, int32_t id) {
    const RadioChoice* choice = radioChoice(id);
    if (!choice) {
        return false;
    }
    settings.*choice->field = choice->value;
    return true;
}

int32_t launcherTextX(const LauncherText& text, int lineWidth, int scale) {
    return text.centred ? LAUNCHER_PANEL_MIDDLE_X * scale - lineWidth / 2 : text.x * scale;
}

int32_t nextFocus(int32_t focused, bool backwards) {
    int index = indexOf(focused);
    if (index < 0 || !takesFocus(launcherControls[index])) {
        // Nothing focused yet: a step from the far end comes round to the near one.
        index = backwards ? 0 : LAUNCHER_CONTROL_COUNT - 1;
    }
    // Boxes are stepped over: from index 15 a forward step meets the box at 0 and stops at
    // CONTROL_SIZE_640.
    return launcherControls[stepAmong(index, backwards, takesFocus)].id;
}

int32_t focusWithinGroup(int32_t focused, bool backwards) {
    const int index = indexOf(focused);
    if (index < 0 || !takesFocus(launcherControls[index])) {
        return focused;
    }
    const int group = focusGroupOf(launcherControls[index]);
    return launcherControls[stepAmong(index, backwards,
                                      [group](const LauncherControl& c) {
                                          // Other groups are passed over until the search wraps:
                                          // forward from CONTROL_SIZE_1024 it runs to the table's
                                          // end and round to CONTROL_SIZE_640.
                                          return takesFocus(c) && focusGroupOf(c) == group;
                                      })]
        .id;
}
