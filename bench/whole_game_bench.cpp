// A whole scripted game, played by the whole_game program in a process of its own (so that its
// peak memory is the game's alone): the launcher, the menu, level 1 by its proof, TOWER READY,
// three lost towers down to GAME OVER, a second game with its help and pause screens, EXIT.
// Reported as counters: the peak resident memory, the game's own time per frame beside the
// driver's (every GL call, the swap and a glFinish per frame) as medians in the menu and in play,
// and the heap allocations per frame after start-up, the program's own and the whole process's.
// The frame pacing: the same game held to the display's refresh as a player's is, under an X
// server of its own (Xvfb) where there is one, else the offscreen driver; the intervals between
// the frames shown, against the refresh's 16.67 ms, and the main thread's processor time per frame
// beside the reference program's, paced the same way.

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
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

#ifdef LUMENSPIRE_WHOLE_GAME

// Runs the command and reads its "name value" lines; empty when it failed.
std::map<std::string, double> readFigures(const std::string& command) {
    std::map<std::string, double> figures;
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

std::map<std::string, double> runWholeGame(const std::string& arguments,
                                           const std::string& environment = "") {
    return readFigures(environment + " " + std::string(LUMENSPIRE_WHOLE_GAME) + " " + arguments);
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

// An X server of its own on a free display, which it names on a pipe, with a window manager on it
// as a desktop has (openbox, where it is installed); both stopped by the destructor.
struct OwnXServer {
    pid_t pid = -1;
    pid_t windowManager = -1;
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
            startWindowManager();
        }
    }
    void startWindowManager() {
        std::vector<std::string> variables = {"DISPLAY=:" + std::to_string(display)};
        for (char** variable = environ; *variable; ++variable) {
            if (std::strncmp(*variable, "DISPLAY=", 8) != 0) {
                variables.emplace_back(*variable);
            }
        }
        std::vector<char*> environment;
        for (std::string& variable : variables) {
            environment.push_back(variable.data());
        }
        environment.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        char* const arguments[] = {const_cast<char*>("openbox"), nullptr};
        if (posix_spawnp(&windowManager, "openbox", &actions, nullptr, arguments,
                         environment.data()) != 0) {
            windowManager = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        if (windowManager > 0) {
            usleep(500000); // it manages the windows opened after it has taken the screen
        }
    }
    ~OwnXServer() {
        if (windowManager > 0) {
            kill(windowManager, SIGTERM);
            waitpid(windowManager, nullptr, 0);
        }
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

#ifdef LUMENSPIRE_REFERENCE_FRAME

// The peak resident memory of the whole game beside that of the minimal GL program that draws a
// gameplay frame's work with textures of the game's sizes, at the same screen size: headless, or
// both on an X server of their own with a window manager.
void peakMemoryBesideReference(benchmark::State& state) {
    static const int widths[] = {640, 800, 1024};
    static const int heights[] = {480, 600, 768};
    const int size = static_cast<int>(state.range(0));
    std::optional<OwnXServer> server;
    std::string environment;
    if (state.range(1) != 0) {
        server.emplace();
        if (server->display < 0) {
            state.SkipWithError("no X server");
            return;
        }
        environment = "SDL_VIDEODRIVER=x11 DISPLAY=:" + std::to_string(server->display);
    }
    std::map<std::string, double> game;
    double referenceKib = 0.0;
    for (auto _ : state) {
        game = runWholeGame("--size " + std::to_string(size), environment);
        referenceKib = readFigures(environment + " " + LUMENSPIRE_REFERENCE_FRAME + " " +
                                   std::to_string(widths[size]) + " " +
                                   std::to_string(heights[size]) + " 60")["peak_resident_kib"];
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
    ->ArgNames({"size", "x"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

#endif

// The paced game beside the reference program paced the same way (bench/reference), one after the
// other on the same X server: the intervals between the frames shown and the main thread's
// processor time per frame, the game's over its frames of play.
void framePacing(benchmark::State& state) {
    [[maybe_unused]] static const int widths[] = {640, 800, 1024};
    [[maybe_unused]] static const int heights[] = {480, 600, 768};
    const int size = static_cast<int>(state.range(0));
    OwnXServer server;
    const std::string environment =
        server.display >= 0 ? "SDL_VIDEODRIVER=x11 DISPLAY=:" + std::to_string(server.display)
                            : "SDL_VIDEODRIVER=offscreen";
    std::map<std::string, double> figures;
    std::map<std::string, double> reference;
    for (auto _ : state) {
        figures = runWholeGame("--paced --size " + std::to_string(size), environment);
#ifdef LUMENSPIRE_REFERENCE_FRAME
        reference = readFigures(environment + " " + LUMENSPIRE_REFERENCE_FRAME + " " +
                                std::to_string(widths[size]) + " " + std::to_string(heights[size]) +
                                " 600 --paced");
#endif
    }
    if (figures.empty() || figures["intervals"] <= 0) {
        state.SkipWithError("the paced game did not run to its end");
        return;
    }
    state.SetLabel(std::string(server.display >= 0 ? "Xvfb" : "offscreen") +
                   (server.windowManager > 0 ? " + openbox" : ""));
    state.counters["intervals"] = figures["intervals"];
    state.counters["p50_ms"] = figures["interval_p50_ms"];
    state.counters["p99_ms"] = figures["interval_p99_ms"];
    state.counters["max_ms"] = figures["interval_max_ms"];
    state.counters["over_20ms_percent"] = figures["over_20ms_percent"];
    state.counters["refresh_ms"] = 1000.0 / 60.0;
    state.counters["play_cpu_ms"] = figures["play_main_cpu_ms_per_frame"];
    state.counters["all_cpu_ms"] = figures["main_cpu_ms_per_frame"];
    if (reference["intervals"] > 0) {
        state.counters["ref_p99_ms"] = reference["interval_p99_ms"];
        state.counters["ref_max_ms"] = reference["interval_max_ms"];
        state.counters["ref_cpu_ms"] = reference["main_cpu_ms_per_frame"];
        state.counters["cpu_ratio"] =
            figures["play_main_cpu_ms_per_frame"] / reference["main_cpu_ms_per_frame"];
    }
}
BENCHMARK(framePacing)
    ->ArgName("size")
    ->DenseRange(0, 2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

#endif

} // namespace
