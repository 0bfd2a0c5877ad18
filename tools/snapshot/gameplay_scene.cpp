// snapshot --scene gameplay: the whole gameplay screen (backdrop, HUD, target picture, tower,
// particles and overlays) drawn from a scripted state, so that every overlay can be looked at
// without playing.
//
//   snapshot --size WxH --scene gameplay --out FILE [--level N] [--angle A] [--filtering N]
//            [--lives N] [--spirit N] [--time N] [--score N] [--towers N]
//            [--flow none|fade-in|game-over|life-lost|tower-ready] [--flow-frame N]
//            [--paused 0|1] [--help 0|1] [--hint 0|1] [--aim 0..5] [--cursor FX,FY]
//            [--zoom Z] [--flash ALPHA] [--marks 0|1] [--swatches 0|1] [--places FILE]
//            [--code CODE]
//
// The flow's sequence runs --flow-frame frames of 1/60 s from its start (the opening fade from
// black, a closing one from the last frame of play) and the last of them is the picture.
// --swatches 1 paints the face in front and its target picture with the eight colours, a column
// each, red on the left to black on the right, so that every colour can be seen side by side.
// --places writes where the colour marks go, one line each, whether or not they are drawn:
//   tile|cube COLUMN ROW COLOUR  CELL_LEFT CELL_TOP CELL_RIGHT CELL_BOTTOM  X Y
//   AREA_LEFT AREA_TOP AREA_RIGHT AREA_BOTTOM
// (the mark's atlas cell, its top-left pixel and the tile or the box round the cube's face).
// --code makes the game an endless run at the place of the code's tower (shown under PAUSE), its
// HUD counting --towers as the towers completed; the tower itself is still the level's.

#include "tools/snapshot/gameplay_scene.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/shell.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "fx/particle_effects.h"
#include "gameplay/gameplay.h"
#include "gameplay/overlays.h"
#include "generator/tower_code.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "render/colour_marks.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"
#include "tools/snapshot/snapshot_screen.h"

namespace {

// The one step length for the view, the particles and the frame time, so --flow-frame 90 shows the
// flow after 1.5 seconds.
constexpr float SNAPSHOT_FRAME = 1.0f / 60.0f;

struct Scene {
    int width = 0;
    int height = 0;
    int filtering = 0;
    int level = 1;
    float angle = 0.0f;
    int lives = 3;
    int spirit = -1; // -1: the level's own
    int time = -1;
    int score = 0;
    int towers = 20;
    int flow = FLOW_NONE;
    int flowFrames = 1;
    bool paused = false;
    bool help = false;
    bool hint = false;
    int aim = 0;
    float cursorX = 0.5f;
    float cursorY = 0.5f;
    float zoom = 0.4f;
    int flash = 0;
    int marks = 0;
    int swatches = 0;
    std::string places;
    TowerRun run; // the levels, or the run of generated towers --code names
    std::string out;
};

int usage(const std::string& problem) {
    std::fprintf(stderr,
                 "snapshot: %s\n"
                 "usage: snapshot --size WxH --scene gameplay --out FILE [--level N] [--angle A]\n"
                 "  [--filtering N] [--lives N] [--spirit N] [--time N] [--score N] [--towers N]\n"
                 "  [--flow none|fade-in|game-over|life-lost|tower-ready] [--flow-frame N]\n"
                 "  [--paused 0|1] [--help 0|1] [--hint 0|1] [--aim 0..5] [--cursor FX,FY]\n"
                 "  [--zoom Z] [--flash 0..255] [--marks 0|1] [--swatches 0|1] [--places FILE]\n"
                 "  [--code CODE]\n",
                 problem.c_str());
    return 2;
}

// Takes the whole text as a decimal number from low to high, both included, and leaves value
// untouched on failure. The range is checked on the long before the cast, so a huge number is
// refused instead of being cut down to an int.
bool readInt(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || parsed < low || parsed > high) {
        return false;
    }
    value = static_cast<int>(parsed);
    return true;
}

// Unlike readInt, this writes value even when it returns false, so the caller must drop the result
// then. The isfinite test turns away inf and nan, which strtof accepts.
bool readFloat(const char* text, float& value) {
    char* end = nullptr;
    value = std::strtof(text, &end);
    return end != text && *end == 0 && std::isfinite(value);
}

// The position in the list is stored as the flow itself, so the names must stand in the numeric
// order of the FLOW_ constants: life-lost gives 3. A flow added there needs its name here and a
// higher loop limit.
bool readFlow(const std::string& name, int& flow) {
    const char* const names[] = {"none", "fade-in", "game-over", "life-lost", "tower-ready"};
    for (int i = 0; i < 5; ++i) {
        if (name == names[i]) {
            flow = i;
            return true;
        }
    }
    return false;
}

bool parse(int argc, char** argv, Scene& scene, std::string& problem) {
    int flag = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            problem = "missing value after " + name;
            return false;
        }
        const char* value = argv[++i];
        bool ok = true;
        if (name == "--size") {
            ok = std::sscanf(value, "%dx%d", &scene.width, &scene.height) == 2;
        } else if (name == "--scene") {
            ok = std::strcmp(value, "gameplay") == 0;
        } else if (name == "--out") {
            scene.out = value;
        } else if (name == "--filtering") {
            ok = readInt(value, -1000000, 1000000, scene.filtering);
        } else if (name == "--level") {
            ok = readInt(value, 1, LEVEL_COUNT, scene.level);
        } else if (name == "--angle") {
            ok = readFloat(value, scene.angle) && scene.angle >= 0.0f && scene.angle < 6.284f;
        } else if (name == "--lives") {
            ok = readInt(value, 0, 99, scene.lives);
        } else if (name == "--spirit") {
            ok = readInt(value, 0, 99999, scene.spirit);
        } else if (name == "--time") {
            ok = readInt(value, 0, 99999, scene.time);
        } else if (name == "--score") {
            ok = readInt(value, 0, 99999, scene.score);
        } else if (name == "--towers") {
            ok = readInt(value, 0, 99, scene.towers);
        } else if (name == "--flow") {
            ok = readFlow(value, scene.flow);
        } else if (name == "--flow-frame") {
            ok = readInt(value, 1, 100000, scene.flowFrames);
        } else if (name == "--paused") {
            ok = readInt(value, 0, 1, flag);
            scene.paused = flag != 0;
        } else if (name == "--help") {
            ok = readInt(value, 0, 1, flag);
            scene.help = flag != 0;
        } else if (name == "--hint") {
            ok = readInt(value, 0, 1, flag);
            scene.hint = flag != 0;
        } else if (name == "--aim") {
            ok = readInt(value, 0, 5, scene.aim);
        } else if (name == "--cursor") {
            ok = std::sscanf(value, "%f,%f", &scene.cursorX, &scene.cursorY) == 2 &&
                 scene.cursorX >= 0.0f && scene.cursorX < 1.0f && scene.cursorY >= 0.0f &&
                 scene.cursorY < 1.0f;
        } else if (name == "--zoom") {
            ok = readFloat(value, scene.zoom) && scene.zoom >= -1.0f && scene.zoom <= 2.0f;
        } else if (name == "--flash") {
            ok = readInt(value, 0, 255, scene.flash);
        } else if (name == "--marks") {
            ok = readInt(value, 0, 1, scene.marks);
        } else if (name == "--swatches") {
            ok = readInt(value, 0, 1, scene.swatches);
        } else if (name == "--places") {
            scene.places = value;
        } else if (name == "--code") {
            const TowerCodeReading reading = readTowerCode(value);
            ok = reading.valid;
            scene.run = {RUN_ENDLESS, reading.seed, reading.place};
        } else {
            problem = "unknown option " + name;
            return false;
        }
        if (!ok) {
            problem = "bad value for " + name + ": " + value;
            return false;
        }
    }
    if (scene.out.empty()) {
        problem = "the gameplay scene needs --out";
        return false;
    }
    return true;
}

// The level's tower, its target pictures and counters, as a tower start of that level leaves them.
void loadLevel(const Scene& scene, Game& game) {
    static ColourGrid start, target;
    const LevelRecord& record = LevelTable[scene.level - 1];
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            start[column][row] = record.start[column * TOWER_ROWS + row];
            target[column][row] = record.target[column * TOWER_ROWS + row];
        }
    }
    if (scene.swatches) {
        for (int slot = 0; slot < FACE_COLUMNS; ++slot) {
            const int32_t column = faceColumn(frontSideOf(scene.angle), slot);
            for (int row = 0; row < TOWER_ROWS; ++row) {
                start[column][row] = target[column][row] = static_cast<CrystalColor>(8 - slot);
            }
        }
    }
    loadTowerColours(game.tower, start, target);
    composeTargetPanels(target);
    GameCounters& counters = game.progress.counters;
    counters.lives = scene.lives;
    counters.spirit = scene.spirit >= 0 ? scene.spirit : record.spirit;
    counters.timeLeft = scene.time >= 0 ? scene.time : record.time;
    counters.score = scene.score;
    counters.towersLeft = scene.towers;
    counters.levelNumber = record.number;
}

bool writePlaces(const Scene& scene, const Run& run) {
    std::FILE* file = std::fopen(scene.places.c_str(), "w");
    if (!file) {
        std::fprintf(stderr, "snapshot: cannot write %s: %s\n", scene.places.c_str(),
                     std::strerror(errno));
        return false;
    }
    const GameplayScreen& shown = gameplayScreen();
    const Game& game = run.game;
    FaceMark tiles[FACE_MARKS], cubes[FACE_MARKS];
    MarkPlace places[FACE_MARKS];
    const int side = frontSideOf(game.towerAngle);
    const int tileCount = placeTargetMarks(game.tower.grid, shown.incomingSide - 1,
                                           {shown.incomingPanel.x, shown.incomingPanel.y},
                                           targetPictureScale(run.displayProfile, shown), places);
    targetPictureMarks(game.tower.grid, shown.incomingSide - 1, tiles);
    auto line = [file](const char* kind, const FaceMark& mark, const MarkPlace& place) {
        std::fprintf(file, "%s %d %d %d  %d %d %d %d  %g %g  %g %g %g %g\n", kind, mark.column,
                     mark.row, mark.colour, place.cell.left, place.cell.top, place.cell.right,
                     place.cell.bottom, place.x, place.y, place.area.left, place.area.top,
                     place.area.right, place.area.bottom);
    };
    for (int i = 0; i < tileCount; ++i) {
        line("tile", tiles[i], places[i]);
    }
    const DropSlot noDrops[DROP_SLOT_COUNT];
    const int cubeCount = placeCubeMarks(game.tower.grid, noDrops, game.towerAngle,
                                         towerTransforms(), run.displayProfile, places);
    // Every cube of the face in front stands before the camera, so the places follow the marks.
    const bool allPlaced = faceCubeMarks(game.tower.grid, side, cubes) == cubeCount;
    for (int i = 0; allPlaced && i < cubeCount; ++i) {
        line("cube", cubes[i], places[i]);
    }
    if (!allPlaced) {
        std::fprintf(stderr, "snapshot: some cubes of the face in front have no place\n");
    }
    const bool written = std::fclose(file) == 0 && allPlaced;
    if (!written && allPlaced) {
        std::fprintf(stderr, "snapshot: cannot write %s\n", scene.places.c_str());
    }
    return written;
}

bool placesFailed = false;

void render(const void* options, Run& run) {
    const Scene& scene = *static_cast<const Scene*>(options);
    const FrameView view{run.inputState, SNAPSHOT_FRAME, run.displayProfile, run.settings.filtering,
                         scene.marks};
    Game& game = run.game;
    startNewGame(game.progress);
    startTower(view, game); // the first tower's set-up: camera, states, the circling stars
    loadLevel(scene, game);
    if (generatedRun(scene.run)) {
        game.run = scene.run;
        game.run.towersCompleted = scene.towers;
    }
    game.towerAngle = scene.angle;
    GameplayScreen shown = gameplayScreen();
    shown.targetSide = frontSideOf(scene.angle) + 1;
    shown.incomingSide = shown.targetSide;
    shown.targetZoomX = shown.targetZoomY = scene.zoom;
    game.progress.helpHintActive = scene.hint;
    shown.overlays.helpHintVisible = scene.hint;
    InputState& input = run.inputState;
    input.cursorX = scene.cursorX * static_cast<float>(run.displayProfile.screenWidth);
    input.cursorY = scene.cursorY * static_cast<float>(run.displayProfile.screenHeight);
    input.cursorPos = {input.cursorX, input.cursorY};
    setFrameTime({SNAPSHOT_FRAME, 60.0f, frameTime().cursorSpeed});

    // The buffers a frame draws are those the frame before it filled.
    buildTowerVertices(game.tower.grid, game.towerAngle);
    fillGameplayParticles(SNAPSHOT_FRAME);
    shown.overlays.towerFlow = scene.flow;
    shown.overlays.fadeAlpha = scene.flow == FLOW_FADE_IN ? 255 : 0;
    shown.overlays.flowHold = 0;
    setGameplayScene(shown);
    for (int frame = 0; frame < scene.flowFrames; ++frame) {
        // The overlay block takes the charge under pause and help; the script sets it each frame.
        shown = gameplayScreen();
        shown.paused = scene.paused;
        shown.helpShown = scene.help;
        shown.overlays.undoFlashAlpha = frame + 1 == scene.flowFrames ? scene.flash : 0;
        setGameplayScene(shown);
        game.aim.frame = scene.aim;
        beginFrame();
        drawGameplay(shown, game, view);
        endFrame();
        updateOverlays(shown, game);
        setGameplayScene(shown);
    }
    if (!scene.places.empty()) {
        placesFailed = !writePlaces(scene, run);
    }
}

} // namespace

bool wantsGameplayScene(int argc, char** argv) {
    return asksForScene(argc, argv, "gameplay");
}

int snapshotGameplay(int argc, char** argv) {
    return runScene<Scene>(argc, argv, parse, usage, [](const Scene& scene, int size) {
        const int status = takeSnapshot(size, scene.filtering, false, scene.out, render, &scene);
        return status == 0 && placesFailed ? 1 : status;
    });
}
