// The game's start as a player gets it: the whole program runs with the settings given (size
// index, depth, filtering) stored in a fresh settings folder. It prints three readings of the
// monotonic clock, in nanoseconds: the launcher's first picture shown, the moment "start" is
// clicked in it (right after that picture, or the given milliseconds later, as a player reads
// the launcher first), and the first presented frame of the game; then it ends itself.
//
//   first_frame SIZE DEPTH FILTERING [CLICK_MS]          in a fresh folder, its settings written
//   first first_frame --prepare FOLDER SIZE DEPTH FILTERING    writes the settings into FOLDER and
//   ends first_frame --in FOLDER [CLICK_MS]                    with the settings FOLDER already
//   holds, as
//                                                        a player's game finds its own

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>

#include <SDL.h>

#include "app/shell.h"
#include "errors/exit_status.h"
#include "launcher/launcher.h"
#include "launcher/launcher_controls.h"
#include "platform/os/window.h"
#include "settings/settings.h"

namespace {

long long launcherShown = 0;
long long startClicked = 0;
long long clickDelay = 0; // nanoseconds from the launcher's first picture to the click

long long monotonicNanoseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

void pushLauncherEvent(uint32_t type, int x, int y) {
    SDL_Event event{};
    event.type = type;
    SDL_Window* window = platform::sdlWindow(launcherWindow());
    if (type == SDL_MOUSEMOTION) {
        event.motion.windowID = window ? SDL_GetWindowID(window) : 0;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        event.button.windowID = window ? SDL_GetWindowID(window) : 0;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

// The player clicks "start" as soon as the launcher shows.
void launcherFrameShown(void*) {
    if (launcherShown == 0) {
        launcherShown = monotonicNanoseconds();
    }
    if (startClicked != 0 || monotonicNanoseconds() - launcherShown < clickDelay) {
        return;
    }
    const LauncherControl* start = launcherControl(CONTROL_START);
    if (start) {
        int x = start->x + start->width / 2;
        int y = start->y + start->height / 2;
        pushLauncherEvent(SDL_MOUSEMOTION, x, y);
        pushLauncherEvent(SDL_MOUSEBUTTONDOWN, x, y);
        pushLauncherEvent(SDL_MOUSEBUTTONUP, x, y);
    }
    startClicked = monotonicNanoseconds();
}

void firstFrameShown(void*) {
    static bool shown = false;
    if (shown) {
        return;
    }
    shown = true;
    std::printf("%lld %lld %lld\n", launcherShown, startClicked, monotonicNanoseconds());
    std::fflush(stdout);
    endRun(EXIT_STATUS_OK);
}

} // namespace

namespace {

void useFolder(const char* folder) {
    setenv("XDG_CONFIG_HOME", folder, 1);
    setenv("XDG_DATA_HOME", folder, 1);
}

Settings settingsFrom(char** arguments, int count) {
    Settings settings;
    settings.resolutionIndex = count > 0 ? std::atoi(arguments[0]) : 1;
    settings.colorDepth = count > 1 ? std::atoi(arguments[1]) : 32;
    settings.filtering = count > 2 ? std::atoi(arguments[2]) : 2;
    return settings;
}

int runToFirstFrame(const char* clickAfterMs) {
    clickDelay = (clickAfterMs ? std::atoll(clickAfterMs) : 0) * 1000000LL;
    setFrameHooks({launcherFrameShown, firstFrameShown, nullptr});
    return runGame();
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::strcmp(argv[1], "--prepare") == 0) {
        useFolder(argv[2]);
        saveSettings(settingsFrom(argv + 3, argc - 3));
        return 0;
    }
    if (argc > 2 && std::strcmp(argv[1], "--in") == 0) {
        useFolder(argv[2]);
        return runToFirstFrame(argc > 3 ? argv[3] : nullptr);
    }
    char folder[] = "/tmp/lumenspire-first-frame-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("first_frame");
        return 1;
    }
    useFolder(folder);
    saveSettings(settingsFrom(argv + 1, argc - 1));
    const int code = runToFirstFrame(argc > 4 ? argv[4] : nullptr);
    std::filesystem::remove_all(folder);
    return code;
}
