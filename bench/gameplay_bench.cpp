// One uncapped gameplay frame at each screen size: a full tower, the stars and the five click
// bursts all flying, the HUD, the target picture, the cursor and both 3D passes, finished by the
// GL.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "app/shell.h"
#include "bench/game_screen.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "fx/particle_effects.h"
#include "gameplay/gameplay.h"
#include "gameplay/overlays.h"
#include "graphics/graphics_resources.h"
#include "platform/gl/device.h"
#include "platform/os/random.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "render/colour_marks.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"
#include "tests/gl_call_count.h"

namespace {

// A full tower at rest with every burst flying, the HUD, the target picture and the cursor.
FrameView setUpFullTowerPlay(Run& run) {
    const FrameView view{run.inputState, 1.0f / 60.0f, run.displayProfile, run.settings.filtering};
    startNewGame(run.game.progress);
    startTower(view, run.game);
    // Every slot holds a cube; the target is another, so the tower never completes.
    static ColourGrid full, target;
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            full[column][row] = (column + row) % 8 + 1;
            target[column][row] = 1;
        }
    }
    loadTowerColours(run.game.tower, full, target);
    GameplayScreen scene = gameplayScreen();
    scene.overlays.towerFlow = FLOW_NONE;
    scene.overlays.fadeAlpha = 0;
    setGameplayScene(scene);
    run.game.progress.counters.spirit = 50;
    run.game.progress.counters.timeLeft = 99999;
    run.inputState.cursorFracX = run.inputState.cursorFracY = 0.5f;
    run.inputState.cursorPos = {run.displayProfile.screenWidth / 2.0f,
                                run.displayProfile.screenHeight / 2.0f};
    setFrameTime({1.0f / 60.0f, 60.0f, 60.0f});
    trackTowerChanges(true); // as the game runs: a tower at rest keeps its buffer
    return view;
}

// One frame of play, finished by the GL.
void playOneFrame(int frame, const FrameView& view, Game& game) {
    const ParticleEffects& effects = particleEffects();
    ParticleSystem* const bursts[] = {effects.burstLeft, effects.burstRight, effects.burstCentre,
                                      effects.burstAbove, effects.burstBelow};
    // A click's bursts live for well under a second: start them again now and then.
    if (frame % 20 == 0) {
        for (ParticleSystem* system : bursts) {
            system->emit(frame % 40 == 1 ? PARTICLE_SHARD : PARTICLE_SPARK, 0.0f, 0.0f);
        }
    }
    runScreenFrame(STATE_PLAYING, view, game);
    glFinish();
}

// One gameplay frame of a full tower after another, with the colour marks on or off.
void timeGameplayFrames(benchmark::State& state, int32_t colourMarks) {
    Run run;
    if (openGameScreen(state, static_cast<int32_t>(state.range(0)), run)) {
        const FrameView plain = setUpFullTowerPlay(run);
        const FrameView view{plain.inputState, plain.frameFactor, plain.displayProfile,
                             plain.filtering, colourMarks};
        int frame = 0;
        for (auto _ : state) {
            playOneFrame(++frame, view, run.game);
        }
        benchmark::DoNotOptimize(towerBuild().triangleCount);
        trackTowerChanges(false);
        closeGameScreen();
    }
}

void gameplayFrameAt(benchmark::State& state) {
    timeGameplayFrames(state, 0);
}
BENCHMARK(gameplayFrameAt)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Name("gameplayFrame/resolution");

// The same frame with the colour marks on: the 80 digits of the face in front and those of the
// target picture placed and drawn as well.
void gameplayFrameWithMarksAt(benchmark::State& state) {
    timeGameplayFrames(state, 1);
}
BENCHMARK(gameplayFrameWithMarksAt)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Name("gameplayFrame/marks/resolution");

// The marks' own work in a frame, without the drawing: where the digits of the full face in front
// and of the picture's 80 tiles land.
void colourMarksPlaced(benchmark::State& state) {
    Run run;
    if (openGameScreen(state, 1, run)) {
        setUpFullTowerPlay(run);
        static ColourGrid full;
        for (auto& column : full) {
            for (CrystalColor& colour : column) {
                colour = 5;
            }
        }
        loadTowerColours(run.game.tower, full, full);
        MarkPlace places[FACE_MARKS];
        for (auto _ : state) {
            int placed = placeCubeMarks(run.game.tower.grid, run.game.drops, run.game.towerAngle,
                                        towerTransforms(), run.displayProfile, places);
            placed +=
                placeTargetMarks(run.game.tower.grid, 0, {0.0f, 0.0f}, {1.181f, 1.108f}, places);
            benchmark::DoNotOptimize(placed);
            benchmark::DoNotOptimize(places);
        }
        trackTowerChanges(false);
        closeGameScreen();
    }
}
BENCHMARK(colourMarksPlaced)->Unit(benchmark::kMicrosecond);

#ifdef LUMENSPIRE_REFERENCE_FRAME

constexpr int PAIRED_FRAMES = 120;
constexpr int PAIRED_ROUNDS = 5;

// What the reference program printed for a run of that many frames at the size, by name; empty
// when it did not run.
std::map<std::string, double> referenceFigures(int width, int height, int frames,
                                               const char* options = "") {
    const std::string command = std::string(LUMENSPIRE_REFERENCE_FRAME) + " " +
                                std::to_string(width) + " " + std::to_string(height) + " " +
                                std::to_string(frames) + " " + options;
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

// The reference program's median frame at the size, in milliseconds; 0 when it did not run.
double referenceFrameMs(int width, int height) {
    const std::map<std::string, double> figures = referenceFigures(width, height, PAIRED_FRAMES);
    const auto found = figures.find("frame_ms");
    return found != figures.end() ? found->second : 0.0;
}

double median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// The game's frame beside the minimal GL program drawing the same work, in turns: each round
// takes the median of as many frames of each, and the figures are the medians of the rounds.
void gameplayFrameBesideReference(benchmark::State& state) {
    Run run;
    if (!openGameScreen(state, static_cast<int32_t>(state.range(0)), run)) {
        return;
    }
    const FrameView view = setUpFullTowerPlay(run);
    std::vector<double> game;
    std::vector<double> reference;
    int frame = 0;
    for (auto _ : state) {
        for (int round = 0; round < PAIRED_ROUNDS; ++round) {
            reference.push_back(
                referenceFrameMs(run.displayProfile.screenWidth, run.displayProfile.screenHeight));
            std::vector<double> frames;
            for (int i = 0; i < PAIRED_FRAMES + 10; ++i) {
                const auto start = std::chrono::steady_clock::now();
                playOneFrame(++frame, view, run.game);
                const std::chrono::duration<double, std::milli> took =
                    std::chrono::steady_clock::now() - start;
                if (i >= 10) {
                    frames.push_back(took.count());
                }
            }
            game.push_back(median(frames));
        }
    }
    trackTowerChanges(false);
    closeGameScreen();
    const double referenceMs = median(reference);
    if (referenceMs <= 0.0) {
        state.SkipWithError("the reference program did not run");
        return;
    }
    state.counters["game_ms"] = median(game);
    state.counters["reference_ms"] = referenceMs;
    state.counters["ratio"] = median(game) / referenceMs;
}
BENCHMARK(gameplayFrameBesideReference)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Name("gameplayFrameBesideReference/resolution");

// The GL calls of one gameplay frame (a tower at rest: no vertex of the tower is written) beside
// those of the reference program's frame of the same work, each counted through the GL entry
// points, in all and by kind.
void glCallsPerFrameBesideReference(benchmark::State& state) {
    Run run;
    if (!openGameScreen(state, static_cast<int32_t>(state.range(0)), run)) {
        return;
    }
    const FrameView view = setUpFullTowerPlay(run);
    constexpr int FRAMES = 100;
    GlCallCounts counted;
    int frame = 0;
    for (auto _ : state) {
        for (int i = 0; i < 10; ++i) {
            playOneFrame(++frame, view,
                         run.game); // the tower start's work and the first builds are done
        }
        countGlCalls();
        const GlCallCounts before = glCallCounts;
        for (int i = 0; i < FRAMES; ++i) {
            playOneFrame(++frame, view, run.game);
        }
        countGlCalls(false);
        for (int kind = 0; kind < GL_CALL_KINDS; ++kind) {
            counted.byKind[kind] += glCallCounts.byKind[kind] - before.byKind[kind];
        }
    }
    trackTowerChanges(false);
    closeGameScreen();
    const std::map<std::string, double> reference =
        referenceFigures(run.displayProfile.screenWidth, run.displayProfile.screenHeight, FRAMES,
                         "--count-gl-calls");
    const auto referenceCalls = reference.find("gl_calls_per_frame");
    if (referenceCalls == reference.end() || referenceCalls->second <= 0.0) {
        state.SkipWithError("the reference program did not count its calls");
        return;
    }
    const double frames = static_cast<double>(FRAMES) * static_cast<double>(state.iterations());
    const double gameCalls = static_cast<double>(counted.total()) / frames;
    state.counters["game_calls"] = gameCalls;
    state.counters["reference_calls"] = referenceCalls->second;
    state.counters["ratio"] = gameCalls / referenceCalls->second;
    for (int kind = 0; kind < GL_CALL_KINDS; ++kind) {
        const std::string name = glCallKindNames[kind];
        state.counters["game_" + name] = static_cast<double>(counted.byKind[kind]) / frames;
        const auto found = reference.find("gl_" + name + "_per_frame");
        state.counters["reference_" + name] = found != reference.end() ? found->second : 0.0;
    }
}
BENCHMARK(glCallsPerFrameBesideReference)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Name("glCallsPerFrameBesideReference/resolution");

#endif

} // namespace
