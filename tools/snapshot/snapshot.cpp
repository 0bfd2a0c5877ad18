// snapshot: renders one frame of a scene headless into a PNG file.
//
//   snapshot --demo FILE --frame N --out FILE   (frame N of a demo, see demo_frame.h)
//
//   snapshot --size WxH [--filtering N] --scene tower --level N --angle A
//            [--time T [--burst COLUMN:ROW]] --out FILE
//   snapshot --size WxH [--filtering N] --scene menu --time T [--cursor X,Y] [--best N] --out FILE
//   snapshot --size WxH --scene gameplay --out FILE [state options, see gameplay_scene.cpp]
//   snapshot --size WxH --scene results --out FILE [game and table, see results_scene.cpp]
//   snapshot --size WxH --scene help --page 1|2 --out FILE
//
// The tower scene is the tower of level N (0 = the menu tower) at angle A with the gameplay
// camera, fog and tower pass over a black screen. With --time, the particle pass follows: the
// stars circling the tower T seconds after the tower start, and with --burst the sparks of a
// click on that cube (column 0..27, row 0..9), emitted at the start, T seconds on. Runs on SDL's
// offscreen video unless SDL_VIDEODRIVER says otherwise. Pictures that are not built into the
// program are replaced by plain stand-ins, with a note on stderr.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "fx/particle_effects.h"
#include "tools/snapshot/demo_frame.h"

#include "clock/frame_clock.h"
#include "graphics/graphics_resources.h"
#include "platform/gl/device.h"
#include "platform/os/picture.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "tools/snapshot/gameplay_scene.h"
#include "tools/snapshot/help_scene.h"
#include "tools/snapshot/menu_scene.h"
#include "tools/snapshot/results_scene.h"
#include "tools/snapshot/snapshot_screen.h"

namespace {

constexpr float fullTurn = 6.2831855f;

struct Options {
    int width = 0;
    int height = 0;
    int filtering = 0;
    std::string scene;
    int level = -1;
    float angle = 0.0f;
    bool angleGiven = false;
    std::string out;
    float time = -1.0f; // seconds of particles; below 0 for none
    int burstColumn = -1;
    int burstRow = -1;
};

constexpr const char* USAGE =
    "usage: snapshot --demo FILE --frame N --out FILE\n"
    "       snapshot --size WxH [--filtering N] --scene tower --level N --angle A "
    "[--time T [--burst COLUMN:ROW]] --out FILE\n"
    "       snapshot --size WxH [--filtering N] --scene menu --time T [--cursor X,Y] [--best N]\n"
    "                --out FILE\n"
    "       snapshot --size WxH --scene gameplay [--level N] [--angle A] [--lives N] [--spirit N]\n"
    "                [--time N] [--score N] [--towers N] [--flow none|fade-in|game-over|\n"
    "                life-lost|tower-ready] [--flow-frame N] [--paused 1] [--help 1] [--hint 1]\n"
    "                [--cursor FX,FY] [--aim 0..5] [--zoom Z] [--flash ALPHA] [--marks 0|1]\n"
    "                [--swatches 0|1] [--places FILE] --out FILE\n"
    "       snapshot --size WxH --scene results [--game SCORE/TOWERS/LEVEL] [--date YYYY-MM-DD]\n"
    "                [--table SCORE/TOWERS/LEVEL/YYYY-MM-DD,...] [--replay 1] [--time T]\n"
    "                --out FILE\n"
    "       snapshot --size WxH --scene help --page 1|2 --out FILE\n"
    "  demo: frame N of a recorded demo, played in the real program\n"
    "  WxH is 640x480, 800x600 or 1024x768; level 0 is the menu tower; A in radians\n"
    "  tower: T in seconds (0 to 60) of the particles; COLUMN 0..27, ROW 0..9\n"
    "  menu: T in seconds after the menu's start; the cursor at pixel X,Y; N the best score\n"
    "  gameplay: the counters, the overlay and the frames it has run, the cursor as screen\n"
    "  fractions with the wand's charge, the target picture's zoom, the undo flash and\n"
    "  the colour marks; the eight colours side by side on the face in front, and where\n"
    "  each colour mark lies written to FILE\n"
    "  results: the game entered into the table (best first) and its row marked, or the table\n"
    "  alone as a replay shows it; T in seconds after the screen's start\n"
    "  help: a page of the help screen as it is drawn, the first with the caption naming the\n"
    "  key of the second\n";

int usage(const char* problem) {
    std::fprintf(stderr, "snapshot: %s\n%s", problem, USAGE);
    return 2;
}

bool parseInt(const char* text, int& value) {
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || parsed < -1000000 || parsed > 1000000) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

bool parseArguments(int argc, char** argv, Options& options, std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        std::string name = argv[i];
        if (i + 1 >= argc) {
            problem = "missing value after " + name;
            return false;
        }
        const char* value = argv[++i];
        if (name == "--size") {
            int consumed = 0;
            if (std::sscanf(value, "%dx%d%n", &options.width, &options.height, &consumed) != 2 ||
                value[consumed] != 0) {
                problem = std::string("bad size ") + value;
                return false;
            }
        } else if (name == "--filtering") {
            if (!parseInt(value, options.filtering)) {
                problem = std::string("bad filtering ") + value;
                return false;
            }
        } else if (name == "--scene") {
            options.scene = value;
        } else if (name == "--level") {
            if (!parseInt(value, options.level)) {
                problem = std::string("bad level ") + value;
                return false;
            }
        } else if (name == "--angle") {
            char* end = nullptr;
            options.angle = std::strtof(value, &end);
            if (end == value || *end != 0 || !std::isfinite(options.angle)) {
                problem = std::string("bad angle ") + value;
                return false;
            }
            // The game keeps its angle within one turn; any other names the same view.
            options.angle = std::fmod(options.angle, fullTurn);
            if (options.angle < 0.0f) {
                options.angle += fullTurn;
            }
            options.angleGiven = true;
        } else if (name == "--time") {
            char* end = nullptr;
            options.time = std::strtof(value, &end);
            if (end == value || *end != 0 || !(options.time >= 0.0f && options.time <= 60.0f)) {
                problem = std::string("bad time ") + value;
                return false;
            }
        } else if (name == "--burst") {
            char tail = 0;
            if (std::sscanf(value, "%d:%d%c", &options.burstColumn, &options.burstRow, &tail) !=
                    2 ||
                options.burstColumn < 0 || options.burstColumn >= TOWER_COLUMNS ||
                options.burstRow < 0 || options.burstRow >= TOWER_ROWS) {
                problem = std::string("bad burst cube ") + value;
                return false;
            }
        } else if (name == "--out") {
            options.out = value;
        } else {
            problem = "unknown option " + name;
            return false;
        }
    }
    if (options.scene != "tower") {
        problem = options.scene.empty() ? "no scene given" : "unknown scene " + options.scene;
        return false;
    }
    if (options.level < 0 || options.level > LEVEL_COUNT) {
        problem = "the level must be 0 (the menu tower) to 30";
        return false;
    }
    if (options.burstColumn >= 0 && options.time < 0.0f) {
        problem = "--burst needs --time";
        return false;
    }
    if (!options.angleGiven || options.out.empty()) {
        problem = "the tower scene needs --angle and --out";
        return false;
    }
    return true;
}

// Stand-ins for pictures the program does not carry: the crystal atlas as eight rows of plain
// colour with lighter tile frames, everything else a plain picture of the right size.
std::map<int32_t, std::vector<unsigned char>> standIns;

std::vector<unsigned char> standInPicture(int32_t id) {
    int width = 16;
    int height = 16;
    if (id == 152 || id == 164 || id == 171 || id == 201) {
        width = 800;
        height = 600;
    } else if (id == 150 || id == 154 || id == 170) {
        width = height = 512;
    } else if (id == 148 || id == 157) {
        width = height = 256;
    } else if (id == 190) {
        width = 512;
        height = 256;
    } else if (id == 200) {
        width = 256;
        height = 64;
    } else if (id == 202) {
        width = 512;
        height = 64;
    } else if (id == 192) {
        width = height = 128;
    }
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF272727u);
    if (id == 148) {
        const uint32_t rows[8] = {0xFFE03030u, 0xFFE09030u, 0xFFE0E0E0u, 0xFF30C040u,
                                  0xFF30C0C0u, 0xFF3040E0u, 0xFFC030C0u, 0xFF303030u};
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                bool frame = x < 96 && (x % 32 < 2 || x % 32 > 29 || y % 32 < 2 || y % 32 > 29);
                pixels[static_cast<size_t>(y) * width + x] = frame ? 0xFFFFFFFFu : rows[y / 32];
            }
        }
    } else if (id == 151) {
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
    } else if (id == 179) {
        std::fill(pixels.begin(), pixels.end(), 0xFFFFFFFFu);
    }
    std::vector<unsigned char> png;
    platform::encodePng(pixels.data(), width, height, png);
    return png;
}

platform::ResourceData snapshotPicture(int32_t id) {
    platform::ResourceData builtIn = platform::findResource(platform::RESOURCE_PICTURE, id);
    if (builtIn.bytes) {
        return builtIn;
    }
    auto& png = standIns[id];
    if (png.empty()) {
        std::fprintf(stderr, "snapshot: picture %d is not built in; drawing a stand-in\n", id);
        png = standInPicture(id);
    }
    return {png.data(), png.size()};
}

// The tower of a level (0 = the menu tower) as a tower start places it, without the level choice.
void fillTower(Tower& tower, int level) {
    static ColourGrid start;
    static ColourGrid target;
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            int entry = column * TOWER_ROWS + row;
            start[column][row] =
                level == 0 ? menuTowerGrid[column][row] : LevelTable[level - 1].start[entry];
            target[column][row] =
                level == 0 ? menuTowerGrid[column][row] : LevelTable[level - 1].target[entry];
        }
    }
    loadTowerColours(tower, start, target);
}

// The stars from the tower start and the click's sparks, run in frames of a hundredth of a second
// up to the chosen time; the last frame fills the particle buffer that the pass draws.
void runParticles(const Options& options) {
    particleEffects().towerSparkles->emit(PARTICLE_ORBIT, 0.0f, 0.0f);
    if (options.burstColumn >= 0) {
        const PickedCell cell =
            burstPointOf(options.burstColumn, options.burstRow, frontSideOf(options.angle));
        particleEffects().burstCentre->emit(PARTICLE_SPARK, cell.burstX, cell.burstY);
    }
    const int frames = std::max(1, static_cast<int>(std::lround(options.time * 100.0f)));
    const float seconds = options.time / static_cast<float>(frames);
    for (int frame = 0; frame < frames; ++frame) {
        fillGameplayParticles(seconds);
    }
}

// The tower of the level at its angle, the particle pass after it when a time is given.
void drawScene(const void* scene, Run& run) {
    const Options& options = *static_cast<const Options*>(scene);
    fillTower(run.game.tower, options.level);
    setupTowerScene(run.displayProfile, run.settings.filtering);
    if (options.time >= 0.0f) {
        runParticles(options);
    }
    drawTowerScene(run.game.tower.grid, options.angle, particleFrame().particleTriangleCount);
}

} // namespace

int main(int argc, char** argv) {
    const PrivateDataFolder dataFolder;
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (asksForDemoFrame(argc, argv)) {
        return snapshotDemoFrame(argc, argv);
    }
    if (wantsGameplayScene(argc, argv)) {
        return snapshotGameplay(argc, argv);
    }
    if (asksForMenuScene(argc, argv)) {
        return runMenuScene(argc, argv);
    }
    if (asksForResultsScene(argc, argv)) {
        return runResultsScene(argc, argv);
    }
    if (asksForHelpScene(argc, argv)) {
        return runHelpScene(argc, argv);
    }
    Options options;
    std::string problem;
    if (!parseArguments(argc, argv, options, problem)) {
        return usage(problem.c_str());
    }
    const int resolution = resolutionOfSize(options.width, options.height);
    if (resolution < 0) {
        return usage("the size must be 640x480, 800x600 or 1024x768");
    }
    setPictureSource(snapshotPicture);
    return takeSnapshot(resolution, options.filtering, false, options.out, drawScene, &options);
}
