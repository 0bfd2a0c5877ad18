#pragma once
// The random-input soak: the real program, headless, under frames of random keys, pointer motion,
// buttons, wheel turns and frame lengths, with the invariants that must always hold checked after
// every frame. It drives whatever screen the game is in; where no screen leads on (the menu does
// not start a game, a game does not end), it moves the state on itself, as the screens would.

#include <cstdint>

struct SoakOptions {
    long frames = 1000000;
    uint32_t seed = 1;
    // Start-up and the first frames may allocate; after these nothing may.
    long warmUpFrames = 10;
    // Frames the soak waits in the menu, or in one game, before it moves the state on itself.
    long menuPatience = 300;
    long gamePatience = 1500;
};

constexpr int SOAK_REPORTED = 8;

struct SoakReport {
    int exitCode = -1;
    long framesRun = 0;
    long violations = 0; // broken invariants, over all frames
    int reported = 0;
    char firstViolations[SOAK_REPORTED][200] = {}; // the first few, each with its frame
    long allocations = -1;                         // after the warm-up; -1 when not counted
    long messageBoxes = 0;                         // a fatal error ended the run
    long menuFrames = 0;
    long playingFrames = 0;
    long gamesStartedBySoak = 0; // the menu had not led to a game in time
    long menusForcedBySoak = 0;  // a game had not ended in time
    long exitsTurnedBack = 0;    // the program asked to end; the soak started a game instead
};

SoakReport runSoak(const SoakOptions& options);

// The invariants of one moment of the run. Writes the first one broken into message and returns
// false; touches nothing and allocates nothing.
bool checkRunInvariants(char* message, int size);
