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
#include "platform/os/failure_reason.h"
#include "platform/os/random.h"
#include "platform/os/resources.h"
#include "platform/os/window.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "results/results_screen.h"
#include "settings/settings.h"

#include <cstdio>
#include <cstdlib>
#include <malloc.h>

namespace {

// What the shell holds while the game runs.
struct Shell {
    Run run;
    // The player's own settings as the store holds them: the run's, except in a replay, which
    // brings its own three. The window, sound and colour-mark switches are kept here and saved
    // from here.
    Settings playerSettings;
    ShellKeys shellKeys;
    // Whether the loop draws its frames; holds across runs.
    bool drawingFrames = true;
    // Whether this run has opened its audio yet.
    bool audioStarted = false;
};
Shell shell;
#ifdef LUMENSPIRE_TEST_SEAMS
FrameHooks hooks;
#else
constexpr FrameHooks hooks; // nobody scripts the installed program
#endif

// A switch is saved at once; a replay shows it but leaves the player's file alone.
void keepPlayerChoices() {
    if (!demoPlaying()) {
        saveSettings(shell.playerSettings);
    }
}

// Alt+Enter and M, answered from the live keys: a replay's own keys never switch anything, and an
// Enter of Alt+Enter is neither seen by a screen nor recorded.
void answerShellKeys() {
    const ShellKeyPresses presses = takeShellKeys(shell.run.inputState, shell.shellKeys);
    if (presses.switchWindow) {
        shell.playerSettings.windowed = shell.run.settings.windowed =
            shell.run.settings.windowed ? 0 : 1;
        setMainWindowWindowed(shell.run.settings.windowed != 0, shell.run.displayProfile);
    }
    if (presses.switchSound) {
        shell.playerSettings.muted = shell.run.settings.muted = shell.run.settings.muted ? 0 : 1;
        setSoundMuted(shell.run.settings.muted != 0);
        showSoundSign(shell.run.settings.muted != 0);
    }
    if (presses.switchWindow || presses.switchSound) {
        keepPlayerChoices();
    }
}

// The seed of the tower of the day: the date as the run begins, except in a demo, which records
// the day it started on and replays with it.
uint64_t todaysSeed() {
    if (demoPlaying() || demoRecording()) {
        return shell.run.startDay;
    }
    int32_t year = 0, month = 0, day = 0;
    platform::localDate(year, month, day);
    uint64_t seed = 0;
    return dailySeed(year, month, day, seed) ? seed : shell.run.startDay;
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
        return shell.run.start;
    default:
        return {};
    }
}

// One pass: the events that came since the last, then a frame. The loop ends with the pass in
// which something ended the run.
void runLoop() {
    while (!shell.run.exitStatus) {
        // Events still pending when a frame ends are all taken before the next one.
        if (takeGameEvents()) {
            endRun(EXIT_STATUS_OK);
            break;
        }
        tickFrameClock();
        checkSoundOutput();
        takeDemoFrameTime(shell.run);
        const FrameView view = frameView();
        switch (shell.run.GameState) {
        case STATE_MENU:
        case STATE_PLAYING:
        case STATE_RESULTS:
            shell.run.screenShown = shell.run.GameState;
            shell.run.GameState = runScreenFrame(shell.run.GameState, view, shell.run.game);
            break;
        case STATE_NEW_GAME:
        case STATE_NEW_ENDLESS:
        case STATE_NEW_DAILY:
        case STATE_NEW_RUN:
        case STATE_NEXT_TOWER:
            shell.run.GameState =
                enterGameplay(shell.run.GameState, shell.run.game, runOfState(shell.run.GameState));
            break;
        case STATE_QUIT:
            endRun(EXIT_STATUS_OK);
            break;
        default:
            break;
        }
        readInput(shell.run.inputState);
        // What is read here goes to the next frame; in play the pad's d-pad steps the aim.
        const bool inPlay = shell.run.GameState == STATE_PLAYING ||
                            shell.run.GameState == STATE_NEW_GAME ||
                            shell.run.GameState == STATE_NEXT_TOWER;
        pollGamepads(shell.run.inputState, frameTime().frameFactor, frameTime().cursorSpeed,
                     shell.run.displayProfile, inPlay);
        answerShellKeys();
        takeDemoInput(shell.run);
        if (takeMarksKey(shell.run.inputState, shell.shellKeys)) {
            shell.playerSettings.colourMarks = shell.run.settings.colourMarks =
                shell.run.settings.colourMarks ? 0 : 1;
            keepPlayerChoices();
        }
        moveCursor(shell.run.inputState, frameTime().frameFactor, frameTime().cursorSpeed,
                   shell.run.displayProfile);
        endDemoPass(shell.run);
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
    if (device) {
        // The game's device is really lost with its display: the error log keeps the message of
        // a lost device for the next run to show, as for any fatal error.
        platform::setFailureReason("%s", what);
        logError("Alt-Tab - fast exit code");
    }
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
        if (shell.drawingFrames) {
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
    platform::setTexture(device, nullptr);
}

void setFramesDrawn(bool drawn) {
    shell.drawingFrames = drawn;
}

bool framesDrawn() {
    return shell.drawingFrames;
}

#ifdef LUMENSPIRE_TEST_SEAMS
void setFrameHooks(const FrameHooks& scripted) {
    hooks = scripted;
}

void setScreenState(int32_t state) {
    shell.run.GameState = state;
}

void setRunningGame(const Game& game) {
    shell.run.game = game;
}
#endif

const Run& currentRun() {
    return shell.run;
}

void endRun(int status) {
    if (!shell.run.exitStatus) {
        shell.run.exitStatus = status;
    }
}

FrameView frameView() {
    return {shell.run.inputState, frameTime().frameFactor, shell.run.displayProfile,
            shell.run.settings.filtering, shell.run.settings.colourMarks};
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

void startAudio() {
    if (!shell.audioStarted) {
        shell.audioStarted = true;
        initAudio();
    }
}

// The work that does not depend on the player's choice waits for the launcher's first picture,
// which it would slow: the sound output's opening, the pictures' and the effects' decoding, and
// the driver's loading, which holds the dynamic linker that the launcher's own start needs for
// tens of milliseconds. Then it has the time the player takes to choose. The decoding's threads
// start first: a thread started while the driver loads waits for the linker too.
void launcherShown(void* context) {
    startAudio();
    startPictureDecoding();
    startSoundDecoding();
    platform::startDriverWarmUp();
    if (hooks.launcherShown) {
        hooks.launcherShown(context);
    }
}

} // namespace

int runGame(const DemoRequest& demo, const TowerRun& start) {
    // The game's own threads are few and brief, and the driver's allocate little of their own: a
    // heap for every thread that ever allocated would only hold memory that nobody uses again.
    mallopt(M_ARENA_MAX, 2);
    shell.run = Run{}; // nothing of an earlier run in the same process carries over
    resetGamepadInput();
    if (!openDemo(demo)) {
        return EXIT_STATUS_DEMO_REFUSED;
    }
    platform::setDisplayLostHandler(displayLost);
    initErrorLog();
    shell.audioStarted = false;
    createParticleSystems();
    // A replay brings its own settings and seed, and leaves the player's stored choices alone.
    // The launcher's state while it is open; a replay takes its settings and starts at the menu.
    shell.run.GameState = STATE_LAUNCHER;
    const bool replay = takeDemoSettings(shell.run.settings);
    const bool started = replay || runLauncher(shell.run.settings, launcherShown, hooks.context);
    shell.run.GameState = started ? STATE_MENU : STATE_QUIT;
    platform::releaseResourcePages(platform::embeddedDialogFont()); // the launcher is done with it
    if (replay) {
        // The switches are the player's choices, not the demo's, which carries only the
        // launcher's three.
        loadSettings(shell.playerSettings);
        shell.run.settings.windowed = shell.playerSettings.windowed;
        shell.run.settings.muted = shell.playerSettings.muted;
        shell.run.settings.colourMarks = shell.playerSettings.colourMarks;
    } else {
        shell.playerSettings = shell.run.settings;
    }
    startAudio(); // a replay shows no launcher, nor one that was answered before it showed
    startSoundDecoding();
    shell.shellKeys = {};
    hideSoundSign();
    setSoundMuted(shell.run.settings.muted != 0);
    if (started) {
        // The time zone is read now rather than as the first game ends, inside the frames.
        int32_t year = 0, month = 0, day = 0;
        platform::localDate(year, month, day);
        dailySeed(year, month, day, shell.run.startDay);
        shell.run.start = startOfRun(start, shell.run.startDay);
        platform::seedRandom(demoSeed(platform::millisecondClock(), shell.run.settings,
                                      shell.run.start, shell.run.startDay));
        shell.run.GameState = generatedRun(shell.run.start) ? STATE_NEW_RUN : STATE_MENU;
        selectDisplayProfile(shell.run.settings.resolutionIndex, shell.run.displayProfile);
        if (createMainWindow(shell.run.displayProfile, shell.run.settings)) {
            if (createDevices(shell.run.displayProfile, shell.run.settings.colorDepth)) {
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
    closeDemo(shell.run);
    releaseParticleSystems();
    shutdownAudio();
    const bool fatal = reportFatalError();
    platform::setDisplayLostHandler(nullptr);
    platform::endPlatform();
    const int status = shell.run.exitStatus.value_or(EXIT_STATUS_OK);
    if (fatal) {
        return EXIT_STATUS_FATAL;
    }
    return status != EXIT_STATUS_OK ? status : demoExitCode();
}
