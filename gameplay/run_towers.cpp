#include "gameplay/run_towers.h"

#include <cstdio>

#include "generator/tower_code.h"

namespace {

// The run's tower making: the job, and a copy of the tower in play so that the job can go on to
// the next while it is played.
struct RunTowers {
    GeneratorJob job;
    bool jobBegun = false;
    GeneratedTower inPlay;
};
RunTowers towers;

void beginPlace(uint64_t seed, int32_t place) {
    beginTower(towers.job, seed, place);
    towers.jobBegun = true;
}

} // namespace

const GeneratedTower* takeRunTower(TowerRun& run) {
    for (;;) {
        if (!towers.jobBegun || towers.job.seed != run.seed || towers.job.place != run.place) {
            beginPlace(run.seed, run.place);
        }
        while (!stepTower(towers.job)) {
        }
        // The next tower of a run is the same whether this one is won or lost: the next place,
        // or a code's own tower again, which the job then holds already.
        const int32_t next = followingPlace(run, false);
        if (towers.job.tower.outcome == GENERATOR_MADE) {
            towers.inPlay = towers.job.tower;
            if (next != 0 && next != run.place) {
                beginPlace(run.seed, next);
            }
            return &towers.inPlay;
        }
        const TowerCode code = towerCode(run.seed, run.place);
        const int32_t after = run.kind == RUN_CODE ? 0 : next;
        std::fprintf(stderr,
                     "lumenspire: no tower could be made for the code %s (place %d of its run)%s\n",
                     code.text, static_cast<int>(run.place),
                     after != 0 ? "; the next place is played in its stead" : "");
        if (after == 0) {
            return nullptr;
        }
        run.place = after;
    }
}

void makeNextTowerAhead(const TowerRun& run) {
    if (generatedRun(run) && towers.jobBegun && towers.job.seed == run.seed &&
        towers.job.phase != PHASE_DONE) {
        stepTower(towers.job);
    }
}

const GeneratedTower& runTowerInPlay() {
    return towers.inPlay;
}

TowerAhead towerAhead() {
    return {towers.job.seed, towers.job.place,
            towers.jobBegun && towers.job.tower.outcome == GENERATOR_MADE};
}
