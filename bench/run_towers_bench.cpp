// A run of generated towers in the game: the tower start, which takes the tower made ahead (the
// first one of a run is made there whole), and the frames of play while the next tower is made a
// slice a frame, each beside the same of a game of the levels. Undrawn, so that the figures are
// the game's own work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "app/shell.h"
#include "bench/game_screen.h"
#include "clock/frame_clock.h"
#include "frame/game_state.h"
#include "gameplay/gameplay.h"
#include "gameplay/run_towers.h"
#include "generator/generator_random.h"
#include "generator/tower_code.h"
#include "generator/tower_generator.h"

namespace {

// The frames a tower's making takes at the most, with some to spare.
constexpr int FRAMES_OF_PLAY = 200;

void startAndPlay(benchmark::State& state, int32_t kind) {
    using Clock = std::chrono::steady_clock;
    Run run;
    if (!openGameScreen(state, 0, run)) {
        return;
    }
    setFramesDrawn(false);
    setFrameTime({1.0f / 60.0f, 60.0f, 60.0f});
    const FrameView view{run.inputState, 1.0f / 60.0f, run.displayProfile, run.settings.filtering};
    double longestStart = 0.0, longestFrame = 0.0, allFrames = 0.0;
    int64_t frames = 0, madeAhead = 0;
    uint64_t seed = 0;
    for (auto _ : state) {
        const TowerRun towerRun = {kind, endlessSeed(mixBits(++seed)), RUN_PLACE_FIRST};
        startNewGame(run.game, kind == RUN_LEVELS ? TowerRun{} : towerRun);
        const Clock::time_point start = Clock::now();
        startTower(view, run.game);
        longestStart = std::max(
            longestStart, std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        for (int frame = 0; frame < FRAMES_OF_PLAY; ++frame) {
            const Clock::time_point before = Clock::now();
            runScreenFrame(STATE_PLAYING, view, run.game);
            const double us =
                std::chrono::duration<double, std::micro>(Clock::now() - before).count();
            longestFrame = std::max(longestFrame, us);
            allFrames += us;
            ++frames;
        }
        madeAhead += towerAhead().made && towerAhead().place == RUN_PLACE_FIRST + 1;
    }
    state.counters["longest_start_us"] = longestStart;
    state.counters["longest_frame_us"] = longestFrame;
    state.counters["mean_frame_us"] = frames > 0 ? allFrames / static_cast<double>(frames) : 0.0;
    if (kind != RUN_LEVELS) {
        state.counters["next_made_in_time"] =
            static_cast<double>(madeAhead) / static_cast<double>(state.iterations());
    }
    setFramesDrawn(true);
    closeGameScreen();
}

void endlessRunPlay(benchmark::State& state) {
    startAndPlay(state, RUN_ENDLESS);
}
BENCHMARK(endlessRunPlay)->Unit(benchmark::kMillisecond)->Iterations(100)->Name("runPlay/endless");

void levelsGamePlay(benchmark::State& state) {
    startAndPlay(state, RUN_LEVELS);
}
BENCHMARK(levelsGamePlay)->Unit(benchmark::kMillisecond)->Iterations(100)->Name("runPlay/levels");

} // namespace
