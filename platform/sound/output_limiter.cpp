#include "platform/sound/output_limiter.h"

#include <cmath>

namespace platform {

namespace {

constexpr int WINDOW = LIMITER_LOOKAHEAD + 1; // a frame and the frames it looks ahead to
constexpr double RELEASE_SECONDS = 0.15;      // back most of the way to full gain

int ringIndex(int64_t position, int size) {
    return static_cast<int>(position % size);
}

// The smallest allowed gain over the frame LIMITER_LOOKAHEAD back and the frames since, with the
// allowed gain of the frame at position taken in.
float smallestOverWindow(OutputLimiter& l, int64_t position, float allowed) {
    l.allowed[ringIndex(position, WINDOW)] = allowed;
    // A later frame that allows no more makes an earlier one irrelevant.
    while (l.minimaCount > 0) {
        const int last = (l.minimaFirst + l.minimaCount - 1) % WINDOW;
        if (l.allowed[ringIndex(l.minimaPosition[last], WINDOW)] < allowed) {
            break;
        }
        --l.minimaCount;
    }
    l.minimaPosition[(l.minimaFirst + l.minimaCount) % WINDOW] = position;
    ++l.minimaCount;
    if (l.minimaPosition[l.minimaFirst] < position - LIMITER_LOOKAHEAD) {
        l.minimaFirst = (l.minimaFirst + 1) % WINDOW;
        --l.minimaCount;
    }
    return l.allowed[ringIndex(l.minimaPosition[l.minimaFirst], WINDOW)];
}

} // namespace

bool resetLimiter(OutputLimiter& limiter, int channels, int frequency) {
    limiter = OutputLimiter{};
    if (channels < 1 || channels > LIMITER_MAX_CHANNELS || frequency <= 0) {
        return false;
    }
    limiter.channels = channels;
    limiter.release = static_cast<float>(1.0 - std::exp(-1.0 / (RELEASE_SECONDS * frequency)));
    for (float& gain : limiter.smallest) {
        gain = 1.0f;
    }
    limiter.smallestSum = LIMITER_LOOKAHEAD;
    return true;
}

void limitFrames(OutputLimiter& l, float* samples, int frames) {
    if (l.channels == 0) {
        return;
    }
    for (int frame = 0; frame < frames; ++frame) {
        float* in = samples + static_cast<int64_t>(frame) * l.channels;
        float peak = 0.0f;
        for (int c = 0; c < l.channels; ++c) {
            peak = std::fmax(peak, std::fabs(in[c]));
        }
        const float allowed = peak > LIMITER_CEILING ? LIMITER_CEILING / peak : 1.0f;
        // The frame let out now is the one LIMITER_LOOKAHEAD back. Each of the last
        // LIMITER_LOOKAHEAD window minima covers it, so their mean allows it too, and the mean
        // falls smoothly ahead of a peak instead of at once.
        const float smallest = smallestOverWindow(l, l.position, allowed);
        const int slot = ringIndex(l.position, LIMITER_LOOKAHEAD);
        l.smallestSum += smallest - l.smallest[slot];
        l.smallest[slot] = smallest;
        const float descent = static_cast<float>(l.smallestSum / LIMITER_LOOKAHEAD);
        float gain = l.gain + (1.0f - l.gain) * l.release;
        if (gain > descent) {
            gain = descent;
        }
        l.gain = gain;
        if (gain < l.lowestGain) {
            l.lowestGain = gain;
        }
        float* held = l.delayed[slot];
        for (int c = 0; c < l.channels; ++c) {
            const float out = held[c] * gain;
            held[c] = in[c];
            in[c] = out;
        }
        ++l.position;
    }
}

} // namespace platform
