// snapshot --size WxH [--filtering N] --scene menu --time T [--cursor X,Y] [--best N] --out FILE
//
// The main menu as the game shows it after T seconds of frames at 60 a second (T = 0 is its
// first frame, still black), with the cursor at pixel (X, Y) from the first frame on (the menu
// puts it in the corner otherwise). No button is pressed. With --best, a table of best scores led
// by N stands in the tool's own data folder; without it there is none.

#include "tools/snapshot/menu_scene.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "menu/menu.h"
#include "scores/player_scores.h"
#include "settings/settings.h"
#include "tools/snapshot/snapshot_screen.h"

namespace {

constexpr float FRAME_SECONDS = 1.0f / 60.0f;
constexpr double LONGEST_TIME = 700.0; // past a whole turn of the mist

struct MenuOptions {
    int width = 0;
    int height = 0;
    int filtering = 0;
    double time = -1.0;
    bool cursorGiven = false;
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    int32_t best = 0;
    std::string out;
};

int menuUsage(const std::string& problem) {
    std::fprintf(stderr,
                 "snapshot: %s\n"
                 "usage: snapshot --size WxH [--filtering N] --scene menu --time T "
                 "[--cursor X,Y] [--best N] --out FILE\n"
                 "  WxH is 640x480, 800x600 or 1024x768; T in seconds, 0 to 700; X,Y in pixels;\n"
                 "  N the best score, 1 or more\n",
                 problem.c_str());
    return 2;
}

bool parseMenuOptions(int argc, char** argv, MenuOptions& options, std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            problem = "missing value after " + name;
            return false;
        }
        const char* value = argv[++i];
        char* end = nullptr;
        if (name == "--size") {
            char extra = 0;
            if (std::sscanf(value, "%dx%d%c", &options.width, &options.height, &extra) != 2) {
                problem = std::string("bad size ") + value;
                return false;
            }
        } else if (name == "--filtering") {
            long parsed = std::strtol(value, &end, 10);
            if (end == value || *end != 0 || parsed < 0 || parsed > 2) {
                problem = std::string("bad filtering ") + value + " (0, 1 or 2)";
                return false;
            }
            options.filtering = static_cast<int>(parsed);
        } else if (name == "--scene") {
            if (std::strcmp(value, "menu") != 0) {
                problem = std::string("unknown scene ") + value;
                return false;
            }
        } else if (name == "--time") {
            options.time = std::strtod(value, &end);
            if (end == value || *end != 0 || !std::isfinite(options.time) || options.time < 0.0 ||
                options.time > LONGEST_TIME) {
                problem = std::string("bad time ") + value + " (seconds from 0 to 700)";
                return false;
            }
        } else if (name == "--cursor") {
            char extra = 0;
            if (std::sscanf(value, "%f,%f%c", &options.cursorX, &options.cursorY, &extra) != 2 ||
                !std::isfinite(options.cursorX) || !std::isfinite(options.cursorY)) {
                problem = std::string("bad cursor ") + value + " (X,Y in pixels)";
                return false;
            }
            options.cursorGiven = true;
        } else if (name == "--best") {
            const long parsed = std::strtol(value, &end, 10);
            if (end == value || *end != 0 || parsed < 1 || parsed > INT32_MAX) {
                problem = std::string("bad best score ") + value + " (1 or more)";
                return false;
            }
            options.best = static_cast<int32_t>(parsed);
        } else if (name == "--out") {
            options.out = value;
        } else {
            problem = "unknown option " + name;
            return false;
        }
    }
    if (options.time < 0.0 || options.out.empty()) {
        problem = "the menu scene needs --time and --out";
        return false;
    }
    return true;
}

// The cursor where the shell's motion would leave it: on the screen, fractions to match.
void placeCursor(Run& run, float x, float y) {
    InputState& input = run.inputState;
    input.cursorX = x;
    input.cursorY = y;
    input.cursorPos = {x, y};
    input.cursorFracX = x / static_cast<float>(run.displayProfile.screenWidth);
    input.cursorFracY = y / static_cast<float>(run.displayProfile.screenHeight);
}

// The menu's frames up to the chosen time, the cursor held where it was asked for.
void playMenu(const void* scene, Run& run) {
    const MenuOptions& options = *static_cast<const MenuOptions*>(scene);
    setFrameTime({FRAME_SECONDS, 1.0f / FRAME_SECONDS, 1.0f / FRAME_SECONDS});
    const FrameView view{run.inputState, FRAME_SECONDS, run.displayProfile, run.settings.filtering};
    const long frames = std::lround(options.time / FRAME_SECONDS) + 1;
    for (long frame = 0; frame < frames; ++frame) {
        runScreenFrame(STATE_MENU, view, run.game);
        if (options.cursorGiven) {
            placeCursor(run, options.cursorX, options.cursorY);
        }
    }
}

} // namespace

bool asksForMenuScene(int argc, char** argv) {
    return asksForScene(argc, argv, "menu");
}

int runMenuScene(int argc, char** argv) {
    return runScene<MenuOptions>(
        argc, argv, parseMenuOptions, menuUsage, [](const MenuOptions& options, int size) {
            if (options.cursorGiven && (options.cursorX < 0.0f || options.cursorY < 0.0f ||
                                        options.cursorX > static_cast<float>(options.width - 7) ||
                                        options.cursorY > static_cast<float>(options.height - 7))) {
                return menuUsage("the cursor must lie on the screen, from 0,0 to " +
                                 std::to_string(options.width - 7) + "," +
                                 std::to_string(options.height - 7));
            }
            if (options.best > 0 &&
                !recordPlayerGame({options.best, 20, 19, {2026, 12, 19}}).kept) {
                return 1; // the reason is told
            }
            return takeSnapshot(size, options.filtering, true, options.out, playMenu, &options);
        });
}
