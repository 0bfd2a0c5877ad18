/*
 * Brings up what a frame benchmark draws with, each step resting on the one before, and takes it
 * down in exact reverse; a successful open needs one matching close, a failed one has already made
 * it.
 */
#include "bench/game_screen.h"

#include <cstdlib>

#include "devices/window_devices.h"
#include "fx/particle_effects.h"
#include "graphics/graphics_resources.h"
#include "platform/gl/device.h"
#include "platform/os/random.h"
#include "puzzle/tower.h"
#include "settings/settings.h"

bool openGameScreen(benchmark::State& state, int32_t resolution, Run& run) {
    // The title screen reads the best scores: from a folder that holds none, not the player's.
    setenv("XDG_DATA_HOME", "/nonexistent/lumenspire-bench", 1);
    run.settings = {resolution, 32, 2};
    selectDisplayProfile(run.settings.resolutionIndex, run.displayProfile);
    platform::setFramePacing(false);
    createParticleSystems();
    // The first failure skips the later steps, so closeGameScreen may release things that were
    // never created.
    if (!createMainWindow(run.displayProfile, run.settings) ||
        !createDevices(run.displayProfile, run.settings.colorDepth) || !createGraphicsResources()) {
        state.SkipWithError("no headless device");
        closeGameScreen();
        return false;
    }
    buildCubeTemplates();
    // A fixed seed gives each run the same random sequence, keeping timings comparable.
    platform::seedRandom(1);
    return true;
}

void closeGameScreen() {
    releaseGraphicsResources();
    releaseDevices();
    destroyMainWindow();
    releaseParticleSystems();
}
