// A whole scripted game, played by the whole_game program in a process of its own (so that its
// peak memory is the game's alone): the launcher, the menu, level 1 by its proof, TOWER READY,
// three lost towers down to GAME OVER, a second game with its help and pause screens, EXIT.
// Reported as counters: the peak resident memory, the game's own time per frame beside the
// driver's (every GL call, the swap and a glFinish per frame) as medians in the menu and in play,
// and the heap allocations per frame after start-up, the program's own and the whole process's.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

#ifdef LUMENSPIRE_WHOLE_GAME

// Runs the program with the arguments and reads its "name value" lines; empty when it failed.
std::map<std::string, double> runWholeGame(const std::string& arguments) {
    std::map<std::string, double> figures;
    const std::string command = std::string(LUMENSPIRE_WHOLE_GAME) + " " + arguments;
    FILE* output = popen(command.c_str(), "r");
    if (!output) {
        return figures;
    }
    char name[64];
    double value = 0.0;
    while (std::fscanf(output, "%63s %lf", name, &value) == 2) {
        figures[name] = value;
    }
    if (pclose(output) != 0) {
        figures.clear();
    }
    return figures;
}

void wholeGame(benchmark::State& state) {
    std::map<std::string, double> figures;
    for (auto _ : state) {
        figures = runWholeGame("--size " + std::to_string(state.range(0)));
    }
    if (figures.empty()) {
        state.SkipWithError("the whole game did not run to its end");
        return;
    }
    state.counters["frames"] = figures["frames"];
    state.counters["peak_resident_MiB"] = figures["peak_resident_kib"] / 1024.0;
    state.counters["menu_game_us"] = figures["menu_game_us"];
    state.counters["menu_driver_us"] = figures["menu_driver_us"];
    state.counters["play_game_us"] = figures["play_game_us"];
    state.counters["play_driver_us"] = figures["play_driver_us"];
}
BENCHMARK(wholeGame)
    ->ArgName("size")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

void wholeGameAllocations(benchmark::State& state) {
    std::map<std::string, double> figures;
    for (auto _ : state) {
        figures = runWholeGame("--size " + std::to_string(state.range(0)) + " --count-allocations");
    }
    if (figures.empty() || figures["frames"] <= 0) {
        state.SkipWithError("the whole game did not run to its end");
        return;
    }
    state.counters["frames"] = figures["frames"];
    state.counters["program_allocs_per_frame"] = figures["program_allocations"] / figures["frames"];
    state.counters["process_allocs_per_frame"] = figures["process_allocations"] / figures["frames"];
}
BENCHMARK(wholeGameAllocations)
    ->ArgName("size")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

#endif

} // namespace
