#include "bench/game_screen.h"

#include "fx/particle_systems.h"
#include "platform/device.h"
#include "platform/random.h"
#include "puzzle/tower.h"
#include "graphics/graphics_resources.h"
#include "settings/settings.h"
#include "devices/window_devices.h"

bool openGameScreen(benchmark::State& state, int32_t resolution) {
    resolutionIndex = resolution;
    colorDepth = 32;
    filtering = 2;
    selectDisplayProfile();
    platform::setFramePacing(false);
    createParticleSystems();
    if (!createMainWindow() || !createDevices() || !createGraphicsResources()) {
        state.SkipWithError("no headless device");
        closeGameScreen();
        return false;
    }
    buildCubeTemplates();
    platform::seedRandom(1);
    return true;
}

void closeGameScreen() {
    releaseGraphicsResources();
    releaseDevices();
    destroyMainWindow();
    releaseParticleSystems();
}
