#pragma once
// The towers of a run of generated towers, each made before it is needed: one job of the gameplay
// screen makes the next tower a slice a frame while the one before it is played, and a tower
// start takes what it made, finishing it first if it is not done yet.

#include "generator/tower_generator.h"
#include "generator/tower_run.h"

// The proven tower of the run's place, for a tower start, and the next place's making begun. A
// place the generator gives up on is said on standard error and the place after it is taken, so
// the run's place may move on; null when no place is left.
const GeneratedTower* takeRunTower(TowerRun& run);

// One slice of the next tower's making, while there is one to make: a frame of the run's play.
void makeNextTowerAhead(const TowerRun& run);

// The tower the last tower start took, as made: its proof, for the tests that play it.
const GeneratedTower& runTowerInPlay();

// What the job stands on, for the tests: the seed and place of the tower it makes or has made,
// and whether that one is done.
struct TowerAhead {
    uint64_t seed = 0;
    int32_t place = 0;
    bool made = false;
};
TowerAhead towerAhead();
