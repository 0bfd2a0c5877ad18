#include <algorithm>
#include <thread>
#include <time.h>
#include <vector>

#include <gtest/gtest.h>

#include <SDL.h>

#include "devices/window_devices.h"
#include "platform/gl/device.h"
#include "platform/os/clock.h"
#include "platform/os/events.h"
#include "platform/os/input.h"
#include "platform/os/random.h"
#include "platform/os/resources.h"
#include "platform/os/window.h"
#include "tests/test_kind.h"

TEST_KIND("Present", TEST_PROGRAM);

TEST(Random, FollowsTheClassicSequenceAndStaysInRange) {
    platform::seedRandom(1);
    EXPECT_EQ(platform::nextRandom(), 41);
    EXPECT_EQ(platform::nextRandom(), 18467);
    EXPECT_EQ(platform::nextRandom(), 6334);
    platform::seedRandom(0xDEADBEEF);
    int largest = 0;
    for (int i = 0; i < 100000; ++i) {
        int value = platform::nextRandom();
        ASSERT_GE(value, 0);
        largest = std::max(largest, value);
    }
    EXPECT_EQ(largest, platform::RANDOM_MAX);
}

TEST(Random, TheSameSeedGivesTheSameSequence) {
    platform::seedRandom(12345);
    int first[8];
    for (int& value : first) {
        value = platform::nextRandom();
    }
    platform::seedRandom(12345);
    for (int value : first) {
        EXPECT_EQ(platform::nextRandom(), value);
    }
}

namespace {
uint32_t monotonicMilliseconds() {
    timespec now{};
    EXPECT_EQ(clock_gettime(CLOCK_MONOTONIC, &now), 0);
    return static_cast<uint32_t>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                                 static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}
} // namespace

// The seed of every run comes from this clock, so it must count from the machine's start: a
// clock started with the program would give nearly the same seed to every run.
TEST(Clock, TheMillisecondClockCountsFromTheMachinesStart) {
    // Two reads some milliseconds apart, as two runs started at different moments make them;
    // each lies between the system clock's reads around it (differences wrap as the count does).
    uint32_t reads[2];
    for (int i = 0; i < 2; ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        uint32_t before = monotonicMilliseconds();
        reads[i] = platform::millisecondClock();
        uint32_t after = monotonicMilliseconds();
        EXPECT_LE(reads[i] - before, after - before)
            << "read " << i << ": " << reads[i] << " outside " << before << ".." << after;
    }
    EXPECT_GE(reads[1] - reads[0], 30u);
    EXPECT_LT(reads[1] - reads[0], 60000u);
    // A test clock takes its place, and the real one comes back after it.
    platform::TestClock clock;
    clock.milliseconds = 7;
    platform::installTestClock(&clock);
    EXPECT_EQ(platform::millisecondClock(), 7u);
    platform::installTestClock(nullptr);
    uint32_t before = monotonicMilliseconds();
    uint32_t read = platform::millisecondClock();
    EXPECT_LE(read - before, monotonicMilliseconds() - before);
}

TEST(Input, ScancodesMapToTheClassicKeyCodes) {
    struct Case {
        SDL_Scancode scancode;
        uint8_t code;
    };
    const Case cases[] = {
        {SDL_SCANCODE_ESCAPE, KEY_ESCAPE}, {SDL_SCANCODE_MINUS, KEY_MINUS},
        {SDL_SCANCODE_EQUALS, KEY_EQUALS}, {SDL_SCANCODE_P, KEY_P},
        {SDL_SCANCODE_H, KEY_H},           {SDL_SCANCODE_LEFT, KEY_LEFT},
        {SDL_SCANCODE_RIGHT, KEY_RIGHT},   {SDL_SCANCODE_A, 0x1E},
        {SDL_SCANCODE_RETURN, 0x1C},       {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_F12, 0x58},          {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_DELETE, 0xD3},       {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(platform::keyCodeOfScancode(test.scancode), test.code)
            << SDL_GetScancodeName(test.scancode);
    }
}

namespace {

platform::Event keyEvent(uint8_t key, bool down, uint16_t modifiers = 0) {
    platform::Event event;
    event.kind = down ? platform::EVENT_KEY_DOWN : platform::EVENT_KEY_UP;
    event.key = key;
    event.modifiers = modifiers;
    return event;
}

platform::Event buttonEvent(platform::MouseButton button, bool down) {
    platform::Event event;
    event.kind = down ? platform::EVENT_BUTTON_DOWN : platform::EVENT_BUTTON_UP;
    event.button = button;
    return event;
}

platform::Event focusLost() {
    platform::Event event;
    event.kind = platform::EVENT_FOCUS_LOST;
    return event;
}

} // namespace

TEST(Input, ATapOrAChordBetweenTwoReadsReadsAsDownInTheNextReadOnly) {
    platform::PendingInput input;
    uint8_t keys[256];
    platform::MouseState state;
    const auto take = [&input](const platform::Event& event) {
        platform::takeInputEvent(input, event);
    };

    // Pressed and released before the frame reads: seen once, as a press.
    take(keyEvent(KEY_P, true));
    take(keyEvent(KEY_P, false));
    take(buttonEvent(platform::MOUSE_LEFT, true));
    take(buttonEvent(platform::MOUSE_LEFT, false));
    platform::readInput(input, keys, state);
    EXPECT_EQ(keys[KEY_P], 0x80);
    EXPECT_EQ(state.buttons[0], 0x80);
    platform::readInput(input, keys, state);
    EXPECT_EQ(keys[KEY_P], 0);
    EXPECT_EQ(state.buttons[0], 0);

    // A key held stays down; a press wiped by a lost focus is not replayed.
    take(keyEvent(KEY_H, true));
    take(buttonEvent(platform::MOUSE_RIGHT, true));
    take(focusLost());
    platform::readInput(input, keys, state);
    EXPECT_EQ(keys[KEY_H], 0);
    EXPECT_EQ(state.buttons[1], 0);
    take(keyEvent(KEY_LEFT, true));
    for (int read = 0; read < 2; ++read) {
        platform::readInput(input, keys, state);
        EXPECT_EQ(keys[KEY_LEFT], 0x80);
    }
    take(keyEvent(KEY_LEFT, false));

    // A chord whose modifier went down before the last read and up before this one is read whole.
    take(keyEvent(KEY_RALT, true, platform::KEY_MODIFIER_RALT));
    platform::readInput(input, keys, state);
    take(keyEvent(KEY_RETURN, true, platform::KEY_MODIFIER_RALT));
    take(keyEvent(KEY_RETURN, false, platform::KEY_MODIFIER_RALT));
    take(keyEvent(KEY_RALT, false));
    platform::readInput(input, keys, state);
    EXPECT_EQ(keys[KEY_RETURN], 0x80);
    EXPECT_EQ(keys[KEY_RALT], 0x80);
    EXPECT_EQ(keys[KEY_LALT], 0);
    platform::readInput(input, keys, state);
    EXPECT_EQ(keys[KEY_RALT], 0);
}

TEST(Input, MotionAndTheWheelAddUpUntilTheReadEvenOverALostFocus) {
    platform::PendingInput input;
    platform::Event motion;
    motion.kind = platform::EVENT_POINTER_MOVED;
    motion.dx = 7;
    motion.dy = -3;
    platform::Event wheel;
    wheel.kind = platform::EVENT_WHEEL;
    wheel.wheel = -1;
    platform::takeInputEvent(input, motion);
    platform::takeInputEvent(input, wheel);
    platform::takeInputEvent(input, focusLost());
    platform::takeInputEvent(input, motion);
    uint8_t keys[256];
    platform::MouseState state;
    platform::readInput(input, keys, state);
    EXPECT_EQ(state.dx, 14);
    EXPECT_EQ(state.dy, -6);
    EXPECT_EQ(state.wheel, -120);
    platform::readInput(input, keys, state);
    EXPECT_EQ(state.dx, 0);
    EXPECT_EQ(state.dy, 0);
    EXPECT_EQ(state.wheel, 0);
}

TEST(Input, NoTwoScancodesShareAKeyCode) {
    int owners[256] = {};
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        uint8_t code = platform::keyCodeOfScancode(scancode);
        if (code != 0) {
            EXPECT_EQ(owners[code], 0) << "code " << int(code) << " scancode " << scancode;
            owners[code] = scancode;
        }
    }
}

TEST(Resources, AnUnknownIdFindsNothing) {
    platform::ResourceData data = platform::findResource(platform::RESOURCE_PICTURE, 99999);
    EXPECT_EQ(data.bytes, nullptr);
    EXPECT_EQ(data.size, 0u);
}

// Dropped pages come back from the program file as they were; memory that is no resource's
// (a caller's own picture) is never dropped, which would zero it.
TEST(Resources, ReleasedPagesReadBackAsTheyWereAndOtherMemoryIsLeftAlone) {
    platform::ResourceData music = platform::findResource(platform::RESOURCE_SOUND, 180);
    ASSERT_NE(music.bytes, nullptr);
    ASSERT_GT(music.size, 3u * 4096u); // whole pages to drop
    const std::vector<unsigned char> before(music.bytes, music.bytes + music.size);
    platform::releaseResourcePages(music);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), music.bytes));

    std::vector<unsigned char> own(64 * 4096, 0x5A);
    platform::releaseResourcePages({own.data(), own.size()});
    EXPECT_TRUE(std::all_of(own.begin(), own.end(), [](unsigned char c) { return c == 0x5A; }));
}

TEST(Present, TheTargetFillsTheWindowWithItsAspectKept) {
    const struct {
        int targetWidth, targetHeight, windowWidth, windowHeight;
        platform::PresentRect shown;
    } cases[] = {
        {800, 600, 1024, 768, {0, 0, 1024, 768}},     // same shape: no bars
        {640, 480, 1920, 1080, {240, 0, 1440, 1080}}, // wider window: bars left and right
        {1024, 768, 1280, 1024, {0, 32, 1280, 960}},  // taller window: bars above and below
        {640, 480, 1366, 768, {171, 0, 1024, 768}},   // an odd pixel left over goes right
        {1024, 768, 1280, 720, {160, 0, 960, 720}},   // a smaller display: scaled down to fit
        {1024, 768, 800, 600, {0, 0, 800, 600}},      {640, 480, 0, 0, {0, 0, 0, 0}}, // minimised
    };
    for (const auto& c : cases) {
        platform::PresentRect got =
            platform::fitTarget(c.targetWidth, c.targetHeight, c.windowWidth, c.windowHeight);
        SCOPED_TRACE(testing::Message() << c.targetWidth << "x" << c.targetHeight << " in "
                                        << c.windowWidth << "x" << c.windowHeight);
        EXPECT_EQ(got.x, c.shown.x);
        EXPECT_EQ(got.y, c.shown.y);
        EXPECT_EQ(got.width, c.shown.width);
        EXPECT_EQ(got.height, c.shown.height);
    }
}

TEST(WindowPlace, TheWindowAndItsFrameFitTheUsableAreaCentred) {
    const platform::FrameWidths frame{1, 1, 20, 5};
    const struct {
        int width, height;            // asked
        int left, top, right, bottom; // the usable area
        platform::FrameWidths frame;
        platform::WindowPlace place; // the client's corner and size
    } cases[] = {
        // Room to spare: as asked, centred with its frame.
        {800, 600, 0, 0, 1024, 768, frame, {112, 91, 800, 600}},
        // As large as the screen: the frame's height comes off, the shape kept.
        {1024, 768, 0, 0, 1024, 768, frame, {17, 20, 990, 743}},
        {1024, 768, 0, 0, 1280, 720, frame, {177, 20, 926, 695}},
        // A panel along the top: the area starts below it.
        {1024, 768, 0, 30, 1024, 768, frame, {37, 50, 950, 713}},
        // No frame (no window manager): the area itself.
        {1024, 768, 0, 0, 1024, 768, {}, {0, 0, 1024, 768}},
        // A frame larger than the area leaves the size asked.
        {640, 480, 0, 0, 20, 20, frame, {1, 20, 640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.width << "x" << c.height << " in " << c.right << "x" << c.bottom);
        const platform::WindowPlace got =
            platform::fitWindowToArea(c.width, c.height, c.left, c.top, c.right, c.bottom, c.frame);
        EXPECT_EQ(got.x, c.place.x);
        EXPECT_EQ(got.y, c.place.y);
        EXPECT_EQ(got.width, c.place.width);
        EXPECT_EQ(got.height, c.place.height);
    }
}
