#pragma once
// The game's screen at one of the three sizes, headless and not held to the display's refresh,
// with everything a frame of the menu or of play draws from: the frame benchmarks start here.

#include <benchmark/benchmark.h>

#include <cstdint>

#include "app/run.h"

// Opens the screen of the run's size (the resolution index) with 32-bit colour and linear
// filtering, and fills in the run's settings and display profile. False, with the benchmark
// skipped and nothing left made, when no device can be had.
bool openGameScreen(benchmark::State& state, int32_t resolution, Run& run);
void closeGameScreen();
