#pragma once
// Shared by the tower tests: grids written as the rows of digits a level file uses, and the five
// click-burst systems the shell would create.

#include <cstdint>
#include <memory>
#include <string>

#include "fx/particle_effects.h"
#include "fx/particle_system.h"
#include "gameplay/click_effects.h"
#include "gameplay/game.h"
#include "gameplay/overlays.h"
#include "platform/os/random.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "puzzle/undo.h"
#include "puzzle/unscreened_play.h"

// What the gameplay screen's click, undo and drop steps are given in a frame: the input the test
// sets, the frame's seconds and an 800 x 600 display; and the overlays the undo flashes.
struct TestFrame {
    OverlayBlock overlays;
    InputState inputState;
    float frameFactor = 1.0f / 60.0f;
    DisplayProfile displayProfile{800, 600, {0.781f, 0.588f}, {50.0f, 37.5f}};
    FrameView view() { return {inputState, frameFactor, displayProfile, 0}; }
};
inline TestFrame testFrame;

// The game the tower tests play on, as the shell holds the run's.
inline Game& testGame() {
    static Game game; // too large for a test's stack frame under the sanitizers
    return game;
}
// Its tower as the unscreened play takes it.
inline TowerPlay testPlay() {
    Game& game = testGame();
    return {game.tower, game.drops, game.undo, game.progress.counters};
}

// The model as a tower start leaves it, with templates built and a known random sequence.
inline void resetPuzzleState(uint32_t seed) {
    platform::seedRandom(seed);
    buildCubeTemplates();
    Game& game = testGame();
    resetDropSlots(game.drops);
    resetUndoHistory(game.undo);
    game.aim = AimState{};
    game.progress.counters = GameCounters{};
    testFrame = TestFrame{};
}

// A click on the test game's tower as the game shows it: drops, bursts and sounds.
inline bool clickAt(int32_t column, int32_t row, float burstX, float burstY) {
    Game& game = testGame();
    return applyClick(game.tower.grid, game.undo, game.progress.counters,
                      {column, row, burstX, burstY}, showCellOutcome, &game.drops);
}

// rows[r][k] is the colour of column k in row r; a missing row or digit is 0.
inline void gridFromRows(ColourGrid& grid, const char* const (&rows)[TOWER_ROWS]) {
    for (int row = 0; row < TOWER_ROWS; ++row) {
        const std::string line = rows[row] ? rows[row] : "";
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            grid[column][row] = column < static_cast<int>(line.size()) ? line[column] - '0' : 0;
        }
    }
}

inline void fillGrid(ColourGrid& grid, CrystalColor colour) {
    for (auto& column : grid) {
        for (CrystalColor& value : column) {
            value = colour;
        }
    }
}

// The five systems the click rule emits into, owned by the test.
struct BurstSystems {
    std::unique_ptr<ParticleSystem> left = std::make_unique<ParticleSystem>(10);
    std::unique_ptr<ParticleSystem> right = std::make_unique<ParticleSystem>(10);
    std::unique_ptr<ParticleSystem> centre = std::make_unique<ParticleSystem>(10);
    std::unique_ptr<ParticleSystem> above = std::make_unique<ParticleSystem>(10);
    std::unique_ptr<ParticleSystem> below = std::make_unique<ParticleSystem>(10);

    BurstSystems() {
        ParticleEffects effects;
        effects.burstLeft = left.get();
        effects.burstRight = right.get();
        effects.burstCentre = centre.get();
        effects.burstAbove = above.get();
        effects.burstBelow = below.get();
        useParticleEffects(effects);
    }
    ~BurstSystems() { useParticleEffects({}); }
};

// A burst started at (x, y): its first element lives, has the kind and starts at or just beside
// the point.
inline bool burstAt(const ParticleSystem& system, int32_t kind, float x, float y) {
    if (system.count() == 0 || !system.elements()[0].alive) {
        return false;
    }
    const Particle& first = system.elements()[0];
    return first.kind == kind && first.position.x >= x - 1e-4f && first.position.x <= x + 0.26f &&
           first.position.y >= y - 1e-4f && first.position.y <= y + 0.26f;
}

inline bool anyAlive(const ParticleSystem& system) {
    for (int i = 0; i < system.count(); ++i) {
        if (system.elements()[i].alive) {
            return true;
        }
    }
    return false;
}
