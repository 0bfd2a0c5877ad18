#pragma once
// The one process-wide pseudo-random generator: values 0 to 32767, the same sequence for a seed
// on every machine (the classic linear congruential form, not the C library's rand()).

#include <cstdint>

namespace platform {

constexpr int RANDOM_MAX = 32767;

void seedRandom(uint32_t seed);
int nextRandom();
// The generator's whole state: what a replay checks it agrees on.
uint32_t currentRandomState();

} // namespace platform
