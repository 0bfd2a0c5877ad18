/*
 * Moves the cursor by raw mouse counts and checks where it comes to rest, both at the edges of
 * each screen size and over very short and very long frame times. The tests share one input state,
 * display profile, frame factor and cursor speed, so each test must set the profile and both
 * factors before its first move. A check then runs in three steps: place the cursor, move it
 * through moveCursor, compare the result.
 */
#include <gtest/gtest.h>

#include <climits>

#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "platform/os/clock.h"
#include "settings/settings.h"
#include "tests/test_kind.h"

TEST_KIND("Cursor", TEST_PROGRAM);

namespace {

// The cursor over one screen, moved as the shell moves it after each poll.
DisplayProfile displayProfile;
InputState inputState;
float frameFactor = 0.0f;
float cursorSpeed = 1.0f;

void selectProfile(int32_t index) {
    selectDisplayProfile(index, displayProfile);
}

// Sets the raw position only: cursorPos and the two fractions stay stale until moveBy runs, which
// is why even a case without motion goes through a move by 0, 0.
void placeCursor(float x, float y) {
    inputState.cursorX = x;
    inputState.cursorY = y;
}

void moveBy(int32_t dx, int32_t dy) {
    inputState.mouse.dx = dx;
    inputState.mouse.dy = dy;
    moveCursor(inputState, frameFactor, cursorSpeed, displayProfile);
}

// The cursor's published fields agree with its position.
void expectCursorAt(float x, float y) {
    EXPECT_EQ(inputState.cursorX, x);
    EXPECT_EQ(inputState.cursorY, y);
    EXPECT_EQ(inputState.cursorPos.x, x);
    EXPECT_EQ(inputState.cursorPos.y, y);
    EXPECT_EQ(inputState.cursorFracX, x / static_cast<float>(displayProfile.screenWidth));
    EXPECT_EQ(inputState.cursorFracY, y / static_cast<float>(displayProfile.screenHeight));
    EXPECT_GE(inputState.cursorFracX, 0.0f);
    // Strictly below 1: at 640 wide the furthest position gives 633 / 640, about 0.989.
    EXPECT_LT(inputState.cursorFracX, 1.0f);
    EXPECT_GE(inputState.cursorFracY, 0.0f);
    EXPECT_LT(inputState.cursorFracY, 1.0f);
}

TEST(Cursor, StaysOnTheScreen) {
    selectProfile(0); // 640 x 480: the cursor ranges over 0..633 x 0..473
    // 1/128 times 128 is exactly 1 in floats, so the expected positions can be compared for
    // equality.
    frameFactor = 0.0078125f;
    cursorSpeed = 128.0f;
    const struct {
        float x, y;
        int32_t dx, dy;
        float expectedX, expectedY;
    } cases[] = {
        {100, 100, -150, 0, 0, 100},
        {600, 100, 100, 0, 633, 100},
        {100, 10, 0, -11, 100, 0},
        {100, 470, 0, 50, 100, 473},
        {633, 473, 0, 0, 633, 473},
        {632, 472, 1, 1, 633, 473},
        {5, 5, -5, -5, 0, 0},
        {0, 0, INT32_MAX, INT32_MAX, 633, 473},
        {633, 473, INT32_MIN, INT32_MIN, 0, 0},
        {-20, 900, 0, 0, 0, 473}, // a stray position is pulled back as well
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.x << ", " << c.y << ") by (" << c.dx << ", " << c.dy << ")");
        placeCursor(c.x, c.y);
        moveBy(c.dx, c.dy);
        expectCursorAt(c.expectedX, c.expectedY);
    }
}

TEST(Cursor, FarCornerAtEachScreenSize) {
    frameFactor = 0.01f;
    cursorSpeed = 100.0f;
    for (int32_t index : {0, 1, 2}) {
        SCOPED_TRACE(index);
        selectProfile(index);
        placeCursor(0, 0);
        // Further than the widest screen, so only the limit decides where the cursor stops.
        moveBy(5000, 5000);
        expectCursorAt(static_cast<float>(displayProfile.screenWidth - 7),
                       static_cast<float>(displayProfile.screenHeight - 7));
    }
}

TEST(Cursor, FollowsTheRawCountsAtAnyFrameRate) {
    selectProfile(2);
    platform::TestClock clock;
    clock.frequency = 1000000;
    platform::installTestClock(&clock);
    ASSERT_TRUE(initFrameClock());
    // Frame times from a microsecond to a quarter second, then the coarse float time of a game
    // left running for a day.
    for (int64_t ticks : {1LL, 333LL, 16667LL, 250000LL, 86400LL * 1000000}) {
        SCOPED_TRACE(ticks);
        // The ticks add up at 1,000,000 a second, so 16667 is about a sixtieth of a second.
        clock.now += ticks;
        tickFrameClock();
        frameFactor = frameTime().frameFactor;
        cursorSpeed = frameTime().cursorSpeed;
        placeCursor(300, 200);
        moveBy(17, -9);
        // Not an exact comparison, since factor and speed come rounded from the clock: 300 + 17
        // and 200 - 9, whatever the frame time.
        EXPECT_NEAR(inputState.cursorX, 317.0f, 1e-3f);
        EXPECT_NEAR(inputState.cursorY, 191.0f, 1e-3f);
    }
    platform::installTestClock(nullptr);
}

} // namespace
