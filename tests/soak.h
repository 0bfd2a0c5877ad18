#pragma once
// The random-input soak: the real program, headless, under frames of random keys, pointer motion,
// buttons, wheel turns and frame lengths, with the invariants that must always hold checked after
// every frame. Only real input moves it from screen to screen: random keys pause, open the help
// screen, give towers up and lead on from the results on their own; when the menu, a game or the
// results have lasted long, the soak steers the pointer onto NEW GAME and clicks, pauses and
// leaves with ESC, or presses Enter, as a player would. An EXIT
// chosen at random is taken back by clicking NEW GAME while the menu fades out, so that the run
// lasts its frames.

#include <cstdint>

#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "generator/tower_run.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "results/results_screen.h"
#include "settings/settings.h"

struct SoakOptions {
    long frames = 1000000;
    uint32_t seed = 1;
    // Start-up and the first frames may allocate; after these nothing may.
    long warmUpFrames = 10;
    // Frames of random input in the menu or on the results, or in one game, before the soak
    // leads on itself.
    long menuPatience = 120;
    long gamePatience = 1500;
    // Frames are played without drawing unless asked: the invariants are the game's, not the
    // driver's.
    bool draw = false;
};

constexpr int SOAK_REPORTED = 8;

struct SoakReport {
    int exitCode = -1;
    long framesRun = 0;
    long violations = 0; // broken invariants, over all frames
    int reported = 0;
    char firstViolations[SOAK_REPORTED][200] = {}; // the first few, each with its frame
    long allocations = -1; // by the frames after the warm-up; -1 when not counted
    // Why a run that ended before its frames did so, and on which screen; empty otherwise.
    char endReason[240] = {};
    long messageBoxes = 0; // a fatal error ended the run
    long menuFrames = 0;
    long playingFrames = 0;
    long pausedFrames = 0;
    long helpFrames = 0;
    long resultsFrames = 0;
    long gamesStarted = 0;    // games the menu started, on a click of NEW GAME
    long towersLost = 0;      // LIFE LOST or GAME OVER begun
    long gamesOver = 0;       // of those, GAME OVER
    long gamesLeft = 0;       // games left from the pause screen
    long resultsShown = 0;    // results screens that followed a game
    long newGameClicks = 0;   // of the games started, those the soak steered to NEW GAME
    long pauseExits = 0;      // of the games left, those the soak paused and left itself
    long exitsTurnedBack = 0; // EXIT chosen at random, NEW GAME clicked while the menu faded out
    int32_t lastState = 0;    // GameState when the run ended
};

SoakReport runSoak(const SoakOptions& options);

// What the invariants look at in one moment of the run, as the rooms show it.
struct RunMoment {
    int32_t GameState = 0;
    const TowerGrid* towerGrid = nullptr;
    bool dropping = false; // a column drop runs: a hole may stand under a cube
    DropSlot dropSlots[DROP_SLOT_COUNT];
    GameCounters gameCounters;
    TowerRun run; // the game's run: the levels, or generated towers up to the last place
    long particleVertexCursor = 0;
    long particleTriangleCount = 0;
    long towerTriangleCount = 0;
    int32_t frontSide = 0;
    float towerAngle = 0.0f;
    FrameTime frameTime;
    int32_t menuFadeAlpha = 0;     // the menu's black layer
    int32_t gameplayFadeAlpha = 0; // the gameplay overlays' black layer
    InputState inputState;
    DisplayProfile displayProfile;
    ResultsScreen results;
};

// The moment the running game stands at; allocates nothing.
RunMoment sampleRunMoment();

// The invariants of one moment. Writes the first one broken into message and returns false;
// allocates nothing.
bool checkRunInvariants(const RunMoment& moment, char* message, int size);
