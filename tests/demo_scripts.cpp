/*
 * Turns each named script into a queue of steps, plays them through a recorded run of the game,
 * and judges the state the game ends in. A step either waits for a condition on the live game
 * state or sends input, so a key goes out only once the game is ready for it, and a game that
 * strays stalls at a step that can be named. The steps are queued before the run starts; whatever
 * depends on the running game has to be read inside a step. The ending check reads the current
 * game's globals, so it belongs after a run or replay in the same process.
 */
#include "tests/demo_scripts.h"

#include <cmath>
#include <cstring>

#include "app/demo.h"
#include "gameplay/run_towers.h"
#include "menu/menu.h"
#include "results/results_screen.h"
#include "tests/gameplay_script.h"
#include "tools/levels/level_file.h"

// The name ties a row to its steps in buildSteps and its ending in demoScriptEndingHolds, so a new
// row needs a branch in both. The numbers are size, colors, filtering, seconds per frame, clock
// milliseconds and the frame limit: 6000 frames at 1/60 s let level01-proof run for 100 seconds of
// game time.
const DemoScript demoScripts[] = {
    {"level01-proof", "a new game from the menu, level 1 played by its proof, the next tower", 1, 2,
     2, 1.0 / 60.0, 1001, 6000},
    {"give-up", "a click, ESC gives the tower up, the next tower, pause and ESC to the menu", 0, 0,
     0, 1.0 / 45.0, 77777, 6000},
    {"game-over",
     "three towers given up, GAME OVER, its results left by a click, the menu and EXIT", 2, 1, 1,
     1.0 / 90.0, 31415926, 9000},
    {"keyboard",
     "a whole game by the keyboard alone: NEW GAME by Enter, level 1 by its proof with the aim "
     "keys and Space, a click taken back by Backspace, three towers given up to GAME OVER, its "
     "results left by Enter and EXIT by Escape",
     1, 2, 1, 1.0 / 60.0, 2718281, 12000},
    {"endless",
     "an endless run chosen on the title screen, its first tower played by its proof, the second "
     "given up, the third left from the pause screen, its results and the title screen",
     1, 1, 0, 1.0 / 50.0, 271828, 9000},
};
const int demoScriptCount = static_cast<int>(std::size(demoScripts));

namespace {

// The menu shows its words.
PlayStep untilMenuWords() {
    return untilTrue([] {
        return currentRun().GameState == STATE_MENU && menuScreen().menuReady &&
               menuScreen().menuWordsShown;
    });
}

// A menu entry chosen once the menu shows its words.
void chooseWhenShown(Play& play, int32_t choice) {
    play.then(untilMenuWords());
    chooseInMenu(play, choice);
}

// Three towers given up with ESC, one after the other, down to GAME OVER and its results.
void giveUpToGameOver(Play& steps) {
    for (int life = 0; life < 3; ++life) {
        // Waits out the overlay of the tower before, so that ESC reaches a tower in play.
        steps.then(untilTrue([] {
            return currentRun().GameState == STATE_PLAYING &&
                   gameplayScreen().overlays.towerFlow == FLOW_NONE;
        }));
        steps.then(frames(10));
        press(steps, SDL_SCANCODE_ESCAPE);
        // Any flow will do, as the last life need not lead to the same one as the others. Without
        // this wait the next round could still find FLOW_NONE and press ESC on the same tower.
        steps.then(untilTrue([] { return gameplayScreen().overlays.towerFlow != FLOW_NONE; }));
    }
    steps.then(untilTrue(
        [] { return currentRun().GameState == STATE_RESULTS && resultsScreen().fadeAlpha == 0; }));
}

// ESC gives the tower in play up; on the next tower P pauses and ESC leaves the game.
void giveUpThenLeaveFromThePause(Play& steps) {
    // Needs a tower in play, and ends at the last key press: the caller waits for what follows,
    // which is the results for an endless run and the menu for a game of levels.
    press(steps, SDL_SCANCODE_ESCAPE);
    steps.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_LIFE_LOST; }));
    steps.then(untilInPlay()).then(frames(20));
    press(steps, SDL_SCANCODE_P);
    steps.then(untilTrue([] { return gameplayScreen().paused; }));
    press(steps, SDL_SCANCODE_ESCAPE);
}

// Played with the keys alone: every step waits for what its keys must have done.
bool buildKeyboardSteps(Play& steps, std::string& problem) {
    // Loaded before anything is queued; on failure problem is left to the loader.
    LevelFile level;
    if (!loadLevelFile(std::string(LUMENSPIRE_SOURCE_DIR) + "/data/levels/level01.txt", level,
                       problem)) {
        return false;
    }
    steps.then(untilMenuWords());
    press(steps, SDL_SCANCODE_RETURN);
    steps.then(untilInPlay());
    clickProof(steps, level.solution, BY_KEYS);
    // Seeing the finished tower's flow first makes the next wait for play mean the next tower.
    steps.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }));
    steps.then(untilInPlay());
    // On the next tower a press takes the aim onto a cube, Space clicks it and Backspace takes
    // the click back, its spirit with it.
    press(steps, SDL_SCANCODE_S);
    // Backspace is held back until no drop is active, so the click has played out before it is
    // undone.
    steps.then(clickAimed(true)).then(untilTrue([] {
        return !anyDropActive(currentRun().game.drops);
    }));
    press(steps, SDL_SCANCODE_BACKSPACE);
    // The spirit is back at the level's table value once the click is undone. Level numbers start
    // at 1 and rows at 0, so level 5 reads row 4.
    steps.then(untilTrue(
        [] { return gameCounters().spirit == LevelTable[gameCounters().levelNumber - 1].spirit; }));
    giveUpToGameOver(steps);
    steps.then(frames(30));
    press(steps, SDL_SCANCODE_RETURN);
    steps.then(untilTrue([] { return currentRun().GameState == STATE_MENU; }));
    steps.then(untilMenuWords());
    press(steps, SDL_SCANCODE_ESCAPE);
    steps.then(untilTrue([] { return currentRun().GameState == STATE_QUIT; }));
    return true;
}

// Only queues steps, and picks them by the script's name. False, with problem set, means an
// unreadable level file or an unknown name; steps may already be queued by then, so the caller
// must drop them.
bool buildSteps(const DemoScript& script, Play& steps, std::string& problem) {
    const std::string name = script.name;
    if (name == "endless") {
        chooseWhenShown(steps, CHOICE_ENDLESS);
        steps.then(untilInPlay());
        // The proof is made when the play gets here, not while queueing, because the run's tower
        // does not exist until the run has begun.
        steps.then(
            stepsMadeThen([](Play& proof) { clickGeneratedProof(proof, runTowerInPlay()); }));
        steps.then(
            untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }));
        steps.then(untilInPlay()).then(frames(20));
        giveUpThenLeaveFromThePause(steps);
        steps.then(untilTrue([] {
            return currentRun().GameState == STATE_RESULTS && resultsScreen().fadeAlpha == 0;
        }));
        press(steps, SDL_SCANCODE_RETURN);
        steps.then(untilTrue([] { return currentRun().GameState == STATE_MENU; })).then(frames(60));
        return true;
    }
    if (name == "keyboard") {
        return buildKeyboardSteps(steps, problem);
    }
    // The scripts from here on all begin with a new game chosen in the menu.
    chooseWhenShown(steps, CHOICE_NEW_GAME);
    steps.then(untilInPlay());
    if (name == "level01-proof") {
        LevelFile level;
        if (!loadLevelFile(std::string(LUMENSPIRE_SOURCE_DIR) + "/data/levels/level01.txt", level,
                           problem)) {
            return false;
        }
        clickProof(steps, level.solution);
        steps.then(
            untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }));
        steps.then(untilInPlay()).then(frames(60));
        return true;
    }
    if (name == "give-up") {
        steps.then(aimAt(1, 6)).then(clickAimed()).then(frames(30));
        giveUpThenLeaveFromThePause(steps);
        steps.then(untilTrue([] { return currentRun().GameState == STATE_MENU; })).then(frames(60));
        return true;
    }
    if (name == "game-over") {
        giveUpToGameOver(steps);
        // The button goes down and comes up in separate steps three frames apart, so press and
        // release reach the game in different frames.
        steps.then(frames(30)).then([](Frame& frame) {
            frame.buttonDown(SDL_BUTTON_LEFT);
            return true;
        });
        steps.then(frames(3)).then([](Frame& frame) {
            frame.buttonUp(SDL_BUTTON_LEFT);
            return true;
        });
        steps.then(untilTrue([] { return currentRun().GameState == STATE_MENU; }));
        chooseWhenShown(steps, CHOICE_EXIT);
        steps.then(untilTrue([] { return currentRun().GameState == STATE_QUIT; }));
        return true;
    }
    problem = "no steps for the script " + name;
    return false;
}

} // namespace

bool recordDemoScript(const DemoScript& script, GameRun& run, const std::string& demoFile,
                      std::string& problem) {
    Play steps;
    steps.fromTheMenu();
    // Built before run is touched, so a script without steps leaves it unconfigured and records
    // nothing.
    if (!buildSteps(script, steps, problem)) {
        return false;
    }
    run.storeSettings(script.size, script.colors, script.filtering);
    run.setFrameSeconds(script.frameSeconds);
    run.setMilliseconds(script.milliseconds);
    run.recordTo(demoFile);
    steps.run(run, script.maxFrames);
    // Unfinished means that the frame limit ran out or the game ended while a step was still
    // waiting; the step count shows which one.
    if (!steps.finished()) {
        problem = std::string(script.name) + ": stopped at step " +
                  std::to_string(steps.stepsDone()) + " of " + std::to_string(steps.stepCount()) +
                  " after " + std::to_string(run.framesRendered()) + " frames";
        return false;
    }
    // A game that went as meant still fails if the recorder had something to report, since its
    // demo may not be whole.
    if (!run.demoMessages().empty()) {
        problem = run.demoMessages();
        return false;
    }
    return true;
}

bool demoScriptEndingHolds(const DemoScript& script, std::string& problem) {
    const std::string name = script.name;
    const GameCounters& c = gameCounters();
    // Stays false for a name that no branch knows, so a new script fails until its ending is
    // described here.
    bool holds = false;
    if (name == "level01-proof") {
        // Level 1 was solved without losing a life, and the game stands on another level.
        holds = currentRun().GameState == STATE_PLAYING && c.lives == 3 && c.towersLeft == 19 &&
                c.levelNumber != 1 && c.score > 0;
    } else if (name == "give-up") {
        holds = currentRun().GameState == STATE_MENU && c.lives == 0 && c.towersLeft == 0;
    } else if (name == "game-over" || name == "keyboard") {
        holds = currentRun().GameState == STATE_QUIT && c.lives == 0;
    } else if (name == "endless") {
        const TowerRun& run = currentRun().game.run;
        // The first tower was completed, the second given up and the third left from the pause:
        // place 3 with one tower completed.
        holds = currentRun().GameState == STATE_MENU && run.kind == RUN_ENDLESS && run.place == 3 &&
                run.towersCompleted == 1;
    }
    if (!holds) {
        problem = name + " ended in state " + std::to_string(currentRun().GameState) +
                  " with lives " + std::to_string(c.lives) + ", towers left " +
                  std::to_string(c.towersLeft) + ", level " + std::to_string(c.levelNumber) +
                  ", score " + std::to_string(c.score);
    }
    return holds;
}
