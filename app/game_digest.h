#pragma once
// A digest of the game state that a replay must reproduce: the tower's colours and targets, the
// counters, the screen state, the tower's angle and flow, the cursor and the random generator, and
// in a run of generated towers its kind, seed, place and towers completed. Two runs that agree on
// it agree on everything that later frames are made from.

#include <cstdint>

#include "app/run.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"

struct GameStateSample {
    const TowerGrid* grid = nullptr;
    GameCounters counters;
    int32_t gameState = 0;
    float towerAngle = 0.0f;
    int32_t towerFlow = 0;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    uint32_t randomState = 0;
    TowerRun run; // only a run of generated towers adds to the digest
};

// FNV-1a 64 over the sample, floats by their bits.
uint64_t digestGameState(const GameStateSample& sample);

// The tower the screens last showed, with its angle: the menu's black one from the menu's set-up
// until the game's next tower start, else the game's.
struct ShownTower {
    const TowerGrid* grid = nullptr;
    float angle = 0.0f;
};
ShownTower towerOnShow(const Run& run);

// The sample of the running game.
GameStateSample sampleGameState(const Run& run);
inline uint64_t currentGameDigest(const Run& run) {
    return digestGameState(sampleGameState(run));
}
