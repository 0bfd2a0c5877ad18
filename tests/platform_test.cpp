#include <thread>
#include <time.h>

#include <gtest/gtest.h>

#include <SDL.h>

#include "devices/window_devices.h"
#include "platform/gl/device.h"
#include "platform/os/clock.h"
#include "platform/os/input.h"
#include "platform/os/random.h"
#include "platform/os/resources.h"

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

TEST(Input, ATapOrAChordBetweenTwoPollsReadsAsDownInTheNextPollOnly) {
    platform::resetInput();
    uint8_t keys[256];
    platform::MouseState state;

    // Pressed and released before the frame polls: seen once, as a press.
    platform::noteKeyEvent(SDL_SCANCODE_P, true);
    platform::noteKeyEvent(SDL_SCANCODE_P, false);
    platform::noteMouseButton(SDL_BUTTON_LEFT, true);
    platform::noteMouseButton(SDL_BUTTON_LEFT, false);
    platform::readInput(keys, state);
    EXPECT_EQ(keys[KEY_P], 0x80);
    EXPECT_EQ(state.buttons[0], 0x80);
    platform::readInput(keys, state);
    EXPECT_EQ(keys[KEY_P], 0);
    EXPECT_EQ(state.buttons[0], 0);

    // A key held stays down; a press wiped by a lost focus is not replayed.
    platform::noteKeyEvent(SDL_SCANCODE_H, true);
    platform::noteMouseButton(SDL_BUTTON_RIGHT, true);
    platform::clearInputState();
    platform::readInput(keys, state);
    EXPECT_EQ(keys[KEY_H], 0);
    EXPECT_EQ(state.buttons[1], 0);
    platform::noteKeyEvent(SDL_SCANCODE_LEFT, true);
    for (int poll = 0; poll < 2; ++poll) {
        platform::readInput(keys, state);
        EXPECT_EQ(keys[KEY_LEFT], 0x80);
    }
    platform::noteKeyEvent(SDL_SCANCODE_LEFT, false);

    // A chord whose modifier went down before the last poll and up before this one is read whole.
    platform::noteKeyEvent(SDL_SCANCODE_RALT, true, KMOD_RALT);
    platform::readInput(keys, state);
    platform::noteKeyEvent(SDL_SCANCODE_RETURN, true, KMOD_RALT);
    platform::noteKeyEvent(SDL_SCANCODE_RETURN, false, KMOD_RALT);
    platform::noteKeyEvent(SDL_SCANCODE_RALT, false);
    platform::readInput(keys, state);
    EXPECT_EQ(keys[KEY_RETURN], 0x80);
    EXPECT_EQ(keys[KEY_RALT], 0x80);
    EXPECT_EQ(keys[KEY_LALT], 0);
    platform::readInput(keys, state);
    EXPECT_EQ(keys[KEY_RALT], 0);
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
