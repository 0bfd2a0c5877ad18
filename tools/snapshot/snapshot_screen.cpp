/*
 * Carries one headless picture from start to end: the drivers are chosen, the screen is opened,
 * the random generator seeded, the scene's callback run, the frame read back into a PNG and
 * everything released. The callback gets its state through a Run, while the read-back takes the
 * frame from the global device. The private data folder works through the environment, so it has
 * to be made before anything looks up XDG_DATA_HOME.
 */
#include "tools/snapshot/snapshot_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "audio/audio.h"
#include "devices/window_devices.h"
#include "errors/error_log.h"
#include "fx/particle_effects.h"
#include "graphics/graphics_resources.h"
#include "platform/gl/device.h"
#include "platform/os/picture.h"
#include "platform/os/random.h"
#include "puzzle/tower.h"
#include "settings/settings.h"

namespace {

// What the failed step logged, with the platform's reason; the log file is this tool's own and is
// removed (only ever a regular file: whatever else stands there is not ours).
std::string takeLoggedMessage() {
    std::string text = lastLoggedMessage();
    if (lastLoggedReason()[0]) {
        text += std::string(" (") + lastLoggedReason() + ")";
    }
    struct stat status;
    // lstat examines the name itself, so a symbolic link there fails the S_ISREG test and stays;
    // stat would follow it to its target.
    if (lstat(errorLogName(), &status) == 0 && S_ISREG(status.st_mode)) {
        std::remove(errorLogName());
    }
    return text;
}

bool openScreen(Run& run, int resolution, int textureFiltering, bool withAudio) {
    // Comes first because SDL reads the driver variables when its subsystems start.
    useHeadlessDrivers(withAudio);
    initErrorLog();
    if (withAudio) {
        initAudio();
    }
    createParticleSystems();
    run.settings = {resolution, 32, textureFiltering};
    selectDisplayProfile(run.settings.resolutionIndex, run.displayProfile);
    platform::setFramePacing(false);
    // The chain stops at the first step that fails, so no later step runs without what it builds
    // on.
    if (!createMainWindow(run.displayProfile, run.settings) ||
        !createDevices(run.displayProfile, run.settings.colorDepth) || !createGraphicsResources()) {
        std::fprintf(stderr, "snapshot: %s\n", takeLoggedMessage().c_str());
        return false;
    }
    buildCubeTemplates();
    return true;
}

// Whatever openScreen made, however far it came.
void closeScreen(bool withAudio) {
    releaseGraphicsResources();
    releaseDevices();
    destroyMainWindow();
    releaseParticleSystems();
    if (withAudio) {
        shutdownAudio();
    }
}

bool writeScreenPng(const std::string& path) {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    platform::readBackFrame(device, pixels, width, height);
    return writeSnapshotPng(path, pixels, width, height);
}

} // namespace

int resolutionOfSize(int width, int height) {
    const int sizes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (int i = 0; i < 3; ++i) {
        // Width and height must match in this order: 800x600 gives 1, 600x800 gives -1.
        if (sizes[i][0] == width && sizes[i][1] == height) {
            return i;
        }
    }
    return -1;
}

bool asksForScene(int argc, char** argv, const char* name) {
    // Ends one short of argc so that argv[i + 1] is a real argument; a trailing --scene without a
    // name does not match.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--scene") == 0 && std::strcmp(argv[i + 1], name) == 0) {
            return true;
        }
    }
    return false;
}

void useHeadlessDrivers(bool withAudio) {
    // The final 0 leaves a driver already set in the environment in place.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (withAudio) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
}

int takeSnapshot(int resolution, int textureFiltering, bool withAudio, const std::string& out,
                 void (*draw)(const void* scene, Run& run), const void* scene) {
    int status = 1;
    Run run;
    if (openScreen(run, resolution, textureFiltering, withAudio)) {
        platform::seedRandom(1); // the same cube variants and particles in every picture
        draw(scene, run);
        status = writeScreenPng(out) ? 0 : 1;
    }
    // Also runs after a failed opening, so each release must cope with parts that were not made.
    closeScreen(withAudio);
    return status;
}

bool writeSnapshotPng(const std::string& path, const std::vector<uint32_t>& pixels, int width,
                      int height) {
    std::string reason;
    if (!platform::writePngFile(path.c_str(), pixels.data(), width, height, reason)) {
        std::fprintf(stderr, "snapshot: cannot write %s: %s\n", path.c_str(), reason.c_str());
        return false;
    }
    return true;
}

PrivateDataFolder::PrivateDataFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "snapshot-data.XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name only afterwards.
    if (mkdtemp(pattern.data())) {
        path_ = pattern;
        setenv("XDG_DATA_HOME", path_.c_str(), 1);
    } else {
        // Nowhere at all rather than the player's.
        setenv("XDG_DATA_HOME", "/nonexistent/snapshot", 1);
    }
}

PrivateDataFolder::~PrivateDataFolder() {
    // With an error code remove_all reports a failed removal instead of throwing, which would end
    // the program from a destructor.
    std::error_code ignored;
    if (!path_.empty()) {
        std::filesystem::remove_all(path_, ignored);
    }
}
