// The game's start as a player gets it, up to the first presented frame: the whole program runs
// with the settings given (size index, depth, filtering) stored in a fresh settings folder, and
// prints the monotonic clock, in nanoseconds, once that frame is presented; then it ends itself.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include "app/shell.h"
#include "platform/window.h"
#include "runtime/settings.h"

namespace {

void firstFrameShown(void*) {
    static bool shown = false;
    if (shown) {
        return;
    }
    shown = true;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
    platform::postQuitMessage(0);
}

} // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/lumenspire-first-frame-XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("first_frame");
        return 1;
    }
    setenv("XDG_CONFIG_HOME", folder, 1);
    resolutionIndex = argc > 1 ? std::atoi(argv[1]) : 1;
    colorDepth = argc > 2 ? std::atoi(argv[2]) : 32;
    filtering = argc > 3 ? std::atoi(argv[3]) : 2;
    saveSettings();
    setFrameHook(firstFrameShown, nullptr);
    int code = runGame();
    std::filesystem::remove_all(folder);
    return code;
}
