#pragma once
// The generator's own random numbers: a 64-bit mixing sequence in integers only, so that a seed
// makes the same tower on every machine and build. The game's rand-like generator is not used:
// the demos depend on its sequence, and it is seeded from the clock.

#include <cstdint>

struct GeneratorRandom {
    uint64_t state = 0;
};

// Mixes the bits of a value thoroughly; the step of drawBits.
constexpr uint64_t mixBits(uint64_t value) {
    value = (value ^ (value >> 30)) * 0xBF58476D1CE4E5B9ull;
    value = (value ^ (value >> 27)) * 0x94D049BB133111EBull;
    return value ^ (value >> 31);
}

inline uint64_t drawBits(GeneratorRandom& random) {
    random.state += 0x9E3779B97F4A7C15ull;
    return mixBits(random.state);
}

// 0 up to count - 1 (0 for a count below 1), from the high bits of a draw.
inline int32_t drawBelow(GeneratorRandom& random, int32_t count) {
    if (count <= 1) {
        return 0;
    }
    const uint64_t high = drawBits(random) >> 32;
    return static_cast<int32_t>((high * static_cast<uint64_t>(count)) >> 32);
}

// low up to high, both included.
inline int32_t drawBetween(GeneratorRandom& random, int32_t low, int32_t high) {
    return high <= low ? low : low + drawBelow(random, high - low + 1);
}

// True about percent times in a hundred.
inline bool drawChance(GeneratorRandom& random, int32_t percent) {
    return drawBelow(random, 100) < percent;
}
