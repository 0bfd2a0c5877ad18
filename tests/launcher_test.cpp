#include <gtest/gtest.h>

#include <SDL.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "frame/game_state.h"
#include "launcher/launcher.h"
#include "launcher/launcher_controls.h"
#include "launcher/launcher_paint.h"
#include "platform/os/dialog_canvas.h"
#include "platform/os/faults.h"
#include "platform/os/picture.h"
#include "platform/os/resources.h"
#include "settings/settings.h"
#include "tests/game_harness.h"
#include "tests/test_kind.h"

TEST_KIND("Launcher", TEST_PROGRAM);
TEST_KIND("LauncherDeathTest", TEST_PROGRAM);

namespace {

// --- The controls as data ---

TEST(LauncherControls, AClickFindsTheRadioOrButtonUnderItAndNeverAGroupBox) {
    const struct {
        int x, y;
        int32_t id;
    } cases[] = {
        {100, 312, CONTROL_SIZE_640},
        {111, 323, CONTROL_SIZE_640},
        {112, 312, CONTROL_NONE}, // right of the square
        // A radio's words and the line they stand on, up to its square, are the radio's.
        {10, 311, CONTROL_SIZE_640},
        {9, 318, CONTROL_NONE},
        {30, 318, CONTROL_SIZE_640}, // on "640x480"
        {99, 325, CONTROL_SIZE_640},
        {50, 330, CONTROL_SIZE_800},   // on "800x600"
        {30, 340, CONTROL_SIZE_800},   // the last row of its line
        {20, 355, CONTROL_SIZE_1024},  // the last row of the last line
        {20, 356, CONTROL_NONE},       // below the lines, inside the group
        {100, 310, CONTROL_NONE},      // above them
        {150, 330, CONTROL_COLORS_24}, // on "24 bit"
        {280, 348, CONTROL_FILTERING_LINEAR},
        {257, 348, CONTROL_NONE},
        {105, 330, CONTROL_SIZE_800},
        {105, 345, CONTROL_SIZE_1024},
        {230, 318, CONTROL_COLORS_16},
        {230, 333, CONTROL_COLORS_24},
        {230, 348, CONTROL_COLORS_32},
        {354, 318, CONTROL_FILTERING_NONE},
        {354, 333, CONTROL_FILTERING_POINT},
        {354, 348, CONTROL_FILTERING_LINEAR},
        {55, 379, CONTROL_START},
        {154, 396, CONTROL_START},
        {155, 388, CONTROL_NONE},
        {220, 379, CONTROL_QUIT},
        {319, 396, CONTROL_QUIT},
        {200, 150, CONTROL_NONE}, // the information panel
        {10, 10, CONTROL_NONE},   // the banner
        {-1, -1, CONTROL_NONE},
        {1000, 1000, CONTROL_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(launcherControlAt(c.x, c.y), c.id);
    }
}

TEST(LauncherControls, EachGroupSelectsTheRadioOfItsSettingOrNone) {
    // Settings are listed as size index, colour depth in bits and filtering. Each group is judged
    // alone: {3, 32, 9} selects no size and no filter but still the 32-bit radio.
    const struct {
        Settings settings;
        int32_t size, colors, filter;
    } cases[] = {
        {{0, 16, 0}, CONTROL_SIZE_640, CONTROL_COLORS_16, CONTROL_FILTERING_NONE},
        {{1, 24, 1}, CONTROL_SIZE_800, CONTROL_COLORS_24, CONTROL_FILTERING_POINT},
        {{2, 32, 2}, CONTROL_SIZE_1024, CONTROL_COLORS_32, CONTROL_FILTERING_LINEAR},
        {{3, 32, 9}, CONTROL_NONE, CONTROL_COLORS_32, CONTROL_NONE},
        {{-1, 15, -1}, CONTROL_NONE, CONTROL_NONE, CONTROL_NONE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.settings.resolutionIndex << " "
                                        << c.settings.colorDepth << " " << c.settings.filtering);
        // The second argument is the group's number: 0 for size, 1 for colours, 2 for filtering.
        EXPECT_EQ(selectedRadio(c.settings, 0), c.size);
        EXPECT_EQ(selectedRadio(c.settings, 1), c.colors);
        EXPECT_EQ(selectedRadio(c.settings, 2), c.filter);
    }
}

TEST(LauncherControls, ARadioSetsItsOwnSettingAndNothingElseDoes) {
    const struct {
        int32_t id;
        Settings after;
    } radios[] = {
        {CONTROL_SIZE_640, {0, 24, 9}},         {CONTROL_SIZE_800, {1, 24, 9}},
        {CONTROL_SIZE_1024, {2, 24, 9}},        {CONTROL_COLORS_16, {7, 16, 9}},
        {CONTROL_COLORS_24, {7, 24, 9}},        {CONTROL_COLORS_32, {7, 32, 9}},
        {CONTROL_FILTERING_NONE, {7, 24, 0}},   {CONTROL_FILTERING_POINT, {7, 24, 1}},
        {CONTROL_FILTERING_LINEAR, {7, 24, 2}},
    };
    for (const auto& c : radios) {
        SCOPED_TRACE(c.id);
        // 7 and 9 belong to no radio, so a write to the wrong field shows at once. The 24-bit
        // radio changes nothing here, yet applyRadio must still report that it took the id.
        Settings s{7, 24, 9};
        EXPECT_TRUE(applyRadio(s, c.id));
        EXPECT_EQ(s.resolutionIndex, c.after.resolutionIndex);
        EXPECT_EQ(s.colorDepth, c.after.colorDepth);
        EXPECT_EQ(s.filtering, c.after.filtering);
        // The radio that a click set is the one the settings select.
        EXPECT_EQ(selectedRadio(s, radioGroupOf(c.id)), c.id);
    }
    // Group boxes, buttons and ids of no radio must be refused with the settings untouched.
    const int32_t others[] = {CONTROL_NONE,  CONTROL_SIZE_GROUP, CONTROL_INFORMATION_GROUP,
                              CONTROL_START, CONTROL_QUIT,       1005,
                              4002};
    for (int32_t id : others) {
        SCOPED_TRACE(id);
        Settings s{7, 24, 9};
        EXPECT_FALSE(applyRadio(s, id));
        EXPECT_EQ(s.resolutionIndex, 7);
        EXPECT_EQ(s.colorDepth, 24);
        EXPECT_EQ(s.filtering, 9);
    }
}

TEST(LauncherControls, TabRunsThroughRadiosAndButtonsAndTheArrowsStayWithinAGroup) {
    // The tab order, which is also a ring: after quit comes the first radio again.
    const int32_t order[] = {CONTROL_SIZE_640,
                             CONTROL_SIZE_800,
                             CONTROL_SIZE_1024,
                             CONTROL_COLORS_16,
                             CONTROL_COLORS_24,
                             CONTROL_COLORS_32,
                             CONTROL_FILTERING_NONE,
                             CONTROL_FILTERING_POINT,
                             CONTROL_FILTERING_LINEAR,
                             CONTROL_START,
                             CONTROL_QUIT};
    constexpr int count = sizeof order / sizeof order[0];
    // With no focus yet, going forward enters at the first control and going back enters at the
    // last.
    EXPECT_EQ(nextFocus(CONTROL_NONE, false), CONTROL_SIZE_640);
    EXPECT_EQ(nextFocus(CONTROL_NONE, true), CONTROL_QUIT);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_EQ(nextFocus(order[i], false), order[(i + 1) % count]);
        // Adding count before the remainder keeps the index from going negative: for i = 0 it is
        // 10 % 11, the quit button.
        EXPECT_EQ(nextFocus(order[i], true), order[(i + count - 1) % count]);
    }
    // Each group is a ring of its own, so going back from the first radio lands on the third.
    // Start and quit form a ring of two, where both directions lead to the other button.
    const struct {
        int32_t from, forward, back;
    } groups[] = {
        {CONTROL_SIZE_640, CONTROL_SIZE_800, CONTROL_SIZE_1024},
        {CONTROL_SIZE_1024, CONTROL_SIZE_640, CONTROL_SIZE_800},
        {CONTROL_COLORS_24, CONTROL_COLORS_32, CONTROL_COLORS_16},
        {CONTROL_FILTERING_LINEAR, CONTROL_FILTERING_NONE, CONTROL_FILTERING_POINT},
        {CONTROL_START, CONTROL_QUIT, CONTROL_QUIT},
        {CONTROL_QUIT, CONTROL_START, CONTROL_START},
        {CONTROL_NONE, CONTROL_NONE, CONTROL_NONE}, // no focus, nothing moves
    };
    for (const auto& g : groups) {
        SCOPED_TRACE(g.from);
        EXPECT_EQ(focusWithinGroup(g.from, false), g.forward);
        EXPECT_EQ(focusWithinGroup(g.from, true), g.back);
    }
}

// --- The launcher as the player meets it ---

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t SHADOW = 0xFF808080u;
constexpr uint32_t DARK = 0xFF404040u;
constexpr uint32_t BLACK = 0xFF000000u;

// What the launcher showed, in the window's pixels; at a scale of 2 or more each of the launcher's
// own pixels is a square of them.
struct Shot {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    int scale = 1;
    uint32_t pixel(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    // The colour of the launcher's pixel at (x, y): its whole square's, or MIXED where the square
    // holds more than one.
    static constexpr uint32_t MIXED = 0x00000000u;
    uint32_t at(int x, int y) const {
        const uint32_t colour = pixel(x * scale, y * scale);
        for (int dy = 0; dy < scale; ++dy) {
            for (int dx = 0; dx < scale; ++dx) {
                if (pixel(x * scale + dx, y * scale + dy) != colour) {
                    return MIXED;
                }
            }
        }
        return colour;
    }
};

Shot shoot(const LauncherFrame& frame) {
    Shot shot;
    shot.pixels = frame.pixels(shot.width, shot.height);
    shot.scale = std::max(1, shot.width / LAUNCHER_CLIENT_WIDTH);
    return shot;
}

// The launcher drawn at this scale for as long as it lives, as a player sets it.
class AtScale {
  public:
    explicit AtScale(int scale) : AtScale(std::to_string(scale)) {}
    explicit AtScale(const std::string& scale) { setenv("LUMENSPIRE_SCALE", scale.c_str(), 1); }
    ~AtScale() { unsetenv("LUMENSPIRE_SCALE"); }
    AtScale(const AtScale&) = delete;
    AtScale& operator=(const AtScale&) = delete;
};

// The launcher's picture is checked at scale 1, as it always was, and at 2 by the same
// expectations, each pixel a square of four.
constexpr int SCALES[] = {1, 2};

enum ShownAs { SHOWN_RAISED, SHOWN_SELECTED, SHOWN_HELD, SHOWN_OTHER };

// How a radio or button looks, by its corners: raised (light top-left, dark bottom-right),
// selected (sunken: shadow top-left, light bottom-right) or held (a black outline).
ShownAs shownAs(const Shot& shot, int32_t id) {
    // The result is dereferenced unchecked, so id must be one from the table.
    const LauncherControl& c = *launcherControl(id);
    const uint32_t topLeft = shot.at(c.x, c.y);
    const uint32_t bottomRight = shot.at(c.x + c.width - 1, c.y + c.height - 1);
    if (topLeft == WHITE && bottomRight == DARK) {
        return SHOWN_RAISED;
    }
    if (topLeft == SHADOW && bottomRight == WHITE) {
        return SHOWN_SELECTED;
    }
    // The black corners alone are not enough; the pixel one step inside must be in shadow as well.
    if (topLeft == BLACK && bottomRight == BLACK && shot.at(c.x + 1, c.y + 1) == SHADOW) {
        return SHOWN_HELD;
    }
    return SHOWN_OTHER;
}

// The radios that show pressed in; every other radio must show raised.
std::vector<int32_t> pressedRadios(const Shot& shot) {
    std::vector<int32_t> pressed;
    for (const LauncherControl& control : launcherControls) {
        if (control.kind != CONTROL_RADIO) {
            continue;
        }
        ShownAs look = shownAs(shot, control.id);
        EXPECT_TRUE(look == SHOWN_RAISED || look == SHOWN_SELECTED) << control.id;
        if (look == SHOWN_SELECTED) {
            pressed.push_back(control.id);
        }
    }
    return pressed;
}

// Reads the store back without comments and blank lines. A missing file gives an empty list, which
// then differs from what storeOf expects.
std::vector<std::string> storedLines(const GameRun& run) {
    std::vector<std::string> lines;
    std::ifstream file(run.configFolder() + "/lumenspire/settings");
    for (std::string line; std::getline(file, line);) {
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    return lines;
}

// The store as the launcher leaves it: its three choices, then the game's other remembered ones.
std::vector<std::string> storeOf(int size, int colors, int filtering) {
    return {"LS_SIZE=" + std::to_string(size),
            "LS_COLORS=" + std::to_string(colors),
            "LS_FILTERING=" + std::to_string(filtering),
            "LS_WINDOWED=0",
            "LS_MUTED=0",
            "LS_MARKS=0"};
}

struct GameSeen {
    // The starting values match no real mode, so they also show when the game never ran. Filtering
    // starts at -1 because 0 is a valid choice.
    int width = 0, height = 0, bits = 0, filtering = -1;
};

// Closes the game a couple of frames after it started, noting the mode it runs in.
std::function<void(Frame&)> noteModeAndClose(GameSeen& seen) {
    return [&seen](Frame& frame) {
        if (frame.number == 1) {
            // The game's mode is the display profile and the depth it was started with.
            seen.width = currentRun().displayProfile.screenWidth;
            seen.height = currentRun().displayProfile.screenHeight;
            seen.bits = currentRun().settings.colorDepth;
            seen.filtering = currentRun().settings.filtering;
            EXPECT_EQ(launcherWindow(), nullptr) << "the launcher is gone before the game shows";
        }
        if (frame.number == 2) {
            frame.closeWindow();
        }
    };
}

// The font library is mapped only while a face is open: the game after the launcher would hold
// it, and its shaping libraries, resident for nothing.
TEST(Launcher, TheFontLibraryIsLoadedOnlyWhileAFaceIsOpen) {
    const auto loaded = [] {
        void* handle = dlopen("libSDL2_ttf-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
        if (handle) {
            dlclose(handle);
        }
        return handle != nullptr;
    };
    ASSERT_FALSE(loaded()) << "the program links the font library";
    for (int round = 0; round < 2; ++round) {
        platform::DialogFont* font = platform::openDialogFont(9);
        ASSERT_NE(font, nullptr) << SDL_GetError();
        EXPECT_TRUE(loaded());
        EXPECT_GT(platform::textWidth(font, "Start"), 0);
        platform::closeDialogFont(font);
#if !defined(__SANITIZE_ADDRESS__) // kept mapped under the leak check
        EXPECT_FALSE(loaded()) << "round " << round;
#endif
    }
}

TEST(Launcher, AFirstRunShowsTheSmallestChoicesAndStartTakesThemIntoTheGame) {
    GameRun run;
    Shot first;
    run.setLauncherScript([&](LauncherFrame& frame) {
        if (frame.number == 1) {
            EXPECT_EQ(currentRun().GameState, STATE_LAUNCHER);
            // Placed by the usable area of the display, with the frame's corner where it asks.
            SDL_Rect area;
            ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &area), 0);
            int x = 0, y = 0, top = 0, left = 0;
            SDL_Window* window = platform::sdlWindow(launcherWindow());
            SDL_GetWindowPosition(window, &x, &y);
            // SDL gives the position of the window's inside, so the border sizes are subtracted to
            // get the frame's corner. On a usable area of 1280 x 1024 at the origin, the corner
            // belongs at 450, 297.
            SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr);
            EXPECT_EQ(x - left, (area.x + area.w) / 2 - 190);
            EXPECT_EQ(y - top, (area.y + area.h) / 2 - 215);
            EXPECT_FALSE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE);
            EXPECT_STREQ(SDL_GetWindowTitle(window), "Lumenspire v.1.0 (demo)");
            first = shoot(frame);
            frame.press(CONTROL_START);
        }
    });
    GameSeen seen;
    EXPECT_EQ(run.run(noteModeAndClose(seen)), 0);
    ASSERT_EQ(first.width, LAUNCHER_CLIENT_WIDTH);
    ASSERT_EQ(first.height, LAUNCHER_CLIENT_HEIGHT);
    EXPECT_EQ(pressedRadios(first),
              (std::vector<int32_t>{CONTROL_SIZE_640, CONTROL_COLORS_16, CONTROL_FILTERING_NONE}));
    // Start was pressed in the first frame, so no second one may be shown.
    EXPECT_EQ(run.launcherFramesShown(), 1);
    EXPECT_GE(run.framesRendered(), 2);
    EXPECT_EQ(seen.width, 640);
    EXPECT_EQ(seen.height, 480);
    EXPECT_EQ(seen.bits, 16);
    EXPECT_EQ(seen.filtering, 0);
    EXPECT_EQ(launcherWindow(), nullptr);
    EXPECT_TRUE(run.messageBoxes().empty());
    EXPECT_EQ(storedLines(run), storeOf(0, 0, 0));
}

TEST(Launcher, ClickedChoicesShowAtOnceAndTheGameRunsWithThem) {
    GameRun run;
    // Stored as codes: 800 x 600, 32 bits and point filtering, all different from a first run's
    // choices, so the first picture proves that the store was read.
    run.storeSettings(1, 2, 1);
    std::vector<int32_t> shownBefore, shownAfter;
    Settings setAfter;
    run.setLauncherScript([&](LauncherFrame& frame) {
        if (frame.number == 1) {
            shownBefore = pressedRadios(shoot(frame));
            // A second radio of a group releases the first.
            frame.press(CONTROL_SIZE_640);
            frame.press(CONTROL_SIZE_1024);
            frame.press(CONTROL_COLORS_24);
            frame.press(CONTROL_FILTERING_NONE);
            frame.press(CONTROL_FILTERING_LINEAR);
        }
        // The clicks of frame 1 are judged here, both in the picture and in the settings, before
        // start is pressed.
        if (frame.number == 2) {
            shownAfter = pressedRadios(shoot(frame));
            setAfter = currentRun().settings;
            frame.press(CONTROL_START);
        }
    });
    GameSeen seen;
    EXPECT_EQ(run.run(noteModeAndClose(seen)), 0);
    EXPECT_EQ(shownBefore,
              (std::vector<int32_t>{CONTROL_SIZE_800, CONTROL_COLORS_32, CONTROL_FILTERING_POINT}));
    EXPECT_EQ(shownAfter, (std::vector<int32_t>{CONTROL_SIZE_1024, CONTROL_COLORS_24,
                                                CONTROL_FILTERING_LINEAR}));
    EXPECT_EQ(setAfter.resolutionIndex, 2);
    EXPECT_EQ(setAfter.colorDepth, 24);
    EXPECT_EQ(setAfter.filtering, 2);
    EXPECT_EQ(seen.width, 1024);
    EXPECT_EQ(seen.height, 768);
    EXPECT_EQ(seen.bits, 24);
    EXPECT_EQ(seen.filtering, 2);
    EXPECT_EQ(storedLines(run), storeOf(2, 1, 2));
}

// As in any dialog, a click on a choice's words selects it, the square pressed in while the
// button is held there.
TEST(Launcher, AClickOnAChoicesWordsSelectsIt) {
    GameRun run;
    run.storeSettings(0, 0, 0);
    ShownAs held = SHOWN_RAISED;
    std::vector<int32_t> shown;
    run.setLauncherScript([&](LauncherFrame& frame) {
        if (frame.number == 1) {
            frame.buttonDown(40, 332); // "800x600"
        }
        if (frame.number == 2) {
            held = shownAs(shoot(frame), CONTROL_SIZE_800);
            frame.buttonUp(40, 332);
            frame.click(150, 333); // "24 bit"
            frame.click(290, 318); // "none (poor)", already chosen
        }
        if (frame.number == 3) {
            shown = pressedRadios(shoot(frame));
            frame.press(CONTROL_START);
        }
    });
    GameSeen seen;
    EXPECT_EQ(run.run(noteModeAndClose(seen)), 0);
    EXPECT_EQ(held, SHOWN_HELD);
    EXPECT_EQ(shown,
              (std::vector<int32_t>{CONTROL_SIZE_800, CONTROL_COLORS_24, CONTROL_FILTERING_NONE}));
    EXPECT_EQ(seen.width, 800);
    EXPECT_EQ(seen.bits, 24);
    EXPECT_EQ(storedLines(run), storeOf(1, 1, 0));
}

TEST(Launcher, StoredValuesOutsideAGroupShowNoneOfItsRadiosAndAreKept) {
    const struct {
        int size, colors, filtering;
        std::vector<int32_t> pressed;
        std::vector<std::string> saved;
    } cases[] = {
        // An unknown colour code keeps the depth of 32 and is saved back as its code.
        {1, 5, 9, {CONTROL_SIZE_800, CONTROL_COLORS_32}, storeOf(1, 2, 9)},
        {-4, 0, 3, {CONTROL_COLORS_16}, storeOf(-4, 0, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.colors << " " << c.filtering);
        GameRun run;
        run.storeSettings(c.size, c.colors, c.filtering);
        std::vector<int32_t> pressed;
        run.setLauncherScript([&](LauncherFrame& frame) {
            pressed = pressedRadios(shoot(frame));
            frame.press(CONTROL_QUIT);
        });
        // Quit ends the run in the launcher, so the game's script has nothing to do.
        EXPECT_EQ(run.run([](Frame&) {}), 0);
        EXPECT_EQ(pressed, c.pressed);
        EXPECT_EQ(storedLines(run), c.saved);
    }
}

// The sizes of the table fit any display; only a stored size the game does not know ends the start.
TEST(Launcher, AStoredSizeOutsideTheTableShowsNoSizeAndStartEndsWithTheDisplayModeMessage) {
    GameRun run;
    // Sizes are numbered 0 to 2, so 3 is the first number past the table.
    run.storeSettings(3, 2, 0);
    std::vector<int32_t> pressed;
    run.setLauncherScript([&](LauncherFrame& frame) {
        pressed = pressedRadios(shoot(frame));
        frame.press(CONTROL_START);
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run([](Frame&) {}), 1); // a fatal error
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(pressed, (std::vector<int32_t>{CONTROL_COLORS_32, CONTROL_FILTERING_NONE}));
    // The start must fail before a single game frame is drawn.
    EXPECT_EQ(run.framesRendered(), 0);
    ASSERT_EQ(run.messageBoxes().size(), 1u);
    EXPECT_EQ(run.messageBoxes()[0].text, "HWND - ChangeDisplaySettings failed");
    EXPECT_EQ(run.messageBoxes()[0].caption, "Fatal error");
    // The message, and why in plain words on the line below; standard error says the same.
    const std::string why =
        "the stored screen size (number 3) is none of the game's sizes; choose one in the launcher";
    // text keeps the bare message, while shown is what the player reads, with the reason on a
    // second line.
    EXPECT_EQ(run.messageBoxes()[0].shown, "HWND - ChangeDisplaySettings failed\n" + why);
    EXPECT_EQ(errors, "Fatal error: HWND - ChangeDisplaySettings failed (" + why + ")\n");
    // Nothing but the store is left behind: the log was shown and deleted.
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(run.folder())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"config"});
    // The bad size is kept in the store as it was, not replaced by a default.
    EXPECT_EQ(storedLines(run), storeOf(3, 2, 0));
}

TEST(Launcher, EveryWayOutSavesTheChoicesAndOnlyStartAndEnterOpenTheGame) {
    const struct {
        const char* label;
        std::function<void(LauncherFrame&)> answer;
        bool starts;
    } cases[] = {
        {"start", [](LauncherFrame& f) { f.press(CONTROL_START); }, true},
        {"Enter", [](LauncherFrame& f) { f.keyDown(SDL_SCANCODE_RETURN); }, true},
        {"keypad Enter", [](LauncherFrame& f) { f.keyDown(SDL_SCANCODE_KP_ENTER); }, true},
        {"quit", [](LauncherFrame& f) { f.press(CONTROL_QUIT); }, false},
        {"Escape", [](LauncherFrame& f) { f.keyDown(SDL_SCANCODE_ESCAPE); }, false},
        {"close box", [](LauncherFrame& f) { f.closeWindow(); }, false},
        {"Alt+F4", [](LauncherFrame& f) { f.keyDown(SDL_SCANCODE_F4, KMOD_LALT); }, false},
        // The desktop asking the program to end closes the launcher as its close box does.
        {"terminate signal", [](LauncherFrame&) { std::raise(SIGTERM); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameRun run;
        run.setLauncherScript([&](LauncherFrame& frame) {
            // Two of the three settings are changed in frame 1 and the answer comes in frame 2.
            // Whatever the way out, the store must then hold 1, 0, 1, with the colours still at
            // their first-run code.
            if (frame.number == 1) {
                frame.press(CONTROL_SIZE_800);
                frame.press(CONTROL_FILTERING_POINT);
            }
            if (frame.number == 2) {
                c.answer(frame);
            }
        });
        // Needed for the answers that start the game, which would otherwise go on running; for the
        // others this script is not reached.
        int code = run.run([](Frame& frame) {
            if (frame.number == 2) {
                frame.closeWindow();
            }
        });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(run.launcherFramesShown(), 2);
        EXPECT_EQ(run.framesRendered() > 0, c.starts);
        // The state is read after the run: a started game was closed while in its menu, and a
        // launcher that was left ends in the quit state.
        EXPECT_EQ(currentRun().GameState, c.starts ? STATE_MENU : STATE_QUIT);
        EXPECT_TRUE(run.messageBoxes().empty());
        EXPECT_EQ(launcherWindow(), nullptr);
        EXPECT_EQ(storedLines(run), storeOf(1, 0, 1));
    }
}

// Choices that cannot be saved are reported with the path and why; the game starts with them all
// the same.
TEST(Launcher, ChoicesThatCannotBeSavedAreReportedAndTheGameGoesOnWithThem) {
    GameRun run;
    const std::string store = run.configFolder() + "/lumenspire/settings";
    std::filesystem::create_directories(store + "/in-the-way");
    run.setLauncherScript([](LauncherFrame& frame) {
        frame.press(CONTROL_SIZE_800);
        frame.press(CONTROL_START);
    });
    GameSeen seen;
    testing::internal::CaptureStderr();
    EXPECT_EQ(run.run(noteModeAndClose(seen)), 0);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors, "settings: " + store +
                          " is a directory, not a regular file; the game starts with the first "
                          "start's choices and leaves the file as it is\n"
                          "settings: the game's choices are not saved in " +
                          store + ": cannot replace " + store +
                          ": it is a directory, not a regular file\n");
    EXPECT_EQ(seen.width, 800);
    EXPECT_TRUE(run.messageBoxes().empty());
    EXPECT_TRUE(std::filesystem::is_directory(store + "/in-the-way"));
}

void buttonShowsPressedWhileHeldOverIt(int scale) {
    GameRun run;
    std::vector<ShownAs> start, radio;
    std::vector<int32_t> pressedAtEnd;
    int32_t sizeAtEnd = -1;
    int32_t stateAtEnd = -1;
    const LauncherControl& s = *launcherControl(CONTROL_START);
    run.setLauncherScript([&](LauncherFrame& frame) {
        const Shot shot = shoot(frame);
        EXPECT_EQ(shot.width, LAUNCHER_CLIENT_WIDTH * scale);
        start.push_back(shownAs(shot, CONTROL_START));
        radio.push_back(shownAs(shot, CONTROL_SIZE_1024));
        switch (frame.number) {
        case 1:
            frame.moveMouse(s.x + 5, s.y + 5);
            frame.buttonDown(s.x + 5, s.y + 5);
            break;
        case 2:
            frame.moveMouse(s.x + s.width + 5, s.y + 5); // off the button
            break;
        case 3:
            frame.moveMouse(s.x + 50, s.y + 10); // back on
            break;
        case 4:
            frame.buttonUp(s.x + s.width + 30, s.y + 5); // let go elsewhere
            frame.buttonDown(105, 345);                  // the 1024x768 square
            break;
        case 5:
            frame.buttonUp(115, 345); // let go beside it
            // Only the left button works a control: the others click nothing on 800x600.
            for (int button : {SDL_BUTTON_MIDDLE, SDL_BUTTON_RIGHT, SDL_BUTTON_X1}) {
                frame.buttonDown(105, 330, button);
                frame.buttonUp(105, 330, button);
            }
            break;
        case 6:
            pressedAtEnd = pressedRadios(shot);
            sizeAtEnd = currentRun().settings.resolutionIndex;
            stateAtEnd = currentRun().GameState;
            frame.press(CONTROL_QUIT);
            break;
        }
    });
    EXPECT_EQ(run.run([](Frame&) {}), 0);
    EXPECT_EQ(start, (std::vector<ShownAs>{SHOWN_RAISED, SHOWN_HELD, SHOWN_RAISED, SHOWN_HELD,
                                           SHOWN_RAISED, SHOWN_RAISED}));
    EXPECT_EQ(radio, (std::vector<ShownAs>{SHOWN_RAISED, SHOWN_RAISED, SHOWN_RAISED, SHOWN_RAISED,
                                           SHOWN_HELD, SHOWN_RAISED}));
    EXPECT_EQ(stateAtEnd, STATE_LAUNCHER);
    EXPECT_EQ(sizeAtEnd, 0);
    EXPECT_EQ(pressedAtEnd,
              (std::vector<int32_t>{CONTROL_SIZE_640, CONTROL_COLORS_16, CONTROL_FILTERING_NONE}));
    EXPECT_EQ(run.framesRendered(), 0);
}

TEST(Launcher, AButtonShowsPressedWhileHeldOverItAndActsOnlyWhenLetGoThere) {
    for (int scale : SCALES) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const AtScale atScale(scale);
        buttonShowsPressedWhileHeldOverIt(scale);
    }
}

// A click counts on a control's own pixels and on none beside them, at every scale: the
// pointer's place in the window is the launcher's pixel under it.
TEST(Launcher, AClickCountsOnTheControlsOwnPixelsAtEveryScale) {
    for (int scale : SCALES) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const AtScale atScale(scale);
        GameRun run;
        std::vector<int32_t> pressed;
        run.setLauncherScript([&](LauncherFrame& frame) {
            const LauncherControl& size = *launcherControl(CONTROL_SIZE_800);
            const LauncherControl& colors = *launcherControl(CONTROL_COLORS_24);
            const LauncherControl& filter = *launcherControl(CONTROL_FILTERING_LINEAR);
            // The size radios take the lines of their words, which meet.
            const LauncherText& label = launcherTexts[1];  // "800x600"
            const LauncherText& lowest = launcherTexts[2]; // "1024x768"
            if (frame.number == 1) {
                frame.click(label.x - 1, size.y + 5);                    // just left of its words
                frame.click(size.x + size.width, size.y + 5);            // just right of it
                frame.click(size.x + 5, lowest.y + LAUNCHER_LABEL_LINE); // just below the lines
                frame.click(colors.x + colors.width - 1, colors.y + colors.height - 1); // its last
                frame.click(filter.x, filter.y);                                        // its first
            }
            if (frame.number == 2) {
                pressed = pressedRadios(shoot(frame));
                frame.press(CONTROL_QUIT);
            }
        });
        EXPECT_EQ(run.run([](Frame&) {}), 0);
        EXPECT_EQ(pressed, (std::vector<int32_t>{CONTROL_SIZE_640, CONTROL_COLORS_24,
                                                 CONTROL_FILTERING_LINEAR}));
    }
}

// A scale that is no whole number from 1 to 8 is said once, and the desktop's own is used.
TEST(Launcher, AnUnusableScaleIsSaidAndTheDesktopsIsUsed) {
    for (const char* value : {"two", "0", "9", "1.5"}) {
        SCOPED_TRACE(value);
        const AtScale atScale{std::string(value)};
        GameRun run;
        Shot shot;
        run.setLauncherScript([&](LauncherFrame& frame) {
            shot = shoot(frame);
            frame.press(CONTROL_START);
        });
        testing::internal::CaptureStderr();
        EXPECT_EQ(run.run([](Frame& frame) { frame.closeWindow(); }), 0);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  std::string("lumenspire: LUMENSPIRE_SCALE='") + value +
                      "' is no whole number from 1 to 8; the desktop's scale is used\n");
        EXPECT_EQ(shot.width, LAUNCHER_CLIENT_WIDTH);
    }
}

// --- The picture ---

// A box of the window's pixels.
struct Box {
    int x, y, width, height;
    bool holds(int px, int py) const {
        // The right and bottom edges are exclusive, so boxes that touch share no pixel.
        return px >= x && px < x + width && py >= y && py < y + height;
    }
};

// A box of the launcher's own pixels as the window's at this scale.
Box scaled(const Box& box, int scale) {
    return {box.x * scale, box.y * scale, box.width * scale, box.height * scale};
}

// Text ink: darker than any edge of a control.
bool inked(uint32_t pixel) {
    // All three colour channels must be below 0x40. The darkest edge colour, DARK, is exactly 0x40
    // in each and so does not count, but a black outline or focus dot would.
    return ((pixel >> 16) & 0xFF) < 0x40 && ((pixel >> 8) & 0xFF) < 0x40 && (pixel & 0xFF) < 0x40;
}

int inkIn(const Shot& shot, const Box& box) {
    int count = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x) {
            count += inked(shot.pixel(x, y));
        }
    }
    return count;
}

// What a first run's launcher shows at a scale, before "quit" is pressed.
Shot firstPicture(int scale) {
    const AtScale atScale(scale);
    GameRun run;
    Shot shot;
    run.setLauncherScript([&](LauncherFrame& frame) {
        shot = shoot(frame);
        frame.press(CONTROL_QUIT);
    });
    EXPECT_EQ(run.run([](Frame&) {}), 0);
    EXPECT_EQ(shot.width, LAUNCHER_CLIENT_WIDTH * scale);
    EXPECT_EQ(shot.height, LAUNCHER_CLIENT_HEIGHT * scale);
    return shot;
}

// At scale 2 each text is drawn in the font of twice the size rather than enlarged, so its boxes
// come from the face's metrics at that size.
void checkPicture(const Shot& shot, int scale) {
    ASSERT_EQ(shot.width, LAUNCHER_CLIENT_WIDTH * scale);
    ASSERT_EQ(shot.height, LAUNCHER_CLIENT_HEIGHT * scale);

    // The banner, pixel for pixel (each a whole square).
    platform::ResourceData data = platform::findResource(platform::RESOURCE_PICTURE, 114);
    platform::Picture banner;
    ASSERT_TRUE(platform::decodePicture(data.bytes, data.size, banner));
    ASSERT_EQ(banner.width, 360);
    ASSERT_EQ(banner.height, 60);
    int bannerMismatches = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 360; ++x) {
            bannerMismatches += shot.at(7 + x, 5 + y) != (banner.pixels[y * 360 + x] | BLACK);
        }
    }
    EXPECT_EQ(bannerMismatches, 0);
    EXPECT_EQ(shot.at(6, 5), LAUNCHER_FACE);
    EXPECT_EQ(shot.at(367, 64), LAUNCHER_FACE);

    // The face's metrics give every text its box.
    platform::DialogFont* font = platform::openDialogFont(9 * scale);
    ASSERT_NE(font, nullptr);
    const int lineHeight = platform::textHeight(font);
    EXPECT_GE(lineHeight, 13 * scale); // a 9-point line at 96 dots per inch
    EXPECT_LE(lineHeight, 15 * scale);
    struct Label {
        std::string text;
        Box box;
    };
    std::vector<Label> labels;
    for (const LauncherText& text : launcherTexts) {
        const int width = platform::textWidth(font, text.text);
        labels.push_back(
            {text.text, {launcherTextX(text, width, scale), text.y * scale, width, lineHeight}});
    }
    for (const LauncherControl& c : launcherControls) {
        if (c.kind == CONTROL_GROUP_BOX) {
            labels.push_back(
                {c.text,
                 {(c.x + 8) * scale, c.y * scale, platform::textWidth(font, c.text), lineHeight}});
        } else if (c.kind == CONTROL_PUSH_BUTTON) {
            labels.push_back(
                {c.text, scaled({c.x + 2, c.y + 2, c.width - 4, c.height - 4}, scale)});
        }
    }
    // The frames stand where they do at scale 1, through the middle of the line.
    const int frameTop = launcherLineHeight(font, scale) / 2;
    platform::closeDialogFont(font);

    for (const Label& label : labels) {
        SCOPED_TRACE(label.text);
        EXPECT_LE(label.box.x + label.box.width, LAUNCHER_CLIENT_WIDTH * scale);
        int letters = 0;
        for (char ch : label.text) {
            letters += ch != ' ';
        }
        EXPECT_GE(inkIn(shot, label.box), 2 * letters * scale * scale);
    }
    // No ink anywhere but in the texts and the banner.
    int stray = 0;
    const Box bannerBox = scaled({7, 5, 360, 60}, scale);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            bool placed = bannerBox.holds(x, y);
            for (const Label& label : labels) {
                placed = placed || label.box.holds(x, y);
            }
            stray += !placed && inked(shot.pixel(x, y));
        }
    }
    EXPECT_EQ(stray, 0);

    // Every square and button raised at its place; each group's etched frame, its top edge
    // through the middle of the text line.
    for (const LauncherControl& c : launcherControls) {
        SCOPED_TRACE(c.id);
        if (c.kind == CONTROL_GROUP_BOX) {
            const int top = c.y + frameTop;
            const int middle = (top + c.y + c.height) / 2;
            EXPECT_EQ(shot.at(c.x, middle), SHADOW);
            EXPECT_EQ(shot.at(c.x + 1, middle), WHITE);
            EXPECT_EQ(shot.at(c.x + c.width - 2, middle), SHADOW);
            EXPECT_EQ(shot.at(c.x + c.width - 1, middle), WHITE);
            EXPECT_EQ(shot.at(c.x + c.width - 20, top), SHADOW);
            EXPECT_EQ(shot.at(c.x + c.width - 20, top + 1), WHITE);
            EXPECT_EQ(shot.at(c.x + c.width - 20, c.y + c.height - 2), SHADOW);
            EXPECT_EQ(shot.at(c.x + c.width - 20, c.y + c.height - 1), WHITE);
            EXPECT_EQ(shot.at(c.x - 1, middle), LAUNCHER_FACE);
        } else if (radioGroupOf(c.id) < 0 ||
                   selectedRadio(currentRun().settings, radioGroupOf(c.id)) != c.id) {
            EXPECT_EQ(shownAs(shot, c.id), SHOWN_RAISED);
            EXPECT_EQ(shot.at(c.x - 1, c.y - 1), LAUNCHER_FACE);
            EXPECT_EQ(shot.at(c.x + c.width, c.y + c.height), LAUNCHER_FACE);
        }
    }
    // The margin right and below the last frames.
    EXPECT_EQ(shot.at(LAUNCHER_CLIENT_WIDTH - 1, LAUNCHER_CLIENT_HEIGHT - 1), LAUNCHER_FACE);
    EXPECT_EQ(shot.at(371, 200), LAUNCHER_FACE);
    EXPECT_EQ(shot.at(200, 403), LAUNCHER_FACE);
}

TEST(Launcher, ThePictureShowsTheBannerTheControlsAndEveryTextInItsPlace) {
    for (int scale : SCALES) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        checkPicture(firstPicture(scale), scale);
    }
}

// The chosen radio of each group is plain at a glance: its face sunk into shadow, far darker than
// the raised faces beside it.
TEST(Launcher, TheChosenRadioStandsOutFromTheOthersOfItsGroup) {
    for (int scale : SCALES) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const Shot shot = firstPicture(scale);
        ASSERT_EQ(shot.width, LAUNCHER_CLIENT_WIDTH * scale);
        // The mean brightness of a radio's face, inside its two edges.
        auto face = [&](int32_t id) {
            const LauncherControl& c = *launcherControl(id);
            const Box inside = scaled({c.x + 2, c.y + 2, c.width - 4, c.height - 4}, scale);
            double sum = 0;
            int n = 0;
            for (int y = inside.y; y < inside.y + inside.height; ++y) {
                for (int x = inside.x; x < inside.x + inside.width; ++x) {
                    const uint32_t p = shot.pixel(x, y);
                    sum += (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
                    ++n;
                }
            }
            return sum / n;
        };
        for (const LauncherControl& c : launcherControls) {
            if (c.kind != CONTROL_RADIO) {
                continue;
            }
            SCOPED_TRACE(c.id);
            if (selectedRadio(currentRun().settings, radioGroupOf(c.id)) == c.id) {
                EXPECT_EQ(shownAs(shot, c.id), SHOWN_SELECTED);
                EXPECT_LT(face(c.id), 140.0);
            } else {
                EXPECT_EQ(shownAs(shot, c.id), SHOWN_RAISED);
                EXPECT_GT(face(c.id), 200.0);
            }
        }
    }
}

// Every line of the credits has its middle on the information panel's middle, at its own height.
TEST(Launcher, TheCreditsAreCentredOnThePanel) {
    for (int scale : SCALES) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const Shot shot = firstPicture(scale);
        ASSERT_EQ(shot.width, LAUNCHER_CLIENT_WIDTH * scale);
        const LauncherControl& panel = *launcherControl(CONTROL_INFORMATION_GROUP);
        const double middle = (panel.x + panel.width / 2.0) * scale;
        int centred = 0;
        for (int i = 0; i < LAUNCHER_TEXT_COUNT; ++i) {
            const LauncherText& text = launcherTexts[i];
            if (!text.centred) {
                continue;
            }
            SCOPED_TRACE(text.text);
            ++centred;
            // The ink of the line's upper part, clear of the line below.
            int left = shot.width;
            int right = -1;
            for (int y = (text.y + 2) * scale; y < (text.y + 11) * scale; ++y) {
                for (int x = (panel.x + 2) * scale; x < (panel.x + panel.width - 2) * scale; ++x) {
                    if (inked(shot.pixel(x, y))) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
                }
            }
            ASSERT_GT(right, left);
            EXPECT_NEAR((left + right + 1) / 2.0, middle, 2.0 * scale);
        }
        // The two role labels and the three lines under each.
        EXPECT_EQ(centred, 8);
    }
}

// Tab and Shift+Tab move a dotted focus frame through the radios and buttons, the arrows move it
// within a group and Space presses what has it; Enter presses a focused button. Until a key is
// used no focus is shown.
void keyboardMovesAVisibleFocus(int scale) {
    GameRun run;
    std::vector<int32_t> focusShown;
    std::vector<std::vector<int32_t>> pressed;
    int32_t stateAtEnd = -1;
    // The control whose dotted frame shows, CONTROL_NONE when none does.
    auto focusIn = [](const Shot& shot) {
        int32_t found = CONTROL_NONE;
        for (const LauncherControl& c : launcherControls) {
            if (c.kind == CONTROL_GROUP_BOX) {
                continue;
            }
            const FocusFrame f = focusFrameOf(c);
            const bool dotted = shot.at(f.x, f.y) == BLACK && shot.at(f.x + 1, f.y) != BLACK &&
                                shot.at(f.x + 2, f.y) == BLACK &&
                                shot.at(f.x, f.y + f.height - 1) == BLACK;
            if (dotted) {
                EXPECT_EQ(found, CONTROL_NONE) << "two focus frames";
                found = c.id;
            }
        }
        return found;
    };
    run.setLauncherScript([&](LauncherFrame& frame) {
        const Shot shot = shoot(frame);
        EXPECT_EQ(shot.width, LAUNCHER_CLIENT_WIDTH * scale);
        focusShown.push_back(focusIn(shot));
        pressed.push_back(pressedRadios(shot));
        switch (frame.number) {
        case 1:
            frame.keyDown(SDL_SCANCODE_TAB);
            break;
        case 2:
            frame.keyDown(SDL_SCANCODE_DOWN);
            frame.keyDown(SDL_SCANCODE_DOWN);
            break;
        case 3:
            frame.keyDown(SDL_SCANCODE_SPACE);
            frame.keyDown(SDL_SCANCODE_TAB);
            frame.keyDown(SDL_SCANCODE_UP);
            break;
        case 4:
            frame.keyDown(SDL_SCANCODE_SPACE);
            for (int i = 0; i < 3; ++i) {
                frame.keyDown(SDL_SCANCODE_TAB); // through the filters
            }
            break;
        case 5:
            frame.keyDown(SDL_SCANCODE_TAB);
            frame.keyDown(SDL_SCANCODE_TAB); // start, then quit
            break;
        case 6:
            frame.keyDown(SDL_SCANCODE_LEFT); // start
            break;
        case 7:
            frame.keyDown(SDL_SCANCODE_TAB);
            frame.keyDown(SDL_SCANCODE_TAB);              // round to the first radio
            frame.keyDown(SDL_SCANCODE_TAB, KMOD_LSHIFT); // and back round to quit
            break;
        case 8:
            stateAtEnd = currentRun().GameState;
            frame.keyDown(SDL_SCANCODE_RETURN); // presses the focused quit
            break;
        }
    });
    EXPECT_EQ(run.run([](Frame&) {}), 0);
    EXPECT_EQ(focusShown, (std::vector<int32_t>{CONTROL_NONE, CONTROL_SIZE_640, CONTROL_SIZE_1024,
                                                CONTROL_COLORS_32, CONTROL_FILTERING_LINEAR,
                                                CONTROL_QUIT, CONTROL_START, CONTROL_QUIT}));
    ASSERT_EQ(pressed.size(), 8u);
    EXPECT_EQ(pressed[0],
              (std::vector<int32_t>{CONTROL_SIZE_640, CONTROL_COLORS_16, CONTROL_FILTERING_NONE}));
    EXPECT_EQ(pressed[3],
              (std::vector<int32_t>{CONTROL_SIZE_1024, CONTROL_COLORS_16, CONTROL_FILTERING_NONE}));
    EXPECT_EQ(pressed[7],
              (std::vector<int32_t>{CONTROL_SIZE_1024, CONTROL_COLORS_32, CONTROL_FILTERING_NONE}));
    EXPECT_EQ(stateAtEnd, STATE_LAUNCHER);
    EXPECT_EQ(currentRun().GameState, STATE_QUIT);
    EXPECT_EQ(run.framesRendered(), 0);
    EXPECT_EQ(storedLines(run), storeOf(2, 2, 0));
}

TEST(Launcher, TheKeyboardMovesAVisibleFocusAndSpacePressesWhatHasIt) {
    for (int scale : SCALES) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        const AtScale atScale(scale);
        keyboardMovesAVisibleFocus(scale);
    }
}

// --- When there is no window to be had ---

TEST(LauncherDeathTest, ALauncherThatCannotOpenItsWindowSaysSoAndEndsWithCode1) {
    // The threadsafe style runs the test binary again for the child instead of going on from a
    // bare fork, which matters once threads may be running. The driver name is set inside the
    // child, so the other tests keep their own video driver.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            GameRun run;
            run.run([](Frame&) {});
        },
        testing::ExitedWithCode(1), "Config: Error \\(.+\\)");
}

// A window whose picture cannot be shown (no framebuffer and no renderer) would leave the player
// waiting before nothing: the start ends at once and says why.
TEST(LauncherDeathTest, ALauncherWhosePictureCannotBeShownSaysWhyAndEndsWithCode1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platform::injectFault(platform::FAULT_DIALOG_PICTURE);
            GameRun run;
            run.run([](Frame&) {});
        },
        testing::ExitedWithCode(1),
        "Config: Error \\(the window's picture cannot be shown: no framebuffer \\(That "
        "operation is not supported\\) and no renderer \\(Couldn't find matching render "
        "driver\\) on SDL's offscreen driver\\)");
}

} // namespace
