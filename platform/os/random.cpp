/*
 * Draws step one shared state, so call order decides each caller's values.
 */
#include "platform/os/random.h"

namespace platform {

namespace {
uint32_t randomState = 1;
}

void seedRandom(uint32_t seed) {
    randomState = seed;
}

int nextRandom() {
    randomState = randomState * 214013u + 2531011u;
    // Keeps bits 16 to 30: seed 1 steps to 2745024, giving 41.
    return static_cast<int>((randomState >> 16) & 0x7FFF);
}

uint32_t currentRandomState() {
    return randomState;
}

} // namespace platform
