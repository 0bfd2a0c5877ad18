#pragma once
// A game's kind of run: the thirty levels, or a run of generated towers made from one seed, with
// the place of the tower in play and the place that follows it.

#include <cstdint>

enum RunKind : int32_t {
    RUN_LEVELS = 0,  // twenty towers drawn from the thirty levels
    RUN_ENDLESS = 1, // generated towers one after another until the lives are gone
    RUN_DAILY = 2,   // the same from the date's seed: the tower of the day, alike for everyone
    RUN_CODE = 3,    // the one tower a code names, tried again after a life lost
};
constexpr int32_t RUN_KIND_COUNT = 4;

// The places of a run a tower can be made for (a tower's code names its place in two symbols).
constexpr int32_t RUN_PLACE_FIRST = 1;
constexpr int32_t RUN_PLACE_LAST = 961;

struct TowerRun {
    int32_t kind = RUN_LEVELS;
    uint64_t seed = 0;
    int32_t place = 0; // the tower in play, or the first one of a run about to start
    int32_t towersCompleted = 0;
};

constexpr bool generatedRun(const TowerRun& run) {
    return run.kind != RUN_LEVELS;
}

// The place of the tower that follows the one in play, won or lost, or 0 when the run ends with
// it: a code's one tower is tried again after a life lost and ends the run once complete; the
// other runs go on to the next place, up to the last one a code can name.
int32_t followingPlace(const TowerRun& run, bool completed);

// Whether the kind, seed and place name a run the game can start: a known kind, a place a code
// can name, and for the tower of the day the seed of a calendar date.
bool startableRun(const TowerRun& run);
