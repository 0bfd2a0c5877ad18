// What a generated tower costs: made whole, and made in the slices a frame would take.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "generator/generator_random.h"
#include "generator/tower_generator.h"
#include "puzzle/unscreened_play.h"

namespace {

GeneratorJob job;

// A whole tower at one place of a run, a new seed each time.
void generateWhole(benchmark::State& state) {
    const int32_t place = static_cast<int32_t>(state.range(0));
    uint64_t seed = 0;
    int64_t clicks = 0;
    for (auto _ : state) {
        const GeneratedTower& tower = generateTower(job, mixBits(++seed), place);
        clicks += tower.proofLength;
        benchmark::DoNotOptimize(tower.target[0][9]);
    }
    state.counters["proof_clicks"] =
        benchmark::Counter(static_cast<double>(clicks), benchmark::Counter::kAvgIterations);
}
BENCHMARK(generateWhole)->Arg(1)->Arg(7)->Arg(20)->Arg(30)->Name("generateTower/place");

// Every place of a run from 1 to 30 for 100 seeds, each tower in slices: the longest slice and
// the longest whole tower of them all, and the slices a tower takes at the most.
void slicesOfARun(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    double longestSlice = 0.0, longestTower = 0.0;
    int64_t mostSlices = 0;
    for (auto _ : state) {
        for (uint64_t seed = 1; seed <= 100; ++seed) {
            for (int32_t place = 1; place <= 30; ++place) {
                const Clock::time_point towerStart = Clock::now();
                beginTower(job, mixBits(seed), place);
                int64_t slices = 0;
                bool done = false;
                while (!done) {
                    const Clock::time_point sliceStart = Clock::now();
                    done = stepTower(job);
                    const double us =
                        std::chrono::duration<double, std::micro>(Clock::now() - sliceStart)
                            .count();
                    longestSlice = us > longestSlice ? us : longestSlice;
                    ++slices;
                }
                const double us =
                    std::chrono::duration<double, std::micro>(Clock::now() - towerStart).count();
                longestTower = us > longestTower ? us : longestTower;
                mostSlices = slices > mostSlices ? slices : mostSlices;
            }
        }
    }
    state.counters["towers"] = 3000;
    state.counters["longest_slice_us"] = longestSlice;
    state.counters["longest_tower_us"] = longestTower;
    state.counters["most_slices"] = static_cast<double>(mostSlices);
}
BENCHMARK(slicesOfARun)->Unit(benchmark::kMillisecond)->Iterations(3)->Name("generateTower/run");

// Beside it, what the game itself pays for one click of a proof: the click with its drops at
// 60 frames a second on the run's tower.
void gameClickBeside(benchmark::State& state) {
    buildCubeTemplates();
    const GeneratedTower& made = generateTower(job, 1, 20);
    // What a click changes, held as a game holds it; too large for the stack.
    static Tower tower;
    static DropSlots drops;
    static UndoHistory undo;
    static GameCounters counters;
    const TowerPlay play{tower, drops, undo, counters};
    for (auto _ : state) {
        state.PauseTiming();
        loadTowerColours(tower, made.start, made.target);
        state.ResumeTiming();
        benchmark::DoNotOptimize(
            playClick(play, made.proof[0].column, made.proof[0].row, 1.0f / 60));
    }
}
BENCHMARK(gameClickBeside)->Name("generateTower/besideOneGameClick");

} // namespace
