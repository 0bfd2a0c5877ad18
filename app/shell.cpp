#include "app/shell.h"

#include "app/demo.h"
#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "devices/gamepad_input.h"
#include "devices/window_devices.h"
#include "errors/error_log.h"
#include "errors/exit_status.h"
#include "fx/particle_effects.h"
#include "gameplay/gameplay.h"
#include "generator/generator_random.h"
#include "generator/tower_code.h"
#include "generator/tower_run.h"
#include "graphics/graphics_resources.h"
#include "hud/sound_sign.h"
#include "launcher/launcher.h"
#include "menu/menu.h"
#include "platform/gl/driver_warm_up.h"
#include "platform/gl/pipeline.h"
#include "platform/os/clock.h"
#include "platform/os/random.h"
#include "platform/os/window.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "results/results_screen.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstdlib>

namespace {

Run run;
#ifdef LUMENSPIRE_TEST_SEAMS
FrameHooks hooks;
#else
constexpr FrameHooks hooks; // nobody scripts the installed program
#endif
// The player's own settings as the store holds them: the run's, except in a replay, which brings
// its own three. The window, sound and colour-mark switches are kept here and saved from here.
Settings playerSettings;
ShellKeys shellKeys;
// Whether the loop draws its frames; holds across runs.
bool drawingFrames = true;

// A switch is saved at once; a replay shows it but leaves the player's file alone.
void keepPlayerChoices() {
    if (!demoPlaying()) {
        saveSettings(playerSettings);
    }
}

// Alt+Enter and M, answered from the live keys: a replay's own keys never switch anything, and an
// Enter of Alt+Enter is neither seen by a screen nor recorded.
void answerShellKeys() {
    const ShellKeyPresses presses = takeShellKeys(run.inputState, shellKeys);
    if (presses.switchWindow) {
        playerSettings.windowed = run.settings.windowed = run.settings.windowed ? 0 : 1;
        setMainWindowWindowed(run.settings.windowed != 0, run.displayProfile);
    }
    if (presses.switchSound) {
        playerSettings.muted = run.settings.muted = run.settings.muted ? 0 : 1;
        setSoundMuted(run.settings.muted != 0);
        showSoundSign(run.settings.muted != 0);
    }
    if (presses.switchWindow || presses.switchSound) {
        keepPlayerChoices();
    }
}

// The seed of the tower of the day: the date as the run begins, except in a demo, which records
// the day it started on and replays with it.
uint64_t todaysSeed() {
    if (demoPlaying() || demoRecording()) {
        return run.startDay;
    }
    int32_t year = 0, month = 0, day = 0;
    platform::localDate(year, month, day);
    uint64_t seed = 0;
    return dailySeed(year, month, day, seed) ? seed : run.startDay;
}

// The run a new game of this state plays: none for the levels; an endless one from a seed drawn
// now from the game's own random numbers, which a demo replays; the tower of the day; or what the
// command line asked for.
TowerRun runOfState(int32_t state) {
    switch (state) {
    case STATE_NEW_ENDLESS: {
        uint64_t entropy = 0;
        for (int draw = 0; draw < 3; ++draw) {
            entropy = entropy << 15 | static_cast<uint64_t>(platform::nextRandom());
        }
        return {RUN_ENDLESS, endlessSeed(entropy), RUN_PLACE_FIRST};
    }
    case STATE_NEW_DAILY:
        return {RUN_DAILY, todaysSeed(), RUN_PLACE_FIRST};
    case STATE_NEW_RUN:
        return run.start;
    default:
        return {};
    }
}

// One pass: the events that came since the last, then a frame. The loop ends with the pass in
// which something ended the run.
void runLoop() {
    while (!run.exitStatus) {
        // Events still pending when a frame ends are all taken before the next one.
        if (takeGameEvents()) {
            endRun(EXIT_STATUS_OK);
            break;
        }
        tickFrameClock();
        checkSoundOutput();
        takeDemoFrameTime(run);
        const FrameView view = frameView();
        switch (run.GameState) {
        case STATE_MENU:
        case STATE_PLAYING:
        case STATE_RESULTS:
            run.screenShown = run.GameState;
            run.GameState = runScreenFrame(run.GameState, view, run.game);
            break;
        case STATE_NEW_GAME:
        case STATE_NEW_ENDLESS:
        case STATE_NEW_DAILY:
        case STATE_NEW_RUN:
        case STATE_NEXT_TOWER:
            run.GameState = enterGameplay(run.GameState, run.game, runOfState(run.GameState));
            break;
        case STATE_QUIT:
            endRun(EXIT_STATUS_OK);
            break;
        default:
            break;
        }
        readInput(run.inputState);
        // What is read here goes to the next frame; in play the pad's d-pad steps the aim.
        const bool inPlay = run.GameState == STATE_PLAYING || run.GameState == STATE_NEW_GAME ||
                            run.GameState == STATE_NEXT_TOWER;
        pollGamepads(run.inputState, frameTime().frameFactor, frameTime().cursorSpeed,
                     run.displayProfile, inPlay);
        answerShellKeys();
        takeDemoInput(run);
        if (takeMarksKey(run.inputState, shellKeys)) {
            playerSettings.colourMarks = run.settings.colourMarks =
                run.settings.colourMarks ? 0 : 1;
            keepPlayerChoices();
        }
        moveCursor(run.inputState, frameTime().frameFactor, frameTime().cursorSpeed,
                   run.displayProfile);
        endDemoPass(run);
        if (hooks.frameRendered) {
            hooks.frameRendered(hooks.context);
        }
    }
}

// The display's server went away, or another program destroyed a window of ours: nothing of the
// window can be used or even released, so the recording is saved and the process ends here.
void displayLost(const char* what) {
    std::fprintf(stderr, "lumenspire: %s; the game ends\n", what);
    std::fflush(stderr);
    saveRecordingAtOnce();
    std::fflush(nullptr);
    std::_Exit(EXIT_STATUS_FATAL);
}

// A screen's three steps, in the order the loop runs them.
struct ScreenSteps {
    int32_t state;
    void (*prepare)(const FrameView& view, Game& game);
    void (*draw)(const FrameView& view, const Game& game);
    int32_t (*update)(const FrameView& view, Game& game);
};

// How the game went, for its results: a run of generated towers by its own count, its last
// tower's place and code.
EndedGame endedGame(const Game& game) {
    const GameCounters& counters = game.progress.counters;
    EndedGame ended;
    ended.run = game.run.kind;
    ended.score = counters.score;
    ended.towersCompleted = towersCompletedIn(game);
    ended.lastLevel = counters.levelNumber;
    bool won = counters.towersLeft == 0;
    if (generatedRun(game.run)) {
        won = game.run.kind == RUN_CODE && game.run.towersCompleted > 0;
        ended.code = towerCode(game.run.seed, game.run.place);
    }
    // A game neither won nor out of lives was left from the pause screen.
    ended.ended = won ? GAME_WON : counters.lives == 0 ? GAME_LOST : GAME_LEFT;
    return ended;
}

// A replay shows how its game ended and keeps it out of the player's table.
ResultsRecording resultsRecording() {
    return demoPlaying() ? RESULTS_SHOWN_ONLY : RESULTS_RECORDED;
}

constexpr ScreenSteps screenSteps[] = {
    {STATE_MENU, [](const FrameView& view, Game& game) { prepareMenu(view, game.progress); },
     [](const FrameView& view, const Game&) { drawMenu(menuScreen(), view); },
     [](const FrameView& view, Game&) { return updateMenu(view); }},
    {STATE_PLAYING,
     [](const FrameView& view, Game& game) {
         if (view.inputState.focusLost) {
             pauseFromOutside(); // a recorded switch away as well as a live one
         }
         prepareGameplay(view, game);
     },
     [](const FrameView& view, const Game& game) { drawGameplay(gameplayScreen(), game, view); },
     updateGameplay},
    {STATE_RESULTS,
     [](const FrameView& view, Game& game) {
         prepareResults(view, endedGame(game), resultsRecording());
     },
     [](const FrameView& view, const Game&) { drawResults(resultsScreen(), view); },
     [](const FrameView& view, Game&) { return updateResults(view); }},
};

} // namespace

int32_t runScreenFrame(int32_t state, const FrameView& view, Game& game) {
    for (const ScreenSteps& screen : screenSteps) {
        if (screen.state != state) {
            continue;
        }
        screen.prepare(view, game);
        if (drawingFrames) {
            beginFrame();
            screen.draw(view, game);
            endFrame();
        }
        const int32_t next = screen.update(view, game);
        stepSoundSign(view.frameFactor);
        return next;
    }
    return state;
}

void beginFrame() {
    platform::clearFrame(device, 0xFF000000u);
}

void endFrame() {
    platform::present(device);
    platform::setTexture(device, 0, nullptr);
}

void setFramesDrawn(bool drawn) {
    drawingFrames = drawn;
}

bool framesDrawn() {
    return drawingFrames;
}

#ifdef LUMENSPIRE_TEST_SEAMS
void setFrameHooks(const FrameHooks& scripted) {
    hooks = scripted;
}

void setScreenState(int32_t state) {
    run.GameState = state;
}

void setRunningGame(const Game& game) {
    run.game = game;
}
#endif

const Run& currentRun() {
    return run;
}

void endRun(int status) {
    if (!run.exitStatus) {
        run.exitStatus = status;
    }
}

FrameView frameView() {
    return {run.inputState, frameTime().frameFactor, run.displayProfile, run.settings.filtering,
            run.settings.colourMarks};
}

int32_t enterGameplay(int32_t state, Game& game, const TowerRun& towerRun) {
    if (state == STATE_NEW_GAME || state == STATE_NEW_ENDLESS || state == STATE_NEW_DAILY ||
        state == STATE_NEW_RUN) {
        leaveMenu();
        startNewGame(game, towerRun);
        state = STATE_PLAYING;
        requestTowerStart();
        resetResultsScreen();
    }
    if (state == STATE_NEXT_TOWER) {
        state = STATE_PLAYING;
        requestTowerStart();
    }
    return state;
}

namespace {

// The command line's run with its seed: an endless one's from the clocks, the day's from the date.
TowerRun startOfRun(TowerRun start, uint64_t day) {
    if (start.kind == RUN_ENDLESS) {
        int64_t count = 0;
        platform::queryPerformanceCounter(count);
        start.seed =
            endlessSeed(mixBits(static_cast<uint64_t>(count) ^
                                static_cast<uint64_t>(platform::millisecondClock()) << 32));
    } else if (start.kind == RUN_DAILY) {
        start.seed = day;
    }
    if (generatedRun(start) && start.place == 0) {
        start.place = RUN_PLACE_FIRST;
    }
    return start;
}

// The driver's loading waits for the launcher's first picture, whose own start needs the dynamic
// linker that the loading holds for tens of milliseconds; then it has the time the player takes
// to choose.
void launcherShown(void* context) {
    platform::startDriverWarmUp();
    if (hooks.launcherShown) {
        hooks.launcherShown(context);
    }
}

} // namespace

int runGame(const DemoRequest& demo, const TowerRun& start) {
    run = Run{}; // nothing of an earlier run in the same process carries over
    resetGamepadInput();
    if (!openDemo(demo)) {
        return EXIT_STATUS_DEMO_REFUSED;
    }
    // The pictures decode from the start and the GL driver loads once the launcher shows, while
    // it waits for the player: none of it depends on the settings chosen there.
    startPictureDecoding();
    platform::setDisplayLostHandler(displayLost);
    initErrorLog();
    initAudio();
    createParticleSystems();
    // A replay brings its own settings and seed, and leaves the player's stored choices alone.
    // The launcher's state while it is open; a replay takes its settings and starts at the menu.
    run.GameState = STATE_LAUNCHER;
    const bool replay = takeDemoSettings(run.settings);
    const bool started = replay || runLauncher(run.settings, launcherShown, hooks.context);
    run.GameState = started ? STATE_MENU : STATE_QUIT;
    if (replay) {
        // The switches are the player's choices, not the demo's, which carries only the
        // launcher's three.
        loadSettings(playerSettings);
        run.settings.windowed = playerSettings.windowed;
        run.settings.muted = playerSettings.muted;
        run.settings.colourMarks = playerSettings.colourMarks;
    } else {
        playerSettings = run.settings;
    }
    shellKeys = {};
    hideSoundSign();
    setSoundMuted(run.settings.muted != 0);
    if (started) {
        // The time zone is read now rather than as the first game ends, inside the frames.
        int32_t year = 0, month = 0, day = 0;
        platform::localDate(year, month, day);
        dailySeed(year, month, day, run.startDay);
        run.start = startOfRun(start, run.startDay);
        platform::seedRandom(
            demoSeed(platform::millisecondClock(), run.settings, run.start, run.startDay));
        run.GameState = generatedRun(run.start) ? STATE_NEW_RUN : STATE_MENU;
        selectDisplayProfile(run.settings.resolutionIndex, run.displayProfile);
        if (createMainWindow(run.displayProfile, run.settings)) {
            if (createDevices(run.displayProfile, run.settings.colorDepth)) {
                if (initFrameClock() && createGraphicsResources()) {
                    buildCubeTemplates();
                    // The screens say when the grid changes, so a frame that turns nothing
                    // into a new band leaves the tower buffer as it is.
                    trackTowerChanges(true);
                    runLoop();
                }
                releaseGraphicsResources();
            }
            releaseDevices();
        }
        destroyMainWindow();
    }
    dropDecodedPictures();
    platform::endDriverWarmUp();
    closeDemo(run);
    releaseParticleSystems();
    shutdownAudio();
    const bool fatal = reportFatalError();
    platform::setDisplayLostHandler(nullptr);
    platform::endPlatform();
    const int status = run.exitStatus.value_or(EXIT_STATUS_OK);
    if (fatal) {
        return EXIT_STATUS_FATAL;
    }
    return status != EXIT_STATUS_OK ? status : demoExitCode();
}
