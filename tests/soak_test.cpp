// The random-input soak, a few thousand frames of it (tests/soak/ runs it as long as asked).

#include <gtest/gtest.h>

#include <cstring>

#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "fx/particle_system.h"
#include "platform/os/faults.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "results/results_screen.h"
#include "settings/settings.h"
#include "tests/allocation_count.h"
#include "tests/soak.h"
#include "tests/test_kind.h"

TEST_KIND("Soak", TEST_PROGRAM);
TEST_KIND("SoakSeed", TEST_PROGRAM);

// A hundred thousand frames in all, in runs of a quarter each; under the sanitizers, which watch
// every access and allocation the game makes, a million. A seed also picks the screen size, the
// colour depth and the filtering.
#ifdef LUMENSPIRE_SANITIZED
constexpr int32_t kFramesPerSeed = 250000;
#else
constexpr int32_t kFramesPerSeed = 25000;
#endif

class SoakSeed : public testing::TestWithParam<uint32_t> {};

TEST_P(SoakSeed, RandomFramesKeepEveryInvariant) {
    SoakOptions options;
    options.frames = kFramesPerSeed;
    options.seed = GetParam();
    const SoakReport report = runSoak(options);
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.framesRun, options.frames) << report.endReason;
    EXPECT_EQ(report.messageBoxes, 0);
    EXPECT_EQ(report.violations, 0) << report.firstViolations[0] << "\n"
                                    << report.firstViolations[1];
    if (allocationsCounted) {
        EXPECT_EQ(report.allocations, 0);
    }
    // Every screen was reached, by real input only, and the run lasted its frames.
    EXPECT_GT(report.menuFrames, 0);
    EXPECT_GT(report.playingFrames, 0);
    EXPECT_GT(report.pausedFrames, 0);
    EXPECT_GT(report.helpFrames, 0);
    EXPECT_GE(report.gamesStarted, 2);
    EXPECT_GT(report.towersLost, 0);
    EXPECT_GT(report.gamesLeft + report.gamesOver, 0); // a game ended and the menu came back
    // Games ended, and their results were shown and left (a GAME OVER paused and left with ESC
    // may go straight to the title screen).
    EXPECT_GT(report.resultsShown, 0);
    EXPECT_GT(report.resultsFrames, report.resultsShown);
    EXPECT_NE(report.lastState, STATE_QUIT);
    EXPECT_GT(report.exitsTurnedBack, 0); // EXIT was chosen at random, and taken back
}

INSTANTIATE_TEST_SUITE_P(Soak, SoakSeed, testing::Values(20261218u, 7u, 23u, 1u));

// Seed 11 once chose EXIT at random so late in the menu's fade that the program ended before
// NEW GAME could take it back.
TEST(Soak, AnExitChosenLateInAFadeIsTakenBackInTime) {
    SoakOptions options;
    options.frames = 14500;
    options.seed = 11;
    const SoakReport report = runSoak(options);
    EXPECT_EQ(report.framesRun, options.frames) << report.endReason;
    EXPECT_STREQ(report.endReason, "");
    EXPECT_GT(report.exitsTurnedBack, 0);
}

// A run that ends before its frames says where it stood and why, and counts nothing of the
// way out as the game's.
TEST(Soak, ARunThatEndsEarlySaysWhereAndWhy) {
    platform::injectFault(platform::FAULT_DEVICE_CREATE);
    SoakOptions options;
    options.frames = 100;
    const SoakReport report = runSoak(options);
    platform::clearFaults();
    EXPECT_EQ(report.framesRun, 0);
    EXPECT_EQ(report.messageBoxes, 1);
    EXPECT_STREQ(report.endReason,
                 "stopped before the first frame: a fatal error: DX - no access to main dx driver");
    EXPECT_LT(report.allocations, 0); // no frame was counted
}

// With little patience the soak leads on itself: NEW GAME clicked, the game paused and left.
TEST(Soak, ScreensThatLastLongAreLeftByRealInput) {
    SoakOptions options;
    options.frames = 900;
    options.seed = 5;
    options.menuPatience = 20;
    options.gamePatience = 60;
    const SoakReport report = runSoak(options);
    EXPECT_EQ(report.exitCode, 0);
    EXPECT_EQ(report.framesRun, options.frames);
    EXPECT_EQ(report.violations, 0) << report.firstViolations[0];
    EXPECT_GT(report.newGameClicks, 0);
    EXPECT_GT(report.pauseExits, 0);
    EXPECT_GE(report.gamesStarted, report.pauseExits);
}

// Each check catches the state it is there for.
TEST(Soak, TheInvariantsCatchWhatTheyGuard) {
    // A sound moment: the menu on an 800 x 600 screen over an empty tower.
    static TowerGrid grid;
    RunMoment sound;
    sound.GameState = STATE_MENU;
    sound.towerGrid = &grid;
    sound.frameTime = {1.0f / 60.0f, 60.0f, 60.0f}; // as after the first tick
    selectDisplayProfile(1, sound.displayProfile);
    const struct {
        const char* what;
        void (*breakIt)(RunMoment&);
        const char* message;
    } cases[] = {
        {"a hole under a cube",
         [](RunMoment&) {
             grid[3][8].colour = 0;
             grid[3][7].colour = 2;
             grid[3][9].colour = 2;
         },
         "column 3 row 8 is empty under a cube"},
        {"a colour off the ladder", [](RunMoment&) { grid[5][9].colour = 9; }, "holds colour 9"},
        {"a fourth life", [](RunMoment& m) { m.gameCounters.lives = 4; }, "lives 4"},
        {"negative time", [](RunMoment& m) { m.gameCounters.timeLeft = -1; }, "time left -1"},
        {"a 21st tower", [](RunMoment& m) { m.gameCounters.towersLeft = 21; }, "towers left 21"},
        {"601 particle vertices", [](RunMoment& m) { m.particleVertexCursor = 601; },
         "601 particle vertices"},
        {"the cursor off the screen", [](RunMoment& m) { m.inputState.cursorX = 10000.0f; },
         "cursor at 10000"},
        {"an unknown screen state", [](RunMoment& m) { m.GameState = 12345; }, "GameState 12345"},
        {"a frame of no time", [](RunMoment& m) { m.frameTime.frameFactor = 0.0f; },
         "frame factor 0"},
        {"best scores out of order",
         [](RunMoment& m) {
             m.results.ready = true;
             m.results.table.rows[0].score = 5;
             m.results.table.rows[1].score = 10;
             m.results.table.count = 2;
         },
         "row 1 of the best scores"},
        {"a mark below the table",
         [](RunMoment& m) {
             m.results.ready = true;
             m.results.row = 0;
         },
         "a table of 0 rows marks row 0"},
    };
    char message[200];
    ASSERT_TRUE(checkRunInvariants(sound, message, sizeof message)) << message;
    static TowerGrid saved;
    for (const auto& c : cases) {
        std::memcpy(saved, grid, sizeof saved);
        RunMoment broken = sound;
        c.breakIt(broken);
        EXPECT_FALSE(checkRunInvariants(broken, message, sizeof message)) << c.what;
        EXPECT_NE(std::strstr(message, c.message), nullptr) << c.what << ": " << message;
        std::memcpy(grid, saved, sizeof saved);
    }
    // A running drop may leave a hole for the frames it takes.
    grid[3][7].colour = 2;
    sound.dropping = true;
    sound.dropSlots[DROP_CENTRE] = {true, false, 3, 8, 0.0f};
    EXPECT_TRUE(checkRunInvariants(sound, message, sizeof message)) << message;
}
