#include "clock/frame_clock.h"

#include <cstdint>

#include "errors/error_log.h"
#include "platform/os/clock.h"
#include "platform/os/failure_reason.h"

namespace {

// The time of the frame last ticked, and the counter it is measured by.
struct FrameClock {
    FrameTime current;
    int64_t counterFrequency = 0;
    double secondsPerTick = 0.0;
    int64_t startCount = 0;
    float lastTime = 0.0f;
};
FrameClock frameClock;

double elapsedSeconds() {
    int64_t count = 0;
    platform::queryPerformanceCounter(count);
    return static_cast<double>(count - frameClock.startCount) * frameClock.secondsPerTick;
}

} // namespace

bool initFrameClock() {
    platform::clearFailureReason(); // what failed before this step is not its reason
    if (!platform::queryPerformanceFrequency(frameClock.counterFrequency)) {
        logError("QPF - cannot initialize QueryPerformanceFrequency");
        return false;
    }
    if (frameClock.counterFrequency == 0) {
        logError("QPF - bad frequency");
        return false;
    }
    frameClock.secondsPerTick = 1.0 / static_cast<double>(frameClock.counterFrequency);
    if (!platform::queryPerformanceCounter(frameClock.startCount)) {
        logError("QPF - cannot initialize QueryPerformanceCounter");
        return false;
    }
    frameClock.lastTime = static_cast<float>(elapsedSeconds());
    return true;
}

void tickFrameClock() {
    float currentTime;
    do {
        currentTime = static_cast<float>(elapsedSeconds());
    } while (currentTime == frameClock.lastTime);
    frameClock.current.frameFactor = currentTime - frameClock.lastTime;
    frameClock.lastTime = currentTime;
    frameClock.current.fps = 1.0f / frameClock.current.frameFactor;
    frameClock.current.cursorSpeed = frameClock.current.fps;
}

const FrameTime& frameTime() {
    return frameClock.current;
}

void setFrameTime(const FrameTime& replaced) {
    frameClock.current = replaced;
}

int fadeStep(int value, int bound, bool up) {
    // Each band that holds overrides the one before it; a fps that is not a number holds none.
    constexpr float bandTops[] = {100, 90, 80, 70, 60, 50, 40, 30, 20};
    int step = 1;
    for (int band = 0; band < 9; ++band) {
        if (frameClock.current.fps < bandTops[band]) {
            step = band + 2;
        }
    }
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

namespace {

// A fade-out ends here rather than at 255, as fadeStep's last steps may not reach it.
constexpr int32_t FADE_OUT_DONE = 252;
constexpr uint32_t OPAQUE = 0xFFFFFFFFu; // the fade quad's own black, fully drawn

uint32_t fadeColour(int32_t alpha) {
    return (static_cast<uint32_t>(alpha) & 0xFFu) << 24 | 0x00FFFFFFu;
}

} // namespace

BlackLayer fadeInStep(int32_t alpha) {
    BlackLayer layer;
    layer.alpha = alpha;
    if (alpha > 0) {
        layer.drawQuad = true;
        layer.quadColour = fadeColour(alpha);
        layer.alpha = fadeStep(alpha, 0, false);
    }
    return layer;
}

BlackLayer fadeOutStep(int32_t alpha) {
    BlackLayer layer;
    layer.alpha = alpha;
    layer.drawQuad = true;
    if (alpha < FADE_OUT_DONE) {
        layer.quadColour = fadeColour(alpha);
        layer.alpha = fadeStep(alpha, 255, true);
    } else {
        layer.quadColour = OPAQUE;
        layer.black = true;
    }
    return layer;
}
