// One whole menu frame, uncapped, at each screen size: the backdrop, the mist, the full menu
// tower, the motes, the words and the present, then the buffers of the next frame; finished by
// the GL before the next one starts.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "app/shell.h"
#include "bench/game_screen.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "fx/particle_effects.h"
#include "graphics/graphics_resources.h"
#include "menu/menu.h"
#include "platform/gl/device.h"
#include "platform/os/random.h"
#include "puzzle/tower.h"
#include "settings/settings.h"

namespace {

void menuFrameAt(benchmark::State& state) {
    Run run;
    if (!openGameScreen(state, static_cast<int32_t>(state.range(0)), run)) {
        return;
    }
    rebuildMenu();
    setFrameTime({1.0f / 60.0f, 60.0f, 60.0f});
    const FrameView view{run.inputState, 1.0f / 60.0f, run.displayProfile, run.settings.filtering};
    // Past the fade-in, with the words shown.
    for (int frame = 0; frame < 60; ++frame) {
        runScreenFrame(STATE_MENU, view, run.game);
    }
    glFinish();
    for (auto _ : state) {
        runScreenFrame(STATE_MENU, view, run.game);
        glFinish();
    }
    closeGameScreen();
}
BENCHMARK(menuFrameAt)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Name("menuFrame/resolution");

} // namespace
