/*
 * Picks the place a run goes to when a tower ends, and checks a run's kind, place and daily seed
 * before it may start.
 */
#include "generator/tower_run.h"

#include "generator/tower_code.h"

int32_t followingPlace(const TowerRun& run, bool completed) {
    if (run.kind == RUN_CODE) {
        return completed ? 0 : run.place;
    }
    return run.place < RUN_PLACE_LAST ? run.place + 1 : 0;
}

bool startableRun(const TowerRun& run) {
    if (run.kind == RUN_LEVELS) {
        return true;
    }
    if (run.kind < 0 || run.kind >= RUN_KIND_COUNT || run.place < RUN_PLACE_FIRST ||
        run.place > RUN_PLACE_LAST) {
        return false;
    }
    if (run.kind != RUN_DAILY) {
        return true;
    }
    // The seed is read as year, month, day: 20240229 splits into 2024, 2, 29.
    const uint64_t date = run.seed;
    uint64_t seed = 0;
    return date <= 99991231 &&
           dailySeed(static_cast<int32_t>(date / 10000), static_cast<int32_t>(date / 100 % 100),
                     static_cast<int32_t>(date % 100), seed) &&
           seed == date;
}
