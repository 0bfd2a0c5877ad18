/*
 * Each read goes to the installed test clock if there is one, otherwise to SDL.
 */
#include "platform/clock.h"

#include <SDL.h>

namespace platform {

namespace {
// Not owned: the installer keeps it alive until another clock or null replaces it.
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
        // Hands out the count before stepping: from 0 with a step of 10, reads give 0, 10, 20.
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
    return SDL_GetTicks();
}

} // namespace platform
