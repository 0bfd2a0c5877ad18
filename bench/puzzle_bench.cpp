#include <benchmark/benchmark.h>

#include "platform/os/random.h"
#include "puzzle/key_aim.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "puzzle/unscreened_play.h"

namespace {

void fillLevelLikeTower(ColourGrid& start, ColourGrid& target) {
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            start[c][r] = r < 4 ? 0 : (c + r) % 5 + 1;
            target[c][r] = start[c][r] == 0 ? 0 : 1;
        }
    }
}

// The tower the benchmarks play on, with what its clicks change.
struct BenchTower {
    Tower tower;
    DropSlots drops = {};
    UndoHistory undo;
    GameCounters counters;
};
BenchTower bench;
const TowerPlay play{bench.tower, bench.drops, bench.undo, bench.counters};

// Loading a whole tower: what every tower start and every searched position pays.
void loadTower(benchmark::State& state) {
    platform::seedRandom(1);
    buildCubeTemplates();
    ColourGrid start, target;
    fillLevelLikeTower(start, target);
    for (auto _ : state) {
        loadTowerColours(bench.tower, start, target);
        benchmark::DoNotOptimize(bench.tower.grid[0][9].vertices[0].y);
    }
}
BENCHMARK(loadTower);

// One click with its drops run to the end at 60 frames a second, on a fresh tower each time.
void clickWithDrops(benchmark::State& state) {
    platform::seedRandom(1);
    buildCubeTemplates();
    ColourGrid start, target;
    fillLevelLikeTower(start, target);
    for (auto _ : state) {
        state.PauseTiming();
        loadTowerColours(bench.tower, start, target);
        state.ResumeTiming();
        benchmark::DoNotOptimize(playClick(play, 1, 4, 1.0f / 60.0f)); // a 1: a drop follows
    }
}
BENCHMARK(clickWithDrops);

void pickUnderCursor(benchmark::State& state) {
    PickedCell cell;
    float x = 0.28f;
    for (auto _ : state) {
        x = x > 0.72f ? 0.28f : x + 0.0007f;
        benchmark::DoNotOptimize(pickCell(x, 0.97f, 2, cell));
    }
}
BENCHMARK(pickUnderCursor);

KeyAimInput aimKeysDown(uint8_t down) {
    KeyAimInput input;
    input.down = down;
    input.aiming = true;
    input.frameSeconds = 1.0f / 60.0f;
    return input;
}

// The dearest frame of the aim keys: the press that takes the aim from a cursor on no cube, which
// looks through the face's 80 places for the nearest cube.
void keyAimTakeOver(benchmark::State& state) {
    ColourGrid start, target;
    fillLevelLikeTower(start, target);
    loadTowerColours(bench.tower, start, target);
    const KeyAimInput input = aimKeysDown(1u << AIM_DOWN); // the cursor in the screen's corner
    for (auto _ : state) {
        KeyAim aim;
        benchmark::DoNotOptimize(stepKeyAim(aim, bench.tower.grid, input));
        benchmark::DoNotOptimize(aim.place);
    }
}
BENCHMARK(keyAimTakeOver);

// A press and its release while the keys have the aim: one step across the face and back.
void keyAimStep(benchmark::State& state) {
    ColourGrid start, target;
    fillLevelLikeTower(start, target);
    loadTowerColours(bench.tower, start, target);
    KeyAim aim;
    aim.active = true;
    aim.place = {0, 6};
    uint8_t move = 1u << AIM_RIGHT;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stepKeyAim(aim, bench.tower.grid, aimKeysDown(move)));
        benchmark::DoNotOptimize(stepKeyAim(aim, bench.tower.grid, aimKeysDown(0)));
        if (aim.place.k == 0 || aim.place.k == 7) {
            move = aim.place.k == 0 ? 1u << AIM_RIGHT : 1u << AIM_LEFT;
        }
    }
}
BENCHMARK(keyAimStep);

} // namespace
