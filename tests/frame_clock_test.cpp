/*
 * Checks how far a fade moves per frame at a given frame rate, and how ticks of the frame clock
 * become the frame time that fades read. The fade tests put a frame time in place directly and
 * need no clock. The clock tests run on a test clock whose count they move by hand, so elapsed
 * time is exact: set up first, then advance, then tick. The last test makes set-up fail and
 * follows the message to the box shown to the player.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "clock/frame_clock.h"
#include "errors/error_log.h"
#include "platform/os/clock.h"
#include "platform/os/message_box.h"
#include "tests/temp_folder.h"

namespace {

TEST(FadeStep, StepGrowsAsTheFrameRateFalls) {
    // NaN compares false with any threshold, and the table expects the smallest step for it, as
    // for an infinite rate.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        float fps;
        int step;
    } cases[] = {
        {5000.0f, 1}, {100.0f, 1}, {99.9f, 2}, {90.0f, 2},    {89.9f, 3}, {80.0f, 3},
        {79.9f, 4},   {70.0f, 4},  {69.9f, 5}, {60.0f, 5},    {59.9f, 6}, {50.0f, 6},
        {49.9f, 7},   {40.0f, 7},  {39.9f, 8}, {30.0f, 8},    {29.9f, 9}, {20.0f, 9},
        {19.9f, 10},  {1.0f, 10},  {nan, 1},   {infinity, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fps);
        setFrameTime({1.0f / c.fps, c.fps, c.fps});
        // Starting at 100 keeps even the largest step, 10, clear of both bounds (90 and 110), so
        // only the step size is measured.
        EXPECT_EQ(fadeStep(100, 255, true), 100 + c.step);
        EXPECT_EQ(fadeStep(100, 0, false), 100 - c.step);
    }
}

TEST(FadeStep, StopsAtTheBound) {
    const struct {
        float fps;
        int value, bound;
        bool up;
        int expected;
    } cases[] = {
        {120.0f, 250, 255, true, 251},
        {15.0f, 250, 255, true, 255},
        {35.0f, 3, 0, false, 0},
        {120.0f, 255, 255, true, 255},
        {15.0f, 0, 0, false, 0},
        {120.0f, 300, 255, true, 255}, // already beyond: back to the bound in one call
        {120.0f, -40, 0, false, 0},
        {15.0f, 0, 255, true, 10},
        {15.0f, INT_MAX, INT_MAX, true, INT_MAX}, // the ends of the range clamp, never wrap
        {15.0f, INT_MIN, INT_MIN, false, INT_MIN},
        {15.0f, INT_MAX - 3, INT_MAX, true, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.up ? " up to " : " down to ") << c.bound
                                        << " at " << c.fps << " fps");
        setFrameTime({1.0f / c.fps, c.fps, c.fps});
        // At 15 fps the step is 10: 250 would reach 260 and stops at 255, while 0 simply becomes
        // 10.
        EXPECT_EQ(fadeStep(c.value, c.bound, c.up), c.expected);
    }
}

class FrameClock : public ::testing::Test {
  protected:
    void SetUp() override { platform::installTestClock(&clock); }
    // The installed pointer refers to a member of the fixture, so it is withdrawn before the
    // fixture is destroyed.
    void TearDown() override { platform::installTestClock(nullptr); }

    platform::TestClock clock;
};

TEST_F(FrameClock, FirstTickCoversTheTimeSinceSetUp) {
    clock.frequency = 1000000;
    ASSERT_TRUE(initFrameClock());
    // 2,500,000 counts at 1,000,000 a second make the 2.5 s expected below.
    clock.now += 2500000;
    tickFrameClock();
    EXPECT_NEAR(frameTime().frameFactor, 2.5f, 1e-6f);
    EXPECT_EQ(frameTime().fps, 1.0f / frameTime().frameFactor);
    EXPECT_EQ(frameTime().cursorSpeed, frameTime().fps);
}

TEST_F(FrameClock, QuickTicksWaitForTheFloatTimeToMove) {
    // A nanosecond counter read once a microsecond: after an hour the float seconds move only
    // every 2^-12 s, so each tick must read a few hundred times before time changes.
    clock.frequency = 1000000000;
    clock.stepPerRead = 1000;
    ASSERT_TRUE(initFrameClock());
    clock.now += 3600LL * 1000000000;
    // This tick takes up the whole hour, so the ticks in the loop measure only the short steps
    // after it.
    tickFrameClock();
    for (int tick = 0; tick < 2; ++tick) {
        SCOPED_TRACE(tick);
        const int64_t before = clock.now;
        tickFrameClock();
        EXPECT_GT(frameTime().frameFactor, 0.0f);
        EXPECT_LT(frameTime().frameFactor, 0.001f);
        // Each read adds 1000 counts, so the quotient is the number of reads: about 244 for a step
        // of 2^-12 s.
        EXPECT_GT((clock.now - before) / clock.stepPerRead, 100);
        EXPECT_TRUE(std::isfinite(frameTime().fps));
        EXPECT_EQ(frameTime().fps, 1.0f / frameTime().frameFactor);
        EXPECT_EQ(frameTime().cursorSpeed, frameTime().fps);
    }
}

TEST_F(FrameClock, SetUpFailuresAreLogged) {
    const struct {
        const char* message;
        std::function<void(platform::TestClock&)> breakClock;
    } cases[] = {
        {"QPF - cannot initialize QueryPerformanceFrequency",
         [](platform::TestClock& c) { c.failFrequency = true; }},
        {"QPF - bad frequency", [](platform::TestClock& c) { c.frequency = 0; }},
        {"QPF - cannot initialize QueryPerformanceCounter",
         [](platform::TestClock& c) { c.failCounter = true; }},
    };
    TempFolder folder;
    ScopedWorkingDirectory inFolder(folder.path());
    std::vector<platform::ShownMessageBox> boxes;
    platform::recordMessageBoxes(&boxes);
    initErrorLog();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        // Assigned in place, so the installed pointer stays good and the previous case's failure
        // is cleared.
        clock = platform::TestClock{};
        c.breakClock(clock);
        boxes.clear();
        EXPECT_FALSE(initFrameClock());
        // Set-up itself only returns false; the box appears with this call.
        reportFatalError();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].caption, "Fatal error");
    }
    // The recorder points at a local vector, so it is detached before the vector goes.
    platform::recordMessageBoxes(nullptr);
}

} // namespace
