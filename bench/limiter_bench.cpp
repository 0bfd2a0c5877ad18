// The output limiter on one mixer buffer (1024 stereo frames, about 23 ms of sound) of loud
// overlapping sound, against a plain copy of the same buffer: what the limiter adds to the
// mixing thread's work.

#include <cmath>
#include <cstring>

#include <benchmark/benchmark.h>

#include "platform/sound/output_limiter.h"

namespace {

constexpr int FRAMES = 1024;
float source[FRAMES * 2];
float buffer[FRAMES * 2];
platform::OutputLimiter limiter;

void fillLoud() {
    for (int i = 0; i < FRAMES; ++i) {
        const float value = 3.0f * std::sin(0.0627f * static_cast<float>(i));
        source[2 * i] = value;
        source[2 * i + 1] = -value;
    }
}

void limitBuffer(benchmark::State& state) {
    fillLoud();
    platform::resetLimiter(limiter, 2, 44100);
    for (auto _ : state) {
        std::memcpy(buffer, source, sizeof buffer);
        platform::limitFrames(limiter, buffer, FRAMES);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(limitBuffer)->Name("limiter/1024frames");

void copyBuffer(benchmark::State& state) {
    fillLoud();
    for (auto _ : state) {
        std::memcpy(buffer, source, sizeof buffer);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * FRAMES);
}
BENCHMARK(copyBuffer)->Name("limiter/reference_copy");

} // namespace
