// A switch away from the game (another window takes the focus, the window is minimised) loses
// nothing: a tower in play pauses as P pauses it, every other moment goes on as it was, and a
// recording holds the pause, so that it replays in step without the switch. The same under a real
// X server with a window manager is in tests/desktop_test.cpp.

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/shell.h"
#include "demos/demo_file.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "gameplay/gameplay.h"
#include "platform/os/settings_store.h"
#include "platform/os/window.h"
#include "results/results_screen.h"
#include "tests/child_process.h"
#include "tests/game_harness.h"
#include "tests/gameplay_script.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("Focus", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

void storeWindowed(int32_t windowed) {
    const platform::StoredValue values[] = {
        {"LS_SIZE", 0}, {"LS_COLORS", 2}, {"LS_FILTERING", 0}, {"LS_WINDOWED", windowed}};
    platform::writeStoredValues(values, 4);
}

PlayStep withFrame(void (Frame::*what)()) {
    return [what](Frame& frame) {
        (frame.*what)();
        return true;
    };
}

// The share of a frame's pixels that are black: the pause screen is black but for its words.
double blackShare(const Frame& frame) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = frame.pixels(width, height);
    int black = 0;
    for (uint32_t pixel : pixels) {
        black += (pixel & 0xF0F0F0u) == 0;
    }
    return pixels.empty() ? 0.0 : static_cast<double>(black) / static_cast<double>(pixels.size());
}

} // namespace

TEST(Focus, ASwitchAwayPausesATowerInPlayAsPDoesAndPGoesOn) {
    const struct {
        const char* label;
        int32_t windowed;
        void (Frame::*leave)();
    } cases[] = {
        {"full screen, another window takes the focus", 0, &Frame::focusLost},
        {"full screen, minimised", 0, &Frame::minimise},
        {"in a window, another window takes the focus", 1, &Frame::focusLost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameRun game;
        storeWindowed(c.windowed);
        Play play;
        int32_t timeAway = -1;
        double blackAway = 0.0, blackBack = 1.0;
        play.then(withFrame(&Frame::focusGained)).then(untilInPlay());
        play.then(frames(20)).then(withFrame(c.leave)).then(frames(2));
        play.then([&](Frame& frame) {
                EXPECT_TRUE(gameplayScreen().paused);
                EXPECT_FALSE(platform::pointerHeld());
                timeAway = gameCounters().timeLeft;
                frame.drawNext();
                return true;
            })
            .then([&](Frame& frame) {
                blackAway = blackShare(frame);
                return true;
            });
        // Back in front, and the pointer taken again with a click: still paused, the clock still.
        play.then(frames(60)).then(withFrame(&Frame::focusGained)).then(frames(1));
        play.then([](Frame& frame) {
                frame.buttonDown(SDL_BUTTON_LEFT);
                return true;
            })
            .then([](Frame& frame) {
                frame.buttonUp(SDL_BUTTON_LEFT);
                return true;
            })
            .then(frames(3))
            .then(act([&] {
                EXPECT_TRUE(platform::pointerHeld());
                EXPECT_TRUE(gameplayScreen().paused);
                EXPECT_EQ(gameCounters().timeLeft, timeAway);
            }));
        // P goes on: the clock runs, and the tower is drawn from the same device as before.
        press(play, SDL_SCANCODE_P);
        play.then(act([] { EXPECT_FALSE(gameplayScreen().paused); }));
        play.then(frames(60)).then([&](Frame& frame) {
            EXPECT_NEAR(gameCounters().timeLeft, timeAway - 3, 1);
            frame.drawNext();
            return true;
        });
        play.then([&](Frame& frame) {
            blackBack = blackShare(frame);
            return true;
        });
        EXPECT_EQ(play.run(game), 0);
        ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
        EXPECT_TRUE(game.messageBoxes().empty());
        EXPECT_GT(blackAway, 0.95);
        EXPECT_LT(blackBack, 0.7);
    }
}

// The title screen, a tower's opening fade and closing sequence, the results: the game goes on as
// it was, and the switch is not kept for later.
TEST(Focus, ASwitchAwayAtAnyOtherMomentChangesNothing) {
    struct Case {
        const char* label;
        std::function<void(Play&)> reach; // to the moment of the switch
        std::function<void(Play&)> after; // what must still hold
    };
    const Case cases[] = {
        {"the title screen", [](Play& play) { play.fromTheMenu().then(frames(30)); },
         [](Play& play) {
             play.then(frames(30)).then(act([] { EXPECT_EQ(currentRun().GameState, STATE_MENU); }));
             // The pointer is the desktop's until a click: Enter chooses NEW GAME.
             play.then(withFrame(&Frame::focusGained));
             press(play, SDL_SCANCODE_RETURN);
             play.then(untilInPlay()).then(frames(3)).then(act([] {
                 EXPECT_FALSE(gameplayScreen().paused);
             }));
         }},
        {"the opening fade",
         [](Play& play) {
             play.then(untilTrue([] {
                 return gameplayScreen().towerReady &&
                        gameplayScreen().overlays.towerFlow == FLOW_FADE_IN;
             }));
         },
         [](Play& play) {
             play.then(untilInPlay()).then(frames(3)).then(act([] {
                 EXPECT_FALSE(gameplayScreen().paused);
             }));
         }},
        {"the closing sequence",
         [](Play& play) {
             play.then(untilInPlay()).then(loadOneClickTower());
             clickCube(play, 3, 4);
             play.then(
                 untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }));
         },
         [](Play& play) {
             play.then(untilTrue([] { return currentRun().GameState == STATE_NEXT_TOWER; }));
             play.then(untilInPlay()).then(frames(3)).then(act([] {
                 EXPECT_FALSE(gameplayScreen().paused);
             }));
         }},
        {"the results",
         [](Play& play) {
             play.then(untilInPlay()).then(act([] { setScreenState(STATE_RESULTS); }));
             play.then(untilTrue([] { return resultsScreen().ready; }));
         },
         [](Play& play) {
             play.then(frames(30)).then(act([] {
                 EXPECT_EQ(currentRun().GameState, STATE_RESULTS);
                 EXPECT_FALSE(resultsScreen().leaving);
             }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GameRun game;
        Play play;
        play.then(withFrame(&Frame::focusGained));
        c.reach(play);
        play.then(withFrame(&Frame::focusLost)).then(frames(2)).then(act([] {
            EXPECT_FALSE(gameplayScreen().paused);
        }));
        c.after(play);
        EXPECT_EQ(play.run(game), 0);
        ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
        EXPECT_TRUE(game.messageBoxes().empty());
    }
}

// A game recorded across a switch away replays without one: the recorded switch pauses the
// replay at the same frame and every digest agrees; a live switch during the replay changes
// nothing.
TEST(Focus, ARecordingHoldsThePauseAndReplaysInStepWithoutTheSwitch) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path demo = folder.path() / "away.demo";
    // The game is started from the menu, as a player starts it, so that the replay starts it too.
    const auto playedAcrossASwitch = [](Play& play, bool live) {
        play.fromTheMenu().then(withFrame(&Frame::focusGained));
        chooseInMenu(play, CHOICE_NEW_GAME);
        play.then(untilInPlay()).then(frames(25));
        if (live) {
            play.then(withFrame(&Frame::focusLost));
        }
        play.then(frames(90));
        if (live) {
            play.then(withFrame(&Frame::focusGained));
        }
        play.then(frames(10));
        press(play, SDL_SCANCODE_P);
        play.then(frames(200));
    };
    int pausedAt = 0;
    const int recorded = runInChildProcess([&] {
        GameRun game;
        game.recordTo(demo.string());
        Play play;
        playedAcrossASwitch(play, true);
        play.everyFrame([&](Frame& frame) {
            if (pausedAt == 0 && gameplayScreen().paused) {
                pausedAt = frame.number;
                std::ofstream(demo.string() + ".paused") << pausedAt;
            }
        });
        EXPECT_EQ(play.run(game), 0);
        EXPECT_TRUE(play.finished());
        EXPECT_EQ(game.demoMessages(), "");
    });
    ASSERT_EQ(recorded, 0) << "the recording run failed";
    std::ifstream(demo.string() + ".paused") >> pausedAt;
    ASSERT_GT(pausedAt, 0);

    const std::string bytes = readFile(demo);
    const std::span<const uint8_t> file(reinterpret_cast<const uint8_t*>(bytes.data()),
                                        bytes.size());
    const DemoScan scan = scanDemo(file);
    ASSERT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
    DemoFrameReader reader(file, scan);
    DemoFrame frame;
    int switches = 0;
    while (reader.next(frame)) {
        switches += frame.focusLost;
    }
    EXPECT_EQ(switches, 1);

    const int replayed = runInChildProcess([&] {
        GameRun replay;
        replay.playFrom(demo.string());
        int replayPausedAt = 0;
        EXPECT_EQ(replay.run(
                      [&](Frame& played) {
                          if (replayPausedAt == 0 && gameplayScreen().paused) {
                              replayPausedAt = played.number;
                          }
                          // The player looks away from the replay: nothing of it changes.
                          if (played.number == pausedAt + 150) {
                              played.focusGained();
                          }
                          if (played.number == pausedAt + 152) {
                              played.focusLost();
                          }
                      },
                      20000),
                  0);
        EXPECT_EQ(replay.demoMessages(), "");
        EXPECT_EQ(replayPausedAt, pausedAt);
        const DemoReport report = demoReport();
        EXPECT_EQ(report.framesPlayed, scan.playableFrames);
        EXPECT_EQ(report.outOfStepAt, 0u);
        EXPECT_EQ(report.checksInStep, scan.playableFrames / DEMO_DIGEST_INTERVAL);
    });
    EXPECT_EQ(replayed, 0) << "the replay failed";
}
