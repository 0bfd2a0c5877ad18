// whole_game: plays the scripted whole game (tests/whole_game.h) through the real program,
// headless, and prints what it measured, one "name value" a line, for bench/ to report.
//
//   whole_game [--size 0|1|2] [--count-allocations | --paced]
//
// Without --count-allocations it times every frame of the game after start-up, split into the
// driver's part (every GL call, the buffer swap and a glFinish at the end of the frame, so that
// the frame's drawing is done inside it) and the game's own (the rest of the frame), as medians
// over the menu's frames and over the gameplay screen's, and reports the peak resident memory of
// the whole run. With it, the allocations after start-up are counted instead (that count looks at
// every allocation's callers, which would swamp the timing). With --paced the game holds its
// frames to the display's refresh as a player's does, and the intervals between the ends of its
// buffer swaps are reported instead (run it under a real X server for the figures a player sees),
// with the main thread's processor time per frame, over all the frames and over those of play.

#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "frame/game_state.h"
#include "launcher/launcher_controls.h"
#include "platform/gl/device.h"
#include "tests/allocation_count.h"
#include "tests/frame_intervals.h"
#include "tests/whole_game.h"

namespace {

using Clock = std::chrono::steady_clock;

long long driverNanos = 0; // in the driver since the frame began
int driverDepth = 0;

struct InDriver {
    Clock::time_point start = Clock::now();
    InDriver() { ++driverDepth; }
    ~InDriver() {
        if (--driverDepth == 0) {
            driverNanos +=
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
        }
    }
};

// Takes the place of one of the GL entry points libepoxy dispatches through. The entry it
// replaced is put back for the call: an entry not resolved yet is epoxy's resolver, which resolves
// only while it finds itself in the slot and then writes the real entry there, taken from there.
template <auto Slot> struct TimedGl;
template <typename R, typename... A, R (**Slot)(A...)> struct TimedGl<Slot> {
    static inline R (*real)(A...) = nullptr;
    static R call(A... args) {
        InDriver timed;
        *Slot = real;
        struct Retake {
            ~Retake() {
                real = *Slot;
                *Slot = &call;
            }
        } retake;
        return real(args...);
    }
    static void install() {
        real = *Slot;
        *Slot = &call;
    }
};

template <auto... Slots> void installTimedGl() {
    (TimedGl<Slots>::install(), ...);
}

bool timing = false;
using SwapWindow = void (*)(SDL_Window*);

constexpr int MAX_FRAMES = 30000;
// Per frame: nanoseconds of the game's own and of the driver's, for each screen.
struct Samples {
    long long game[MAX_FRAMES];
    long long driver[MAX_FRAMES];
    int count = 0;
};
Samples menuSamples;
Samples playSamples;

// The ends of the buffer swaps while the paced game runs, in nanoseconds of the steady clock.
bool pacedTiming = false;
long long swapEnds[MAX_FRAMES];
int swapCount = 0;

// The processor time the calling thread has used, in nanoseconds.
long long threadCpuNanos() {
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return static_cast<long long>(used.tv_sec) * 1000000000LL + used.tv_nsec;
}

// The main thread's processor time while the paced game runs: in all, and in the frames of play.
struct PacedCpu {
    long long start = 0;
    long long last = 0;
    long long all = 0;
    long long play = 0;
    int playFrames = 0;
};
PacedCpu pacedCpu;

double medianMicroseconds(long long* values, int count) {
    if (count == 0) {
        return 0.0;
    }
    std::nth_element(values, values + count / 2, values + count);
    return static_cast<double>(values[count / 2]) / 1000.0;
}

} // namespace

// The program's present ends here: the swap is the driver's time too.
extern "C" void SDL_GL_SwapWindow(SDL_Window* window) {
    static const auto real = reinterpret_cast<SwapWindow>(dlsym(RTLD_NEXT, "SDL_GL_SwapWindow"));
    if (timing) {
        InDriver timed;
        real(window);
    } else {
        real(window);
    }
    if (pacedTiming && swapCount < MAX_FRAMES) {
        swapEnds[swapCount++] =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
                .count();
    }
}

int main(int argc, char** argv) {
    int32_t size = 1;
    bool countAllocations = false;
    bool paced = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc && argv[i + 1][0] >= '0' &&
            argv[i + 1][0] <= '2' && argv[i + 1][1] == 0) {
            size = argv[++i][0] - '0';
        } else if (std::strcmp(argv[i], "--count-allocations") == 0) {
            countAllocations = true;
        } else if (std::strcmp(argv[i], "--paced") == 0) {
            paced = true;
        } else {
            std::fprintf(stderr,
                         "usage: whole_game [--size 0|1|2] [--count-allocations | --paced]\n");
            return 2;
        }
    }
    if (countAllocations && !allocationsCounted) {
        std::fprintf(stderr, "whole_game: allocations are not counted under the sanitizers\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);

    LevelFile level;
    std::string error;
    if (!loadLevelOne(level, error)) {
        std::fprintf(stderr, "whole_game: %s\n", error.c_str());
        return 1;
    }
    const int32_t sizeControls[] = {CONTROL_SIZE_640, CONTROL_SIZE_800, CONTROL_SIZE_1024};
    std::optional<AllocationCount> count;
    long programAllocations = -1;
    long allAllocations = -1;
    int firstFrame = 0;
    int lastFrame = 0;
    Clock::time_point frameStart;

    WholeGame whole;
    whole.sizeControl = sizeControls[size];
    whole.at = [&](GameMoment moment, Frame* frame, LauncherFrame*) {
        if (moment == MOMENT_MENU) {
            firstFrame = frame->number;
            if (countAllocations) {
                count.emplace();
            } else if (paced) {
                platform::setFramePacing(true);
                pacedTiming = true;
                pacedCpu.start = pacedCpu.last = threadCpuNanos();
            } else {
                installTimedGl<
                    &epoxy_glActiveTexture, &epoxy_glAttachShader, &epoxy_glCompileShader,
                    &epoxy_glCreateProgram, &epoxy_glCreateShader, &epoxy_glDeleteShader,
                    &epoxy_glDetachShader, &epoxy_glFramebufferTexture2D, &epoxy_glGetError,
                    &epoxy_glGetProgramiv, &epoxy_glGetShaderiv, &epoxy_glGetUniformLocation,
                    &epoxy_glLinkProgram, &epoxy_glShaderSource, &epoxy_glBindBuffer,
                    &epoxy_glBindFramebuffer, &epoxy_glBindSampler, &epoxy_glBindTexture,
                    &epoxy_glBindVertexArray, &epoxy_glBlendFunc, &epoxy_glBlitFramebuffer,
                    &epoxy_glBufferData, &epoxy_glBufferSubData, &epoxy_glClear,
                    &epoxy_glClearColor, &epoxy_glClearDepth, &epoxy_glColorMask, &epoxy_glCullFace,
                    &epoxy_glDepthFunc, &epoxy_glDepthMask, &epoxy_glDisable, &epoxy_glDrawArrays,
                    &epoxy_glDrawElements, &epoxy_glEnable, &epoxy_glEnableVertexAttribArray,
                    &epoxy_glFinish, &epoxy_glFlush, &epoxy_glFrontFace, &epoxy_glMapBufferRange,
                    &epoxy_glMultiDrawElements, &epoxy_glPixelStorei, &epoxy_glReadPixels,
                    &epoxy_glSamplerParameteri, &epoxy_glTexImage2D, &epoxy_glTexParameteri,
                    &epoxy_glTexSubImage2D, &epoxy_glUniform1i, &epoxy_glUniform2f,
                    &epoxy_glUniform2i, &epoxy_glUniform3f, &epoxy_glUniform4f,
                    &epoxy_glUniformMatrix4fv, &epoxy_glUnmapBuffer, &epoxy_glUseProgram,
                    &epoxy_glVertexAttribPointer, &epoxy_glViewport, &epoxy_glIsEnabled,
                    &epoxy_glGetIntegerv, &epoxy_glGetBooleanv, &epoxy_glGetFloatv,
                    &epoxy_glGetSamplerParameteriv, &epoxy_glGenVertexArrays,
                    &epoxy_glBufferStorage, &epoxy_glFenceSync, &epoxy_glClientWaitSync,
                    &epoxy_glDeleteSync>();
                timing = true;
            }
        } else if (moment == MOMENT_MENU_BEFORE_EXIT) {
            lastFrame = frame->number;
            if (count) {
                allAllocations = count->allAllocations();
                programAllocations = count->allocationsMade();
            }
            if (pacedTiming) {
                pacedCpu.all = threadCpuNanos() - pacedCpu.start;
            }
            timing = false;
            pacedTiming = false;
        }
    };
    whole.everyFrame = [&](Frame&) {
        if (pacedTiming) {
            const long long now = threadCpuNanos();
            if (currentRun().screenShown == STATE_PLAYING) {
                pacedCpu.play += now - pacedCpu.last;
                ++pacedCpu.playFrames;
            }
            pacedCpu.last = now;
        }
        if (!timing) {
            return;
        }
        {
            InDriver finishing;
            glFinish();
        }
        if (frameStart != Clock::time_point()) {
            Samples& samples = currentRun().GameState == STATE_MENU ? menuSamples : playSamples;
            const long long frameNanos =
                std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - frameStart)
                    .count();
            if (samples.count < MAX_FRAMES) {
                samples.game[samples.count] = std::max(0LL, frameNanos - driverNanos);
                samples.driver[samples.count] = driverNanos;
                ++samples.count;
            }
        }
        driverNanos = 0;
        frameStart = Clock::now(); // the script's own time is left out
    };

    GameRun game;
    game.drawEveryFrame(); // the driver's time and memory are among the figures
    bool finished = false;
    const int code = playWholeGame(game, whole, level, finished);
    if (code != 0 || !finished) {
        std::fprintf(stderr, "whole_game: the game %s (exit code %d)\n",
                     finished ? "ended badly" : "did not reach its end", code);
        return 1;
    }
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("frames %d\n", lastFrame - firstFrame);
    std::printf("peak_resident_kib %ld\n", usage.ru_maxrss);
    if (paced) {
        printFrameIntervals(swapEnds, swapCount);
        const int frames = lastFrame - firstFrame;
        std::printf("main_cpu_ms_per_frame %.4f\n",
                    frames > 0 ? static_cast<double>(pacedCpu.all) / 1e6 / frames : 0.0);
        std::printf("play_frames %d\n", pacedCpu.playFrames);
        std::printf("play_main_cpu_ms_per_frame %.4f\n",
                    pacedCpu.playFrames > 0
                        ? static_cast<double>(pacedCpu.play) / 1e6 / pacedCpu.playFrames
                        : 0.0);
    } else if (countAllocations) {
        std::printf("program_allocations %ld\n", programAllocations);
        std::printf("process_allocations %ld\n", allAllocations);
    } else {
        std::printf("menu_frames %d\n", menuSamples.count);
        std::printf("menu_game_us %.1f\n", medianMicroseconds(menuSamples.game, menuSamples.count));
        std::printf("menu_driver_us %.1f\n",
                    medianMicroseconds(menuSamples.driver, menuSamples.count));
        std::printf("play_frames %d\n", playSamples.count);
        std::printf("play_game_us %.1f\n", medianMicroseconds(playSamples.game, playSamples.count));
        std::printf("play_driver_us %.1f\n",
                    medianMicroseconds(playSamples.driver, playSamples.count));
    }
    return 0;
}
