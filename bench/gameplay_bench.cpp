// One uncapped gameplay frame at each screen size: a full tower, the stars and the five click
// bursts all flying, the HUD, the target picture, the cursor and both 3D passes, finished by the
// GL.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/game_screen.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "fx/particle_effects.h"
#include "gameplay/gameplay.h"
#include "gameplay/overlays.h"
#include "graphics/graphics_resources.h"
#include "platform/device.h"
#include "platform/random.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"

namespace {

void gameplayFrameAt(benchmark::State& state) {
    Run run;
    if (openGameScreen(state, static_cast<int32_t>(state.range(0)), run)) {
        const FrameView view{run.inputState, 1.0f / 60.0f, run.displayProfile,
                             run.settings.filtering};
        inGame = 1;
        firstTower = true;
        startTower(view);
        // Every slot holds a cube; the target is another, so the tower never completes.
        static ColourGrid full, target;
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            for (int row = 0; row < TOWER_ROWS; ++row) {
                full[column][row] = (column + row) % 8 + 1;
                target[column][row] = 1;
            }
        }
        loadTowerColours(full, target);
        GameplayScreen scene = gameplayScreen();
        scene.overlays.towerFlow = FLOW_NONE;
        scene.overlays.fadeAlpha = 0;
        setGameplayScene(scene);
        gameCounters.spirit = 50;
        gameCounters.timeLeft = 99999;
        run.inputState.cursorFracX = run.inputState.cursorFracY = 0.5f;
        run.inputState.cursorPos = {run.displayProfile.screenWidth / 2.0f,
                                    run.displayProfile.screenHeight / 2.0f};
        setFrameTime({1.0f / 60.0f, 60.0f, 60.0f});
        ParticleSystem* const bursts[] = {particleEffects().burstLeft, particleEffects().burstRight,
                                          particleEffects().burstCentre,
                                          particleEffects().burstAbove,
                                          particleEffects().burstBelow};
        int frame = 0;
        for (auto _ : state) {
            // A click's bursts live for well under a second: start them again now and then.
            if (frame++ % 20 == 0) {
                for (ParticleSystem* system : bursts) {
                    system->emit(frame % 40 == 1 ? PARTICLE_SHARD : PARTICLE_SPARK, 0.0f, 0.0f);
                }
            }
            gameplayFrame(view);
            glFinish();
        }
        benchmark::DoNotOptimize(towerTriangleCount);
        closeGameScreen();
    }
}
BENCHMARK(gameplayFrameAt)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Name("gameplayFrame/resolution");

} // namespace
