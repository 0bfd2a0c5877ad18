// Start to first frame: the game (bench/startup/first_frame) beside a bare SDL2 + GL program
// that presents one cleared frame (bench/startup/bare_frame), launched in turn, each timed from
// just before its launch to the moment it reports its first presented frame.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

long long monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Milliseconds from launch to the first frame the program reports; negative on failure.
double launchToFirstFrame(const std::vector<std::string>& command) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return -1.0;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    long long launched = monotonicNanoseconds();
    int spawned = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    std::string output;
    char buffer[64];
    ssize_t got = 0;
    while (spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return -1.0;
    }
    long long shown = std::atoll(output.c_str());
    return shown > launched ? static_cast<double>(shown - launched) / 1e6 : -1.0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Arguments: the size index and the colour depth the game starts with.
void startToFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    static const int widths[] = {640, 800, 1024};
    static const int heights[] = {480, 600, 768};
    int size = static_cast<int>(state.range(0));
    std::vector<std::string> game = {LUMENSPIRE_FIRST_FRAME, std::to_string(size),
                                     std::to_string(state.range(1)), "2"};
    std::vector<std::string> bare = {LUMENSPIRE_BARE_FRAME, std::to_string(widths[size]),
                                     std::to_string(heights[size])};
    std::vector<double> gameTimes;
    std::vector<double> bareTimes;
    for (auto _ : state) {
        double bareTime = launchToFirstFrame(bare);
        double gameTime = launchToFirstFrame(game);
        if (bareTime < 0.0 || gameTime < 0.0) {
            state.SkipWithError("a program did not show its first frame");
            return;
        }
        bareTimes.push_back(bareTime);
        gameTimes.push_back(gameTime);
        state.SetIterationTime(gameTime / 1000.0);
    }
    double gameMedian = median(gameTimes);
    double bareMedian = median(bareTimes);
    state.counters["game_ms"] = gameMedian;
    state.counters["bare_ms"] = bareMedian;
    state.counters["ratio"] = gameMedian / bareMedian;
}
BENCHMARK(startToFirstFrame)
    ->Args({1, 32})
    ->Args({2, 32})
    ->Args({1, 16})
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Name("startToFirstFrame/sizeIndex_depth");

} // namespace
