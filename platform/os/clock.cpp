/*
 * Each reading asks testClock first and goes to SDL or the system when that gives null, so one
 * installed clock can stand in for counter, milliseconds and date alike. The clock is held by
 * plain pointer, without ownership or locking, so it must outlive its installation. Without the
 * test seams testClock is a constant null, and the real sources answer.
 */
#include "platform/os/clock.h"

#include <time.h>

#include <SDL.h>

namespace platform {

namespace {

#ifdef LUMENSPIRE_TEST_SEAMS
TestClock* installedClock = nullptr;
TestClock* testClock() {
    return installedClock;
}
#else
constexpr TestClock* testClock() {
    return nullptr;
}
#endif

} // namespace

#ifdef LUMENSPIRE_TEST_SEAMS
void installTestClock(TestClock* clock) {
    installedClock = clock;
}
#endif

bool queryPerformanceFrequency(int64_t& frequency) {
    if (TestClock* clock = testClock()) {
        if (clock->failFrequency) {
            return false;
        }
        frequency = clock->frequency;
        return true;
    }
    frequency = static_cast<int64_t>(SDL_GetPerformanceFrequency());
    return true;
}

bool queryPerformanceCounter(int64_t& count) {
    if (TestClock* clock = testClock()) {
        if (clock->failCounter) {
            return false;
        }
        count = clock->now;
        clock->now += clock->stepPerRead;
        return true;
    }
    count = static_cast<int64_t>(SDL_GetPerformanceCounter());
    return true;
}

uint32_t millisecondClock() {
    if (const TestClock* clock = testClock()) {
        return clock->milliseconds;
    }
    // Counted from the machine's start, not the program's, so that every run seeds the random
    // generator differently.
    timespec now{};
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return SDL_GetTicks();
    }
    // Widened to 64 bits before multiplying, then cut to the low 32: an uptime of 4294968 s makes
    // 4294968000 ms and returns 704.
    uint64_t milliseconds =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(milliseconds);
}

void localDate(int32_t& year, int32_t& month, int32_t& day) {
    // A test clock whose year is 0 leaves the real date in force.
    if (const TestClock* clock = testClock(); clock && clock->year != 0) {
        year = clock->year;
        month = clock->month;
        day = clock->day;
        return;
    }
    const time_t now = time(nullptr);
    tm local{};
    if (!localtime_r(&now, &local)) {
        gmtime_r(&now, &local);
    }
    // tm counts years from 1900 and months from 0: 125 and 0 become 2025 and 1.
    year = local.tm_year + 1900;
    month = local.tm_mon + 1;
    day = local.tm_mday;
}

} // namespace platform
