/*
 * Boils a running game down to one 64-bit number. sampleGameState gathers values from the run, the
 * screens and the random generator; digestGameState then chains them through one hash. Field order
 * is therefore part of the result: moving, adding or dropping a field changes the digest, and
 * demos recorded before would no longer agree.
 */
#include "app/game_digest.h"

#include <cstring>

#include "demos/demo_file.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "gameplay/gameplay.h"
#include "menu/menu.h"
#include "platform/os/random.h"
#include "render/tower_renderer.h"

namespace {

uint64_t add32(uint64_t hash, uint32_t value) {
    // Hashes the four bytes as they lie in memory, so the result follows the machine's byte order.
    return fnv1a64(hash, &value, sizeof value);
}

uint64_t addFloat(uint64_t hash, float value) {
    uint32_t bits;
    // Copying the bits keeps differences that comparing would miss: 0.0f and -0.0f hash
    // differently.
    std::memcpy(&bits, &value, sizeof bits);
    return add32(hash, bits);
}

} // namespace

uint64_t digestGameState(const GameStateSample& sample) {
    uint64_t hash = FNV64_START;
    // A null grid adds nothing; the remaining fields are still hashed.
    if (sample.grid) {
        for (const auto& column : *sample.grid) {
            for (const TowerCell& cell : column) {
                hash = add32(hash, static_cast<uint32_t>(cell.colour));
                hash = add32(hash, static_cast<uint32_t>(cell.target));
            }
        }
    }
    const GameCounters& c = sample.counters;
    for (int32_t value : {c.lives, c.spirit, c.timeLeft, c.score, c.towersLeft, c.levelNumber,
                          sample.gameState, sample.towerFlow}) {
        hash = add32(hash, static_cast<uint32_t>(value));
    }
    hash = addFloat(hash, sample.towerAngle);
    hash = addFloat(hash, sample.cursorX);
    hash = addFloat(hash, sample.cursorY);
    hash = add32(hash, sample.randomState);
    // The games of the levels digest as they always have, so that their demos stay in step.
    if (generatedRun(sample.run)) {
        const TowerRun& run = sample.run;
        // The seed goes in as two halves, low first: 0x123456789 adds 0x23456789, then 0x1.
        for (uint32_t value :
             {static_cast<uint32_t>(run.kind), static_cast<uint32_t>(run.seed),
              static_cast<uint32_t>(run.seed >> 32), static_cast<uint32_t>(run.place),
              static_cast<uint32_t>(run.towersCompleted)}) {
            hash = add32(hash, value);
        }
    }
    return hash;
}

// Points into the live grid instead of copying it, so the result shows later changes and must not
// outlive the run.
ShownTower towerOnShow(const Run& run) {
    if (run.screenShown == STATE_MENU) {
        return {&menuScreen().tower.grid, menuScreen().towerAngle};
    }
    return {&run.game.tower.grid, run.game.towerAngle};
}

GameStateSample sampleGameState(const Run& run) {
    GameStateSample sample;
    const ShownTower shown = towerOnShow(run);
    sample.grid = shown.grid;
    sample.counters = run.game.progress.counters;
    sample.gameState = run.GameState;
    sample.towerAngle = shown.angle;
    // Read from the gameplay screen even while the menu's tower is the one sampled.
    sample.towerFlow = gameplayScreen().overlays.towerFlow;
    sample.cursorX = run.inputState.cursorX;
    sample.cursorY = run.inputState.cursorY;
    sample.randomState = platform::currentRandomState();
    sample.run = run.game.run;
    return sample;
}
