#include "platform/os/clock.h"

#include <time.h>

#include <SDL.h>

namespace platform {

namespace {
TestClock* testClock = nullptr;
}

void installTestClock(TestClock* clock) {
    testClock = clock;
}

bool queryPerformanceFrequency(int64_t& frequency) {
    if (testClock) {
        if (testClock->failFrequency) {
            return false;
        }
        frequency = testClock->frequency;
        return true;
    }
    frequency = static_cast<int64_t>(SDL_GetPerformanceFrequency());
    return true;
}

bool queryPerformanceCounter(int64_t& count) {
    if (testClock) {
        if (testClock->failCounter) {
            return false;
        }
        count = testClock->now;
        testClock->now += testClock->stepPerRead;
        return true;
    }
    count = static_cast<int64_t>(SDL_GetPerformanceCounter());
    return true;
}

uint32_t millisecondClock() {
    if (testClock) {
        return testClock->milliseconds;
    }
    // Counted from the machine's start, not the program's, so that every run seeds the random
    // generator differently.
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return SDL_GetTicks();
    }
    uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(milliseconds);
}

void localDate(int32_t& year, int32_t& month, int32_t& day) {
    if (testClock && testClock->year != 0) {
        year = testClock->year;
        month = testClock->month;
        day = testClock->day;
        return;
    }
    const time_t now = time(nullptr);
    tm local{};
    if (!localtime_r(&now, &local)) {
        gmtime_r(&now, &local);
    }
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

} // namespace platform
