#include "bench/game_screen.h"

#include <cstdlib>

#include "fx/particle_systems.h"
#include "platform/device.h"
#include "platform/random.h"
#include "puzzle/tower.h"
#include "runtime/graphics_resources.h"
#include "runtime/settings.h"
#include "runtime/window_devices.h"

bool openGameScreen(benchmark::State& state, int32_t resolution) {
    // The title screen reads the best scores: from a folder that holds none, not the player's.
    setenv("XDG_DATA_HOME", "/nonexistent/lumenspire-bench", 1);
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
