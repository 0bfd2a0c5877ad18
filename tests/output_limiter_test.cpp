// The limiter on the mixed output, over made-up signals: what fits passes unchanged, only later;
// what does not fit is brought under the ceiling without a jump, and the gain comes back after.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/sound/output_limiter.h"

namespace {

constexpr int FREQUENCY = 44100;
constexpr double PI = 3.14159265358979323846;

// A stereo tone of the amplitude, the right channel at half of it.
std::vector<float> tone(int frames, double amplitude, double hertz = 440.0) {
    std::vector<float> samples(static_cast<size_t>(frames) * 2);
    for (int i = 0; i < frames; ++i) {
        const double value = amplitude * std::sin(2 * PI * hertz * i / FREQUENCY);
        samples[2 * i] = static_cast<float>(value);
        samples[2 * i + 1] = static_cast<float>(value / 2);
    }
    return samples;
}

// Runs the samples through a fresh limiter in blocks of the given size, as the mixer does.
std::vector<float> limited(std::vector<float> samples, int block = 1024) {
    static platform::OutputLimiter limiter; // large: not on the stack
    EXPECT_TRUE(platform::resetLimiter(limiter, 2, FREQUENCY));
    const int frames = static_cast<int>(samples.size() / 2);
    for (int at = 0; at < frames; at += block) {
        platform::limitFrames(limiter, samples.data() + 2 * at, std::min(block, frames - at));
    }
    return samples;
}

TEST(OutputLimiter, WhatFitsComesOutUnchangedOnlyLater) {
    const std::vector<float> in = tone(20000, 0.9);
    for (int block : {1, 100, 1024}) {
        SCOPED_TRACE(block);
        const std::vector<float> out = limited(in, block);
        for (int i = 0; i < platform::LIMITER_LOOKAHEAD * 2; ++i) {
            ASSERT_EQ(out[i], 0.0f) << i; // the look-ahead starts with silence
        }
        for (size_t i = platform::LIMITER_LOOKAHEAD * 2; i < out.size(); ++i) {
            ASSERT_EQ(out[i], in[i - platform::LIMITER_LOOKAHEAD * 2]) << i;
        }
    }
}

TEST(OutputLimiter, APeakFourTimesFullScaleStaysUnderTheCeilingAndTheGainComesBack) {
    // Quiet, then a burst as of five loud sounds at once, then quiet again.
    std::vector<float> in = tone(3 * FREQUENCY, 0.3);
    const int burstFrom = FREQUENCY / 2;
    const int burstTo = FREQUENCY;
    for (int i = burstFrom * 2; i < burstTo * 2; ++i) {
        in[i] *= 13.0f; // 3.9 at its peak
    }
    const std::vector<float> out = limited(in);
    float loudest = 0.0f;
    float largestGainStep = 0.0f; // per frame
    float previousGain = 1.0f;
    size_t previous = 0;
    for (size_t i = platform::LIMITER_LOOKAHEAD * 2; i < out.size(); i += 2) {
        loudest = std::max({loudest, std::fabs(out[i]), std::fabs(out[i + 1])});
        // The gain, where the source is far enough from zero to tell it.
        const float source = in[i - platform::LIMITER_LOOKAHEAD * 2];
        if (std::fabs(source) > 0.05f) {
            const float gain = out[i] / source;
            const float frames = previous == 0 ? 1.0f : static_cast<float>(i - previous) / 2;
            largestGainStep = std::max(largestGainStep, std::fabs(gain - previousGain) / frames);
            previousGain = gain;
            previous = i;
        }
    }
    EXPECT_LE(loudest, platform::LIMITER_CEILING);
    EXPECT_GT(loudest, 0.9f); // limited, not silenced
    // The gain falls over the look-ahead, not from one sample to the next: from 1 to a quarter
    // in 64 frames is a step of 0.012 a frame.
    EXPECT_LT(largestGainStep, 0.02f);
    // Some tenths of a second after the burst the quiet tone is back at its own level.
    const size_t late = static_cast<size_t>(burstTo + 2 * FREQUENCY / 3 + 2000) * 2;
    float lateLoudest = 0.0f;
    for (size_t i = late; i < out.size(); i += 2) {
        lateLoudest = std::max(lateLoudest, std::fabs(out[i]));
    }
    EXPECT_NEAR(lateLoudest, 0.3f, 0.01f);
}

TEST(OutputLimiter, OnlyChannelCountsItCanHoldAreTaken) {
    static platform::OutputLimiter limiter;
    EXPECT_FALSE(platform::resetLimiter(limiter, 0, FREQUENCY));
    EXPECT_FALSE(platform::resetLimiter(limiter, platform::LIMITER_MAX_CHANNELS + 1, FREQUENCY));
    // A limiter that took nothing leaves the samples alone.
    std::vector<float> samples = {2.0f, -3.0f};
    platform::limitFrames(limiter, samples.data(), 1);
    EXPECT_EQ(samples, (std::vector<float>{2.0f, -3.0f}));
    for (int channels : {1, 6, platform::LIMITER_MAX_CHANNELS}) {
        SCOPED_TRACE(channels);
        ASSERT_TRUE(platform::resetLimiter(limiter, channels, 48000));
        std::vector<float> loud(static_cast<size_t>(channels) * 4000, 0.0f);
        for (size_t i = 0; i < loud.size(); ++i) {
            loud[i] = (i / channels) % 2 ? 2.5f : -2.5f;
        }
        platform::limitFrames(limiter, loud.data(), 4000);
        for (float sample : loud) {
            ASSERT_LE(std::fabs(sample), platform::LIMITER_CEILING);
        }
    }
}

} // namespace
