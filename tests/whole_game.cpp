/*
 * Queues a complete play-through as a list of steps and then runs it in one go. Most steps wait
 * for a condition on the live screens, so the script follows the game's own pace instead of
 * counting frames; others send input or report a moment to the caller. The launcher has a script
 * of its own, driven by its frame number. Nothing queued happens until the run at the end, so the
 * order of the calls is the order of play.
 */
#include "tests/whole_game.h"

#include <SDL.h>

#include <cmath>

#include "launcher/launcher_controls.h"
#include "menu/menu.h"
#include "results/results_screen.h"

#ifndef LUMENSPIRE_SOURCE_DIR
// Without a path from the build, the level file is looked for relative to the working directory.
#define LUMENSPIRE_SOURCE_DIR "."
#endif

namespace {

// The state alone is not enough: the words must be up and the black layer fully gone.
PlayStep untilMenuShown() {
    return untilTrue([] {
        return currentRun().GameState == STATE_MENU && menuScreen().menuWordsShown &&
               menuScreen().fadeAlpha == 0;
    });
}

} // namespace

bool loadLevelOne(LevelFile& level, std::string& error) {
    return loadLevelFile(std::string(LUMENSPIRE_SOURCE_DIR) + "/data/levels/level01.txt", level,
                         error);
}

int playWholeGame(GameRun& game, const WholeGame& whole, const LevelFile& levelOne, bool& finished,
                  int maxFrames) {
    const auto& at = whole.at;
    // m is captured by value because the step runs long after this call has returned; returning
    // true finishes the step at once.
    auto moment = [&at](GameMoment m) -> PlayStep {
        return [&at, m](Frame& frame) {
            at(m, &frame, nullptr);
            return true;
        };
    };
    // The frame of a moment is drawn, so that its caller can look at it in a run that draws
    // nothing else.
    auto drawnAfter = [](PlayStep until) -> PlayStep {
        return [until = std::move(until)](Frame& frame) mutable {
            if (!until(frame)) {
                return false;
            }
            frame.drawNext();
            return true;
        };
    };
    // The script holds whole by reference, so whole must outlive every launcher frame of this
    // game.
    game.setLauncherScript([&whole](LauncherFrame& frame) {
        if (frame.number == 1) {
            frame.press(whole.sizeControl);
        } else if (frame.number == 3) { // the choice drawn
            // Reported before CONTROL_START is pressed, so the caller still sees the launcher with
            // its size chosen.
            whole.at(MOMENT_LAUNCHER, nullptr, &frame);
            frame.press(CONTROL_START);
        }
    });

    Play play;
    play.fromTheMenu().endsByItself();
    if (whole.everyFrame) {
        play.everyFrame(whole.everyFrame);
    }
    play.then(drawnAfter(untilMenuShown())).then(moment(MOMENT_MENU));
    chooseInMenu(play, CHOICE_NEW_GAME);

    play.then(drawnAfter(untilInPlay())).then(moment(MOMENT_LEVEL_ONE));
    clickProof(play, levelOne.solution);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }))
        .then(moment(MOMENT_TOWER_READY));
    // Waits for the hold and for both bonus sounds to be no longer pending, so neither bonus is
    // still to come.
    play.then(drawnAfter(untilTrue([] {
        return gameplayScreen().overlays.flowHold > 0 &&
               !gameplayScreen().overlays.timeBonusSoundPending &&
               !gameplayScreen().overlays.spiritBonusSoundPending;
    })));
    play.then(moment(MOMENT_BONUSES));
    // The finished tower has to be left first, so that the wait for play after it means the next
    // tower.
    play.then(untilTrue([] {
            return !gameplayScreen().towerReady ||
                   gameplayScreen().overlays.towerFlow == FLOW_FADE_IN;
        }))
        .then(drawnAfter(untilInPlay()))
        .then(moment(MOMENT_NEXT_TOWER));

    // lives is what remains after each loss: 2 and 1 end in LIFE LOST, 0 in GAME OVER.
    for (int lives = 2; lives >= 0; --lives) {
        play.then(untilInPlay()).then(moment(MOMENT_GIVING_UP));
        play.then(keyDown(SDL_SCANCODE_ESCAPE)).then(frames(3)).then(keyUp(SDL_SCANCODE_ESCAPE));
        play.then(untilTrue([] {
                return gameplayScreen().overlays.towerFlow == FLOW_LIFE_LOST ||
                       gameplayScreen().overlays.towerFlow == FLOW_GAME_OVER;
            }))
            .then(moment(MOMENT_TOWER_LOST));
        // The middle loss, with lives at 1, reports only MOMENT_TOWER_LOST, which is why
        // MOMENT_LIFE_LOST comes once.
        if (lives == 2 || lives == 0) {
            play.then(drawnAfter(untilTrue([] { return gameplayScreen().overlays.flowHold > 0; })))
                .then(moment(lives > 0 ? MOMENT_LIFE_LOST : MOMENT_GAME_OVER));
        }
    }
    play.then(whenLeavingPlay([&at] { at(MOMENT_LEFT_GAME, nullptr, nullptr); }));
    play.then(drawnAfter(untilTrue([] {
            return currentRun().GameState == STATE_RESULTS && resultsScreen().fadeAlpha == 0;
        })))
        .then(moment(MOMENT_RESULTS));
    press(play, SDL_SCANCODE_RETURN);

    play.then(drawnAfter(untilMenuShown())).then(moment(MOMENT_MENU_AGAIN));
    chooseInMenu(play, CHOICE_NEW_GAME);
    play.then(drawnAfter(untilInPlay())).then(moment(MOMENT_NEW_GAME));

    press(play, SDL_SCANCODE_H);
    play.then(drawnAfter(untilTrue([] { return gameplayScreen().helpShown; })))
        .then(moment(MOMENT_HELP));
    press(play, SDL_SCANCODE_H);
    // P is pressed only after the help screen has gone, so the pause starts from plain play.
    play.then(untilTrue([] { return !gameplayScreen().helpShown; }));
    press(play, SDL_SCANCODE_P);
    play.then(drawnAfter(untilTrue([] { return gameplayScreen().paused; })))
        .then(moment(MOMENT_PAUSED));
    // ESC is let go only in the menu, so the frame that leaves is the one looked at.
    play.then(keyDown(SDL_SCANCODE_ESCAPE)).then(whenLeavingPlay([&at] {
        at(MOMENT_LEFT_FROM_PAUSE, nullptr, nullptr);
    }));
    play.then(keyUp(SDL_SCANCODE_ESCAPE));

    play.then(drawnAfter(untilMenuShown())).then(moment(MOMENT_MENU_BEFORE_EXIT));
    chooseInMenu(play, CHOICE_EXIT);

    const int code = play.run(game, maxFrames);
    // Kept apart from the exit code, which does not tell whether the script reached its last step.
    finished = play.finished();
    return code;
}
