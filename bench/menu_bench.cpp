// One whole menu frame, uncapped, at each screen size: the backdrop, the mist, the full menu
// tower, the motes, the words and the present, then the buffers of the next frame; finished by
// the GL before the next one starts.

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "fx/particle_systems.h"
#include "menu/menu.h"
#include "platform/device.h"
#include "platform/random.h"
#include "puzzle/tower.h"
#include "runtime/frame_clock.h"
#include "runtime/graphics_resources.h"
#include "runtime/settings.h"
#include "runtime/window_devices.h"

namespace {

void menuFrameAt(benchmark::State& state) {
    resolutionIndex = static_cast<int32_t>(state.range(0));
    colorDepth = 32;
    filtering = 2;
    selectDisplayProfile();
    platform::setFramePacing(false);
    if (!createMainWindow() || !createDevices() || !createGraphicsResources()) {
        state.SkipWithError("no headless device");
        releaseGraphicsResources();
        releaseDevices();
        destroyMainWindow();
        return;
    }
    buildCubeTemplates();
    createParticleSystems();
    platform::seedRandom(1);
    GameState = STATE_MENU;
    menuReady = false;
    frameFactor = 1.0f / 60.0f;
    fps = 60.0f;
    // Past the fade-in, with the words shown.
    for (int frame = 0; frame < 60; ++frame) {
        menuFrame();
    }
    glFinish();
    for (auto _ : state) {
        menuFrame();
        glFinish();
    }
    releaseParticleSystems();
    releaseGraphicsResources();
    releaseDevices();
    destroyMainWindow();
}
BENCHMARK(menuFrameAt)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Name("menuFrame/resolution");

} // namespace
