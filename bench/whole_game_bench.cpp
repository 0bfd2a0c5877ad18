// A whole scripted game, played by the whole_game program in a process of its own (so that its
// peak memory is the game's alone): the launcher, the menu, level 1 by its proof, TOWER READY,
// three lost towers down to GAME OVER, a second game with its help and pause screens, EXIT.
// Reported as counters: the peak resident memory, the game's own time per frame beside the
// driver's (every GL call, the swap and a glFinish per frame) as medians in the menu and in play,
// and the heap allocations per frame after start-up, the program's own and the whole process's.
// The frame pacing: the same game held to the display's refresh as a player's is, under an X
// server of its own (Xvfb) where there is one, else the offscreen driver; the intervals between
// the frames shown, against the refresh's 16.67 ms.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

extern char** environ;

namespace {

#ifdef LUMENSPIRE_WHOLE_GAME

// Runs the program with the arguments and reads its "name value" lines; empty when it failed.
std::map<std::string, double> runWholeGame(const std::string& arguments,
                                           const std::string& environment = "") {
    std::map<std::string, double> figures;
    const std::string command =
        environment + " " + std::string(LUMENSPIRE_WHOLE_GAME) + " " + arguments;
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

#ifdef LUMENSPIRE_REFERENCE_FRAME

// The peak resident memory of the whole game beside that of the minimal GL program that draws a
// gameplay frame's work with textures of the game's sizes, at the same screen size.
void peakMemoryBesideReference(benchmark::State& state) {
    static const int widths[] = {640, 800, 1024};
    static const int heights[] = {480, 600, 768};
    const int size = static_cast<int>(state.range(0));
    std::map<std::string, double> game;
    double referenceKib = 0.0;
    for (auto _ : state) {
        game = runWholeGame("--size " + std::to_string(size));
        const std::string command = std::string(LUMENSPIRE_REFERENCE_FRAME) + " " +
                                    std::to_string(widths[size]) + " " +
                                    std::to_string(heights[size]) + " 60";
        if (FILE* output = popen(command.c_str(), "r")) {
            char name[64];
            double value = 0.0;
            while (std::fscanf(output, "%63s %lf", name, &value) == 2) {
                if (std::strcmp(name, "peak_resident_kib") == 0) {
                    referenceKib = value;
                }
            }
            pclose(output);
        }
    }
    if (game.empty() || referenceKib <= 0.0) {
        state.SkipWithError("the game or the reference did not run to its end");
        return;
    }
    state.counters["game_MiB"] = game["peak_resident_kib"] / 1024.0;
    state.counters["reference_MiB"] = referenceKib / 1024.0;
    state.counters["ratio"] = game["peak_resident_kib"] / referenceKib;
}
BENCHMARK(peakMemoryBesideReference)
    ->ArgName("size")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

#endif

// An X server of its own on a free display, which it names on a pipe; stopped by the destructor.
struct OwnXServer {
    pid_t pid = -1;
    int display = -1;
    OwnXServer() {
        int names[2];
        if (pipe(names) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, names[1], 3);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* const arguments[] = {const_cast<char*>("Xvfb"),
                                   const_cast<char*>("-displayfd"),
                                   const_cast<char*>("3"),
                                   const_cast<char*>("-screen"),
                                   const_cast<char*>("0"),
                                   const_cast<char*>("1024x768x24"),
                                   const_cast<char*>("-nolisten"),
                                   const_cast<char*>("tcp"),
                                   nullptr};
        if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, arguments, environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(names[1]);
        char text[16] = {};
        const ssize_t got = pid > 0 ? read(names[0], text, sizeof text - 1) : 0;
        close(names[0]);
        if (got > 0) {
            display = std::atoi(text);
        }
    }
    ~OwnXServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

void framePacing(benchmark::State& state) {
    OwnXServer server;
    const std::string environment =
        server.display >= 0 ? "SDL_VIDEODRIVER=x11 DISPLAY=:" + std::to_string(server.display)
                            : "SDL_VIDEODRIVER=offscreen";
    std::map<std::string, double> figures;
    for (auto _ : state) {
        figures = runWholeGame("--paced --size " + std::to_string(state.range(0)), environment);
    }
    if (figures.empty() || figures["intervals"] <= 0) {
        state.SkipWithError("the paced game did not run to its end");
        return;
    }
    state.SetLabel(server.display >= 0 ? "Xvfb" : "offscreen");
    state.counters["intervals"] = figures["intervals"];
    state.counters["p50_ms"] = figures["interval_p50_ms"];
    state.counters["p99_ms"] = figures["interval_p99_ms"];
    state.counters["max_ms"] = figures["interval_max_ms"];
    state.counters["over_20ms_percent"] = figures["over_20ms_percent"];
    state.counters["refresh_ms"] = 1000.0 / 60.0;
}
BENCHMARK(framePacing)
    ->ArgName("size")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

#endif

} // namespace
