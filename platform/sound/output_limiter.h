#pragma once
// A peak limiter for the mixed output. The effects and the music are mastered close to full scale
// and the mixer adds them up; where they overlap the sum would pass full scale and clip. The
// limiter lowers the gain just before such a peak (it looks a little ahead) and lets it come back
// slowly, so that no sample passes its ceiling while a sound that fits keeps its level.
//
// It works on interleaved floating-point frames in place, delaying them by its look-ahead, with
// all its state in the struct: nothing is allocated as it runs.

#include <cstdint>

namespace platform {

constexpr int LIMITER_LOOKAHEAD = 64;    // frames, about 1.5 ms at 44.1 kHz
constexpr int LIMITER_MAX_CHANNELS = 8;  // the most an output may have
constexpr float LIMITER_CEILING = 0.97f; // the highest sample it lets through, about -0.26 dB

struct OutputLimiter {
    int channels = 0;
    float release = 0.0f; // the share of the way back to full gain taken each frame
    float gain = 1.0f;    // the gain of the last frame let out
    float lowestGain = 1.0f;
    // The frames held back, and for each the gain it allows alone (1 or less), by position.
    float delayed[LIMITER_LOOKAHEAD][LIMITER_MAX_CHANNELS] = {};
    float allowed[LIMITER_LOOKAHEAD + 1] = {};
    int64_t position = 0; // frames taken in so far
    // The smallest allowed gain over the look-ahead: positions whose allowed gain is lower than
    // that of every later one, oldest first (a ring of LIMITER_LOOKAHEAD + 1).
    int64_t minimaPosition[LIMITER_LOOKAHEAD + 1] = {};
    int minimaFirst = 0;
    int minimaCount = 0;
    // The running sum of the last LIMITER_LOOKAHEAD smallest gains, which smooths the descent.
    float smallest[LIMITER_LOOKAHEAD] = {};
    double smallestSum = 0.0;
};

// Starts afresh for this many channels (1..LIMITER_MAX_CHANNELS) at this frequency; full gain,
// silence held back. False, with the limiter passing nothing through changed, for other counts.
bool resetLimiter(OutputLimiter& limiter, int channels, int frequency);
// Limits frames of interleaved samples in place: what comes out is what went in
// LIMITER_LOOKAHEAD frames earlier, times a gain that keeps every sample within the ceiling.
void limitFrames(OutputLimiter& limiter, float* samples, int frames);

} // namespace platform
