#pragma once
// The game's screen at one of the three sizes, headless and not held to the display's refresh,
// with everything a frame of the menu or of play draws from: the frame benchmarks start here.

#include <benchmark/benchmark.h>

#include <cstdint>

// False, with the benchmark skipped and nothing left made, when no device can be had.
bool openGameScreen(benchmark::State& state, int32_t resolution);
void closeGameScreen();
