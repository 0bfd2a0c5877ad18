// soak: the random-input soak over the real program, headless, for as long as asked.
//
//   soak [--frames N] [--seed S] [--draw]   N frames (default 1000000) of random input from seed S,
//                                           drawn only with --draw
//
// Ends with 0 when every invariant held after every frame, nothing was allocated after the start
// and the run lasted its frames, else 1 with the first broken invariants or why it ended early.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/soak.h"

int main(int argc, char** argv) {
    SoakOptions options;
    for (int i = 1; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--draw") == 0) {
            options.draw = true;
            --i; // a flag: no value follows
            continue;
        }
        char* end = nullptr;
        const long value = i + 1 < argc ? std::strtol(argv[i + 1], &end, 10) : 0;
        const bool number = i + 1 < argc && end != argv[i + 1] && *end == 0 && value > 0;
        if (number && std::strcmp(argv[i], "--frames") == 0 && value <= 2000000000L) {
            options.frames = value;
        } else if (number && std::strcmp(argv[i], "--seed") == 0 && value <= 0xFFFFFFFFL) {
            options.seed = static_cast<uint32_t>(value);
        } else {
            std::fprintf(stderr, "usage: soak [--frames N] [--seed S] [--draw]\n");
            return 2;
        }
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    const SoakReport report = runSoak(options);
    std::printf("soak: %ld frames from seed %u: %ld in the menu, %ld playing (%ld paused, %ld in "
                "help)\n",
                report.framesRun, options.seed, report.menuFrames, report.playingFrames,
                report.pausedFrames, report.helpFrames);
    std::printf("soak: %ld games started (%ld steered to NEW GAME, %ld after an EXIT taken "
                "back), %ld towers lost, %ld games over, %ld games left from the pause (%ld by "
                "the soak)\n",
                report.gamesStarted, report.newGameClicks, report.exitsTurnedBack,
                report.towersLost, report.gamesOver, report.gamesLeft, report.pauseExits);
    if (report.allocations >= 0) {
        std::printf("soak: %ld allocations after the first %ld frames\n", report.allocations,
                    options.warmUpFrames);
    }
    for (int i = 0; i < report.reported; ++i) {
        std::printf("soak: broken: %s\n", report.firstViolations[i]);
    }
    if (report.endReason[0] != 0) {
        std::printf("soak: %s\n", report.endReason);
    }
    if (report.violations > report.reported) {
        std::printf("soak: ... %ld broken invariants in all\n", report.violations);
    }
    const bool good = report.exitCode == 0 && report.framesRun == options.frames &&
                      report.violations == 0 && report.allocations <= 0 && report.messageBoxes == 0;
    std::printf("soak: %s\n", good ? "every invariant held" : "FAILED");
    return good ? 0 : 1;
}
