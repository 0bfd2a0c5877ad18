#pragma once
// The performance counter, from SDL, and the millisecond clock, from the system's monotonic
// clock. Tests can put a test clock in their place.

#include <cstdint>

namespace platform {

// False when the counter's frequency cannot be read.
bool queryPerformanceFrequency(int64_t& frequency);
// False when the counter cannot be read.
bool queryPerformanceCounter(int64_t& count);
// Milliseconds since the machine started, as a 32-bit count that wraps after 49 days.
uint32_t millisecondClock();

// A clock under a test's control. Every counter read returns now and then advances it by
// stepPerRead, so code that spins until time moves still ends.
struct TestClock {
    int64_t frequency = 1000000;
    int64_t now = 0;
    int64_t stepPerRead = 0;
    uint32_t milliseconds = 0;
    bool failFrequency = false;
    bool failCounter = false;
};

// Null puts the real clock back.
void installTestClock(TestClock* clock);

} // namespace platform
