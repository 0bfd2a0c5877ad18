// snapshot --size WxH --scene help --page 1|2 --out FILE
//
// A page of the help screen over black, drawn whole at the screen's sprite scale as the help
// screen is: the first (HELP) with the caption that names the key of the second over it, or the
// second (HELPCONTROLS), which names the same key to come back.

#include "tools/snapshot/help_scene.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "devices/window_devices.h"
#include "gameplay/overlays.h"
#include "graphics/graphics_resources.h"
#include "platform/gl/device.h"
#include "platform/gl/sprite.h"
#include "tools/snapshot/snapshot_screen.h"

namespace {

struct HelpOptions {
    int width = 0;
    int height = 0;
    int page = HELP_PAGE_INSTRUCTIONS;
    std::string out;
};

int helpUsage(const std::string& problem) {
    std::fprintf(stderr,
                 "snapshot: %s\n"
                 "usage: snapshot --size WxH --scene help --page 1|2 --out FILE\n"
                 "  WxH is 640x480, 800x600 or 1024x768\n",
                 problem.c_str());
    return 2;
}

bool parseHelpOptions(int argc, char** argv, HelpOptions& options, std::string& problem) {
    const bool read =
        readSceneOptions(argc, argv, problem, [&](const std::string& name, const char* value) {
            if (name == "--size") {
                char extra = 0;
                return std::sscanf(value, "%dx%d%c", &options.width, &options.height, &extra) == 2
                           ? OPTION_GOOD
                           : OPTION_BAD;
            }
            if (name == "--scene") {
                return std::strcmp(value, "help") == 0 ? OPTION_GOOD : OPTION_BAD;
            }
            if (name == "--page") {
                options.page = value[0] - '0';
                return (options.page == HELP_PAGE_INSTRUCTIONS ||
                        options.page == HELP_PAGE_CONTROLS) &&
                               value[1] == 0
                           ? OPTION_GOOD
                           : OPTION_BAD;
            }
            if (name == "--out") {
                options.out = value;
                return OPTION_GOOD;
            }
            return OPTION_UNKNOWN;
        });
    if (read && options.out.empty()) {
        problem = "the help scene needs --out";
        return false;
    }
    return read;
}

void drawHelpScene(const void* scene, Run& run) {
    const HelpOptions& options = *static_cast<const HelpOptions*>(scene);
    platform::clearFrame(device, 0xFF000000u);
    platform::beginSprites(graphics().spriteBatch);
    drawHelpPage(options.page, run.displayProfile);
    platform::endSprites(graphics().spriteBatch);
    platform::present(device);
}

} // namespace

bool asksForHelpScene(int argc, char** argv) {
    return asksForScene(argc, argv, "help");
}

int runHelpScene(int argc, char** argv) {
    return runScene<HelpOptions>(
        argc, argv, parseHelpOptions, helpUsage, [](const HelpOptions& options, int size) {
            return takeSnapshot(size, 0, false, options.out, drawHelpScene, &options);
        });
}
