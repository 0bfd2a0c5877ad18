// The results after a game: one whole frame of the screen at each size, with a full table, and the
// write of the player's table as a game ends (a temporary file synced and renamed over the old
// one) beside a plain write and sync of the same bytes into the file itself.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shell.h"
#include "bench/game_screen.h"
#include "clock/frame_clock.h"
#include "results/results_screen.h"
#include "scores/player_scores.h"

namespace {

BestScores fullTable() {
    BestScores table;
    for (int32_t row = 0; row < BEST_SCORE_ROWS; ++row) {
        table.rows[table.count++] = {20000 - 1500 * row, 12 - row, row + 3, {2026, 12, row + 1}};
    }
    return table;
}

void resultsFrameAt(benchmark::State& state) {
    Run run;
    if (!openGameScreen(state, static_cast<int32_t>(state.range(0)), run)) {
        return;
    }
    BestScores table = fullTable();
    const ScoreEntry game{12040, 7, 19, {2026, 12, 19}};
    showResults(game, GAME_LOST, table, enterGame(table, game), run.inputState);
    setFrameTime({1.0f / 60.0f, 60.0f, 60.0f});
    const FrameView view{run.inputState, 1.0f / 60.0f, run.displayProfile, run.settings.filtering};
    for (int frame = 0; frame < 60; ++frame) { // past the fade-in
        runScreenFrame(STATE_RESULTS, view, run.game);
    }
    glFinish();
    for (auto _ : state) {
        runScreenFrame(STATE_RESULTS, view, run.game);
        glFinish();
    }
    closeGameScreen();
}
BENCHMARK(resultsFrameAt)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Name("resultsFrame/resolution");

// A folder of the benchmark's own in the system's temporary folder, as the data folder.
struct ScratchData {
    std::string path;
    ScratchData() {
        path = (std::filesystem::temp_directory_path() / "lumenspire-bench.XXXXXX").string();
        if (!mkdtemp(path.data())) {
            path.clear();
        }
        setenv("XDG_DATA_HOME", path.c_str(), 1);
    }
    ~ScratchData() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// Each game enters at the top, so that every one writes the whole table.
void recordOneGame(benchmark::State& state) {
    const ScratchData data;
    if (data.path.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    int32_t score = 1;
    for (auto _ : state) {
        const RecordedGame recorded = recordPlayerGame({score++, 7, 19, {2026, 12, 19}});
        benchmark::DoNotOptimize(recorded.kept);
    }
}
BENCHMARK(recordOneGame)->Unit(benchmark::kMillisecond)->Name("recordPlayerGame");

// The same bytes written into the file in place and synced: what the table would cost written
// without the temporary file, the rename and the folder's sync that keep it whole.
void plainWriteAndSync(benchmark::State& state) {
    const ScratchData data;
    BestScores table = fullTable();
    char text[BEST_SCORES_TEXT_CAPACITY];
    const size_t size = formatBestScores(table, text);
    const std::string file = data.path + "/scores";
    for (auto _ : state) {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const bool written =
            fd >= 0 && write(fd, text, size) == static_cast<ssize_t>(size) && fsync(fd) == 0;
        if (fd >= 0) {
            close(fd);
        }
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(plainWriteAndSync)->Unit(benchmark::kMillisecond)->Name("recordPlayerGame/reference");

} // namespace
