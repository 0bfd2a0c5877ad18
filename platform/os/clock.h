#pragma once
// The performance counter, from SDL, and the millisecond clock, from the system's monotonic
// clock. The builds with the test seams can put a test clock in their place.

#include <cstdint>

namespace platform {

// False when the counter's frequency cannot be read.
bool queryPerformanceFrequency(int64_t& frequency);
// False when the counter cannot be read.
bool queryPerformanceCounter(int64_t& count);
// Milliseconds since the machine started, as a 32-bit count that wraps after 49 days.
uint32_t millisecondClock();
// Today's date in the local time zone. The first call reads the zone's rules, which allocates:
// the shell makes it during start-up.
void localDate(int32_t& year, int32_t& month, int32_t& day);

// A clock under a test's control. Every counter read returns now and then advances it by
// stepPerRead, so code that spins until time moves still ends.
struct TestClock {
    int64_t frequency = 1000000;
    int64_t now = 0;
    int64_t stepPerRead = 0;
    uint32_t milliseconds = 0;
    int32_t year = 0; // the date localDate gives, when the year is set
    int32_t month = 1;
    int32_t day = 1;
    bool failFrequency = false;
    bool failCounter = false;
};

#ifdef LUMENSPIRE_TEST_SEAMS
// Null puts the real clock back.
void installTestClock(TestClock* clock);
#endif

} // namespace platform
