// Start to first frame: the game (bench/startup/first_frame) beside a bare SDL2 + GL program
// that presents one cleared frame (bench/startup/bare_frame) and a bare SDL2 program linked with
// the game's libraries that shows one plain picture in a window of the launcher's size
// (bench/startup/bare_launcher), launched in turn. The bare programs are timed from just before
// their launch to their picture; the game from its launch to the launcher's first picture
// (launcher_ms, beside bare_launcher_ms), and from the click on "start" to the game's first frame
// (game_ms, beside bare_ms: the start of the game proper, which the manual time reports), and in
// all (total_ms).

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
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

// The clock readings a program printed (milliseconds from its launch); empty on failure.
std::vector<double> launchAndRead(const std::vector<std::string>& command) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return {};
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
    char buffer[128];
    ssize_t got = 0;
    while (spawned == 0 && (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0) {
        return {};
    }
    std::vector<double> readings;
    const char* text = output.c_str();
    char* end = nullptr;
    for (long long reading = std::strtoll(text, &end, 10); end != text;
         reading = std::strtoll(text, &end, 10)) {
        if (reading <= launched) {
            return {};
        }
        readings.push_back(static_cast<double>(reading - launched) / 1e6);
        text = end;
    }
    return readings;
}

// Runs a program to its end; true when it ended well.
bool runToEnd(const std::vector<std::string>& command) {
    std::vector<char*> arguments;
    for (const std::string& argument : command) {
        arguments.push_back(const_cast<char*>(argument.c_str()));
    }
    arguments.push_back(nullptr);
    pid_t child = 0;
    int status = 0;
    return posix_spawn(&child, arguments[0], nullptr, nullptr, arguments.data(), environ) == 0 &&
           waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

// Arguments: the size index and the colour depth the game starts with, and the milliseconds the
// player takes to click "start" once the launcher shows.
void startToFirstFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    static const int widths[] = {640, 800, 1024};
    static const int heights[] = {480, 600, 768};
    int size = static_cast<int>(state.range(0));
    // The settings are written once, untimed: a player's game finds its own already there.
    char folder[] = "/tmp/lumenspire-start-XXXXXX";
    if (!mkdtemp(folder) ||
        !runToEnd({LUMENSPIRE_FIRST_FRAME, "--prepare", folder, std::to_string(size),
                   std::to_string(state.range(1)), "2"})) {
        state.SkipWithError("no settings folder for the game");
        return;
    }
    std::vector<std::string> game = {LUMENSPIRE_FIRST_FRAME, "--in", folder,
                                     std::to_string(state.range(2))};
    std::vector<std::string> bare = {LUMENSPIRE_BARE_FRAME, std::to_string(widths[size]),
                                     std::to_string(heights[size])};
    std::vector<std::string> bareLauncher = {LUMENSPIRE_BARE_LAUNCHER};
    std::vector<double> bareTimes;
    std::vector<double> bareLauncherTimes;
    std::vector<double> launcherTimes;
    std::vector<double> gameTimes;
    std::vector<double> totalTimes;
    for (auto _ : state) {
        std::vector<double> bareReadings = launchAndRead(bare);
        std::vector<double> bareLauncherReadings = launchAndRead(bareLauncher);
        // The launcher's first picture, the click on "start", the game's first frame.
        std::vector<double> gameReadings = launchAndRead(game);
        if (bareReadings.size() != 1 || bareLauncherReadings.size() != 1 ||
            gameReadings.size() != 3) {
            state.SkipWithError("a program did not show its first frame");
            std::filesystem::remove_all(folder);
            return;
        }
        bareTimes.push_back(bareReadings[0]);
        bareLauncherTimes.push_back(bareLauncherReadings[0]);
        launcherTimes.push_back(gameReadings[0]);
        gameTimes.push_back(gameReadings[2] - gameReadings[1]);
        totalTimes.push_back(gameReadings[2]);
        state.SetIterationTime((gameReadings[2] - gameReadings[1]) / 1000.0);
    }
    std::filesystem::remove_all(folder);
    double bareMedian = median(bareTimes);
    state.counters["bare_ms"] = bareMedian;
    state.counters["bare_launcher_ms"] = median(bareLauncherTimes);
    state.counters["launcher_ms"] = median(launcherTimes);
    state.counters["game_ms"] = median(gameTimes);
    state.counters["total_ms"] = median(totalTimes);
    state.counters["launcher_ratio"] = median(launcherTimes) / median(bareLauncherTimes);
    state.counters["game_ratio"] = median(gameTimes) / bareMedian;
}
BENCHMARK(startToFirstFrame)
    ->Args({1, 32, 0})
    ->Args({2, 32, 0})
    ->Args({1, 16, 0})
    ->Args({1, 32, 1000})
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Name("startToFirstFrame/sizeIndex_depth_clickAfterMs");

} // namespace
