// The random-input soak, a few thousand frames of it (tests/soak/ runs it as long as asked).

#include <gtest/gtest.h>

#include <cstring>

#include "fx/particle_system.h"
#include "platform/faults.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "clock/frame_clock.h"
#include "frame/game_state.h"
#include "settings/settings.h"
#include "devices/window_devices.h"
#include "tests/allocation_count.h"
#include "tests/soak.h"

// A hundred thousand frames in all, in runs of a quarter each: a seed also picks the screen size,
// the colour depth and the filtering.
class SoakSeed : public testing::TestWithParam<uint32_t> {};

TEST_P(SoakSeed, RandomFramesKeepEveryInvariant) {
    SoakOptions options;
    options.frames = 25000;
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
    selectDisplayProfile();
    const struct {
        const char* what;
        void (*breakIt)();
        const char* message;
    } cases[] = {
        {"a hole under a cube",
         [] {
             towerGrid[3][8].colour = 0;
             towerGrid[3][7].colour = 2;
             towerGrid[3][9].colour = 2;
         },
         "column 3 row 8 is empty under a cube"},
        {"a colour off the ladder", [] { towerGrid[5][9].colour = 9; }, "holds colour 9"},
        {"a fourth life", [] { gameCounters.lives = 4; }, "lives 4"},
        {"negative time", [] { gameCounters.timeLeft = -1; }, "time left -1"},
        {"a 21st tower", [] { gameCounters.towersLeft = 21; }, "towers left 21"},
        {"601 particle vertices", [] { particleVertexCursor = 601; }, "601 particle vertices"},
        {"the cursor off the screen", [] { inputState.cursorX = 10000.0f; }, "cursor at 10000"},
        {"an unknown screen state", [] { GameState = 12345; }, "GameState 12345"},
        {"a frame of no time", [] { frameFactor = 0.0f; }, "frame factor 0"},
    };
    char message[200];
    GameState = STATE_MENU;
    frameFactor = 1.0f / 60.0f; // as after the first tick
    fps = 60.0f;
    ASSERT_TRUE(checkRunInvariants(message, sizeof message)) << message;
    for (const auto& c : cases) {
        const GameCounters counters = gameCounters;
        const int cursor = particleVertexCursor;
        const InputState input = inputState;
        const float factor = frameFactor;
        static TowerGrid saved;
        std::memcpy(saved, towerGrid, sizeof saved);
        c.breakIt();
        EXPECT_FALSE(checkRunInvariants(message, sizeof message)) << c.what;
        EXPECT_NE(std::strstr(message, c.message), nullptr) << c.what << ": " << message;
        std::memcpy(towerGrid, saved, sizeof saved);
        gameCounters = counters;
        particleVertexCursor = cursor;
        inputState = input;
        frameFactor = factor;
        GameState = STATE_MENU;
    }
    // A running drop may leave a hole for the frames it takes.
    towerGrid[3][7].colour = 2;
    requestDrop(DROP_CENTRE, 3, 8);
    EXPECT_TRUE(checkRunInvariants(message, sizeof message)) << message;
}
