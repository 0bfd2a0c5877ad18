/*
 * Measures the time between frames and derives the frame rate and the fade speed from it.
 * initFrameClock has to succeed first: until then secondsPerTick is 0, the elapsed time stays 0
 * and tickFrameClock never leaves its loop. Each tick moves lastTime on and sets the shared
 * frameFactor, fps and cursorSpeed; fadeStep takes its step from fps.
 */
#include "app/frame_clock.h"

#include <cstdint>

#include "app/error_log.h"
#include "platform/clock.h"

float frameFactor = 0.0f;
float fps = 0.0f;
float cursorSpeed = 1.0f;

namespace {

int64_t counterFrequency = 0;
double secondsPerTick = 0.0;
int64_t startCount = 0;
float lastTime = 0.0f;

double elapsedSeconds() {
    int64_t count = 0;
    platform::queryPerformanceCounter(count);
    return static_cast<double>(count - startCount) * secondsPerTick;
}

} // namespace

bool initFrameClock() {
    if (!platform::queryPerformanceFrequency(counterFrequency)) {
        logError("QPF - cannot initialize QueryPerformanceFrequency");
        return false;
    }
    if (counterFrequency == 0) {
        logError("QPF - bad frequency");
        return false;
    }
    secondsPerTick = 1.0 / static_cast<double>(counterFrequency);
    if (!platform::queryPerformanceCounter(startCount)) {
        logError("QPF - cannot initialize QueryPerformanceCounter");
        return false;
    }
    lastTime = static_cast<float>(elapsedSeconds());
    return true;
}

void tickFrameClock() {
    float currentTime;
    // Waits until the float time moves, so that frameFactor is not 0 in the division below.
    do {
        currentTime = static_cast<float>(elapsedSeconds());
    } while (currentTime == lastTime);
    frameFactor = currentTime - lastTime;
    lastTime = currentTime;
    fps = 1.0f / frameFactor;
    cursorSpeed = fps;
}

int fadeStep(int value, int bound, bool up) {
    // The last test that holds wins: 65 fps gives 5. A value of 98 rising towards 100 then reaches
    // 103 and stops at 100.
    int step = 1;
    if (fps < 100) step = 2;
    if (fps < 90) step = 3;
    if (fps < 80) step = 4;
    if (fps < 70) step = 5;
    if (fps < 60) step = 6;
    if (fps < 50) step = 7;
    if (fps < 40) step = 8;
    if (fps < 30) step = 9;
    if (fps < 20) step = 10;
    // Stepped in 64 bits, so that a value near the ends of the range clamps instead of wrapping.
    int64_t next = value;
    if (up) {
        next += step;
        if (next > bound) {
            next = bound;
        }
    } else {
        next -= step;
        if (next < bound) {
            next = bound;
        }
    }
    return static_cast<int>(next);
}
