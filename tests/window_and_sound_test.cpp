// Alt+Enter between a window and the whole display, and M for the sound: what the shell answers
// itself, what it remembers, and that neither reaches the screens, the demos or the game's state.

#include <SDL.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/shell.h"
#include "audio/audio.h"
#include "demos/demo_file.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "hud/sound_sign.h"
#include "menu/menu.h"
#include "platform/os/settings_store.h"
#include "platform/os/window.h"
#include "tests/child_process.h"
#include "tests/demo_scripts.h"
#include "tests/game_harness.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("SoundSwitch", TEST_PROGRAM);
TEST_KIND("WindowMode", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

std::optional<int32_t> stored(const char* name) {
    int32_t value = 0;
    if (!platform::readStoredValue(name, value)) {
        return std::nullopt;
    }
    return value;
}

void storeAll(int32_t windowed, int32_t muted) {
    const platform::StoredValue values[] = {{"LS_SIZE", 1},
                                            {"LS_COLORS", 2},
                                            {"LS_FILTERING", 0},
                                            {"LS_WINDOWED", windowed},
                                            {"LS_MUTED", muted}};
    platform::writeStoredValues(values, 5);
}

uint32_t windowFlags() {
    return SDL_GetWindowFlags(platform::sdlWindow(gameWindow()));
}

void altEnter(Frame& frame) {
    frame.keyDown(SDL_SCANCODE_LALT, KMOD_LALT);
    frame.keyDown(SDL_SCANCODE_RETURN, KMOD_LALT);
}

void releaseAltEnter(Frame& frame) {
    frame.keyUp(SDL_SCANCODE_RETURN);
    frame.keyUp(SDL_SCANCODE_LALT);
}

} // namespace

TEST(ShellKeys, AltEnterSwitchesOncePerPressAndHidesItsEnterUntilReleased) {
    struct Poll {
        std::vector<uint8_t> down; // keys down at this poll
        bool switchWindow;
        bool switchSound;
        bool enterSeen; // Enter reaches the screens
    };
    const struct {
        const char* label;
        std::vector<Poll> polls;
    } cases[] = {
        {"Alt+Enter, held, Enter released first",
         {{{KEY_LALT, KEY_RETURN}, true, false, false},
          {{KEY_LALT, KEY_RETURN}, false, false, false},
          {{KEY_RETURN}, false, false, false},
          {{}, false, false, false},
          {{KEY_RETURN}, false, false, true}}},
        {"right Alt with the keypad's Enter",
         {{{KEY_RALT, KEY_NUMPAD_ENTER}, true, false, false}, {{}, false, false, false}}},
        {"Enter held before Alt is plain Enter",
         {{{KEY_RETURN}, false, false, true}, {{KEY_LALT, KEY_RETURN}, false, false, true}}},
        {"Alt alone, Enter alone",
         {{{KEY_LALT}, false, false, false}, {{KEY_RETURN}, false, false, true}}},
        {"M once per press",
         {{{KEY_M}, false, true, false},
          {{KEY_M}, false, false, false},
          {{}, false, false, false},
          {{KEY_M}, false, true, false}}},
        {"both at once", {{{KEY_LALT, KEY_RETURN, KEY_M}, true, true, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ShellKeys keys;
        int index = 0;
        for (const Poll& poll : c.polls) {
            SCOPED_TRACE(index++);
            InputState input;
            for (uint8_t key : poll.down) {
                input.keys[key] = 0x80;
            }
            const ShellKeyPresses presses = takeShellKeys(input, keys);
            EXPECT_EQ(presses.switchWindow, poll.switchWindow);
            EXPECT_EQ(presses.switchSound, poll.switchSound);
            const bool enterSeen = keyDown(input, KEY_RETURN) || keyDown(input, KEY_NUMPAD_ENTER);
            EXPECT_EQ(enterSeen, poll.enterSeen);
            // Alt and M are left for whoever reads them.
            for (uint8_t key : poll.down) {
                if (key != KEY_RETURN && key != KEY_NUMPAD_ENTER) {
                    EXPECT_TRUE(keyDown(input, key)) << int{key};
                }
            }
        }
    }
}

// The title screen takes Enter for NEW GAME: Alt+Enter there switches the window and chooses
// nothing, is kept for the next start, and a plain Enter afterwards still chooses.
TEST(WindowMode, AltEnterSwitchesTheWindowRemembersItAndIsNoEnter) {
    GameRun run;
    run.storeSettings(1, 2, 0);
    const fs::path demo = fs::path(run.folder()) / "switch.demo";
    run.recordTo(demo.string());
    bool fullAtFirst = false;
    bool windowedAfter = false;
    int width = 0, height = 0;
    std::optional<int32_t> storedWindowed;
    int32_t choiceAfterSwitch = -1;
    int32_t leftTo = STATE_MENU;
    const int code = run.run([&](Frame& frame) {
        if (frame.number == 1) {
            fullAtFirst = (windowFlags() & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 &&
                          !platform::windowIsWindowed(gameWindow());
        }
        if (frame.number == 70) {
            altEnter(frame);
        }
        if (frame.number == 72) {
            releaseAltEnter(frame);
            windowedAfter = (windowFlags() & SDL_WINDOW_FULLSCREEN) == 0 &&
                            platform::windowIsWindowed(gameWindow());
            SDL_GetWindowSize(platform::sdlWindow(gameWindow()), &width, &height);
            storedWindowed = stored("LS_WINDOWED");
        }
        if (frame.number == 90) {
            choiceAfterSwitch = menuScreen().menuChoice;
            frame.keyDown(SDL_SCANCODE_RETURN);
        }
        if (frame.number == 91) {
            frame.keyUp(SDL_SCANCODE_RETURN);
        }
        if (currentRun().GameState != STATE_MENU) {
            leftTo = currentRun().GameState;
            frame.closeWindow();
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(run.messageBoxes().empty()); // the switch is no lost device
    EXPECT_TRUE(fullAtFirst);
    EXPECT_TRUE(windowedAfter);
    // The chosen size, or smaller with its shape kept where the desktop is smaller.
    EXPECT_LE(width, 800);
    EXPECT_GT(width, 0);
    EXPECT_NEAR(static_cast<double>(height) / width, 0.75, 0.01);
    EXPECT_EQ(storedWindowed, 1);
    EXPECT_EQ(choiceAfterSwitch, CHOICE_NONE);
    EXPECT_EQ(leftTo, STATE_NEW_GAME);
    // The recording holds no Enter until the plain one.
    const std::string bytes = readFile(demo);
    const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    const DemoScan scan = scanDemo(file);
    ASSERT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
    DemoFrameReader reader(file, scan);
    DemoFrame recorded;
    int firstEnter = 0;
    for (int number = 1; reader.next(recorded); ++number) {
        if (firstEnter == 0 && (recorded.keys[KEY_RETURN] & 0x80)) {
            firstEnter = number;
        }
    }
    EXPECT_GE(firstEnter, 90);
}

// Back to the whole display: a window manager may take the focus and give it back as it moves
// the window; that is no switch away. A focus that stays away is, once the switch has settled:
// the pointer is let go and the game hears of it, once.
TEST(WindowMode, SwitchingBackToTheWholeDisplayIsNoSwitchAwayUnlessTheFocusStaysAway) {
    for (const bool focusComesBack : {true, false}) {
        SCOPED_TRACE(focusComesBack ? "the focus comes back" : "the focus stays away");
        GameRun run;
        storeAll(1, 0);
        bool windowedAtFirst = false;
        bool fullAfter = false;
        int switchesAway = 0;
        uint64_t switchedAt = 0;
        uint64_t heardAt = 0;
        bool heldAtEnd = false;
        const uint64_t begin = SDL_GetTicks64();
        const int code = run.run(
            [&](Frame& frame) {
                if (frame.number == 1) {
                    windowedAtFirst = platform::windowIsWindowed(gameWindow()) &&
                                      (windowFlags() & SDL_WINDOW_FULLSCREEN) == 0;
                }
                if (frame.number == 2) {
                    frame.focusGained();
                }
                if (frame.number == 5) {
                    altEnter(frame);
                }
                if (frame.number == 6) {
                    releaseAltEnter(frame);
                    fullAfter = !platform::windowIsWindowed(gameWindow()) &&
                                (windowFlags() & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
                    switchedAt = SDL_GetTicks64();
                    frame.focusLost();
                }
                if (frame.number == 7 && focusComesBack) {
                    frame.focusGained();
                }
                if (currentRun().inputState.focusLost) {
                    ++switchesAway;
                    heardAt = SDL_GetTicks64();
                }
                // Well past the settling time, on the real clock, which frames without drawing
                // would pass in their thousands.
                SDL_Delay(1);
                if (SDL_GetTicks64() - begin > 3000) {
                    heldAtEnd = platform::pointerHeld();
                    frame.closeWindow();
                }
            },
            1000000);
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(run.messageBoxes().empty()); // no switch is a lost device
        EXPECT_TRUE(windowedAtFirst);
        EXPECT_TRUE(fullAfter);
        EXPECT_EQ(stored("LS_WINDOWED"), 0);
        if (focusComesBack) {
            EXPECT_EQ(switchesAway, 0);
            EXPECT_TRUE(heldAtEnd);
        } else {
            EXPECT_EQ(switchesAway, 1);
            EXPECT_GE(heardAt - switchedAt, 700u); // once the switch has settled, 0.75 s after it
            EXPECT_FALSE(heldAtEnd);
        }
    }
}

// In a window the focus can go and come back as the player likes: the pointer is let go, the
// game's cursor stays, and a click into the window takes the pointer again without clicking.
TEST(WindowMode, LosingTheFocusInAWindowOnlyLetsThePointerGo) {
    GameRun run;
    storeAll(1, 0);
    bool heldAtFirst = false;
    bool heldAfterLoss = true;
    bool heldAfterClick = false;
    float cursorAtLoss = -1.0f;
    float cursorWhileLetGo = -2.0f;
    float cursorAfterClick = -3.0f;
    bool clickSeen = false;
    const int code = run.run([&](Frame& frame) {
        if (frame.number == 2) {
            frame.focusGained();
            heldAtFirst = platform::pointerHeld();
        }
        if (frame.number == 4) {
            frame.moveMouse(40, 30);
        }
        if (frame.number == 10) {
            frame.focusLost();
        }
        if (frame.number == 12) {
            heldAfterLoss = platform::pointerHeld();
            cursorAtLoss = currentRun().inputState.cursorX;
            frame.moveMouse(100, 100);
            frame.minimise();
        }
        if (frame.number == 40) {
            cursorWhileLetGo = currentRun().inputState.cursorX;
            frame.focusGained();
            frame.buttonDown(SDL_BUTTON_LEFT);
        }
        if (frame.number == 41) {
            frame.buttonUp(SDL_BUTTON_LEFT);
        }
        if (frame.number >= 41 && frame.number <= 43) {
            clickSeen = clickSeen || currentRun().inputState.mouse.buttons[0] != 0;
        }
        if (frame.number == 44) {
            heldAfterClick = platform::pointerHeld();
            frame.moveMouse(10, 0);
        }
        if (frame.number == 46) {
            cursorAfterClick = currentRun().inputState.cursorX;
        }
        if (frame.number == 200) {
            frame.closeWindow();
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(run.framesRendered(), 200);
    EXPECT_TRUE(run.messageBoxes().empty());
    EXPECT_TRUE(heldAtFirst);
    EXPECT_FALSE(heldAfterLoss);
    EXPECT_GT(cursorAtLoss, 0.0f);
    EXPECT_FLOAT_EQ(cursorWhileLetGo, cursorAtLoss);
    EXPECT_FALSE(clickSeen);
    EXPECT_TRUE(heldAfterClick);
    EXPECT_NEAR(cursorAfterClick, cursorAtLoss + 10.0f, 0.01f);
}

// What was stored is what the next start shows and plays; a store without the keys is the whole
// display with sound.
TEST(SoundSwitch, TheStoredChoicesAreTakenAtTheStart) {
    const struct {
        const char* label;
        int32_t windowed; // -1: the store has only the launcher's three
        int32_t muted;
    } cases[] = {{"an older store", -1, -1}, {"windowed", 1, 0}, {"muted", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameRun run;
        if (c.windowed < 0) {
            run.storeSettings(1, 2, 0);
        } else {
            storeAll(c.windowed, c.muted);
        }
        bool windowed = true;
        bool muted = true;
        run.run([&](Frame& frame) {
            windowed = platform::windowIsWindowed(gameWindow()) &&
                       (windowFlags() & SDL_WINDOW_FULLSCREEN) == 0;
            muted = soundMuted();
            frame.closeWindow();
        });
        EXPECT_EQ(windowed, c.windowed == 1);
        EXPECT_EQ(muted, c.muted == 1);
    }
}

// M switches the output off and on, shows so for about two seconds and is kept for the next
// start.
TEST(SoundSwitch, MSwitchesTheSoundShowsItAndRemembersIt) {
    GameRun run;
    run.storeSettings(1, 2, 0);
    std::vector<bool> mutedAt;
    std::vector<std::optional<int32_t>> storedAt;
    int signFrames = 0;
    run.run([&](Frame& frame) {
        if (frame.number == 20 || frame.number == 300) {
            frame.keyDown(SDL_SCANCODE_M);
        }
        if (frame.number == 21 || frame.number == 301) {
            frame.keyUp(SDL_SCANCODE_M);
        }
        if (frame.number == 25 || frame.number == 305) {
            mutedAt.push_back(soundMuted());
            storedAt.push_back(stored("LS_MUTED"));
        }
        if (frame.number > 20 && frame.number < 300 && soundSignSeconds() > 0.0f) {
            ++signFrames;
        }
        if (frame.number == 320) {
            frame.closeWindow();
        }
    });
    EXPECT_EQ(mutedAt, (std::vector<bool>{true, false}));
    EXPECT_EQ(storedAt, (std::vector<std::optional<int32_t>>{1, 0}));
    // Two seconds of frames of 1/60 s, give or take the frame it starts in.
    EXPECT_NEAR(signFrames, 120, 2);
}

// The sign lies in the top right-hand corner, over the title screen.
TEST(SoundSwitch, TheSignIsDrawnInTheTopRightCorner) {
    GameRun run;
    run.storeSettings(1, 2, 0);
    std::vector<uint32_t> before;
    std::vector<uint32_t> with;
    int width = 0, height = 0;
    run.run([&](Frame& frame) {
        if (frame.number == 200) {
            frame.keyDown(SDL_SCANCODE_M);
            frame.drawNext();
        }
        if (frame.number == 201) {
            before = frame.pixels(width, height);
            frame.keyUp(SDL_SCANCODE_M);
            frame.drawNext();
        }
        if (frame.number == 202) {
            with = frame.pixels(width, height);
            frame.closeWindow();
        }
    });
    ASSERT_EQ(before.size(), with.size());
    ASSERT_EQ(width, 800);
    long insideCorner = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const size_t i = static_cast<size_t>(y) * width + x;
            if (x >= width - 180 && y < 40) {
                insideCorner += before[i] != with[i];
            }
        }
    }
    EXPECT_GT(insideCorner, 500); // the sign's letters
}

namespace {

struct Heard {
    int32_t requests[SOUND_COUNT] = {};
    int32_t musicStarts[2] = {};
    bool inStep = false;
    bool storeUntouched = false;
    bool mutedAtEnd = false;
};

// Replays the first committed demo in a child process, with M pressed live at these frames.
Heard replayWithMutePresses(const std::vector<int>& presses, const fs::path& out) {
    const DemoScript& script = demoScripts[0];
    const fs::path file =
        fs::path(LUMENSPIRE_SOURCE_DIR) / "tests" / "demos" / (std::string(script.name) + ".demo");
    const int code = runInChildProcess([&] {
        GameRun replay;
        replay.storeSettings(0, 0, 0);
        replay.playFrom(file.string());
        const std::string storedBefore = readFile(platform::settingsStorePath());
        bool muted = false;
        replay.run(
            [&](Frame& frame) {
                muted = soundMuted();
                for (int at : presses) {
                    if (frame.number == at) {
                        frame.keyDown(SDL_SCANCODE_M);
                    }
                    if (frame.number == at + 1) {
                        frame.keyUp(SDL_SCANCODE_M);
                    }
                }
            },
            20000);
        const DemoReport report = demoReport();
        Heard heard;
        const AudioState& audio = audioState();
        std::copy(std::begin(audio.soundRequestCount), std::end(audio.soundRequestCount),
                  heard.requests);
        std::copy(std::begin(audio.musicStartCount), std::end(audio.musicStartCount),
                  heard.musicStarts);
        heard.inStep =
            report.outOfStepAt == 0 && report.checksInStep > 0 && replay.demoMessages().empty();
        heard.storeUntouched = readFile(platform::settingsStorePath()) == storedBefore;
        heard.mutedAtEnd = muted;
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(&heard), sizeof heard);
    });
    EXPECT_EQ(code, 0);
    Heard heard;
    std::ifstream(out, std::ios::binary).read(reinterpret_cast<char*>(&heard), sizeof heard);
    return heard;
}

} // namespace

// Muting is the output's only: a replay with M pressed now and then stays in step, asks for the
// same sounds and music, and leaves the player's store alone.
TEST(SoundSwitch, MutingChangesNothingOfTheGameItsSoundsOrADemo) {
    TempFolder folder;
    const Heard plain = replayWithMutePresses({}, folder.path() / "plain");
    const Heard pressed = replayWithMutePresses({30, 200, 450, 700}, folder.path() / "pressed");
    const Heard odd = replayWithMutePresses({100}, folder.path() / "odd");
    EXPECT_TRUE(plain.inStep);
    EXPECT_TRUE(pressed.inStep);
    EXPECT_TRUE(odd.inStep);
    EXPECT_FALSE(pressed.mutedAtEnd);
    EXPECT_TRUE(odd.mutedAtEnd);
    EXPECT_TRUE(pressed.storeUntouched);
    EXPECT_TRUE(odd.storeUntouched);
    for (const Heard* heard : {&pressed, &odd}) {
        EXPECT_TRUE(
            std::equal(std::begin(plain.requests), std::end(plain.requests), heard->requests));
        EXPECT_TRUE(std::equal(std::begin(plain.musicStarts), std::end(plain.musicStarts),
                               heard->musicStarts));
    }
    int requested = 0;
    for (int32_t count : plain.requests) {
        requested += count;
    }
    EXPECT_GT(requested, 0);
}
