#include "tests/whole_game.h"

#include <SDL.h>

#include <cmath>

#include "launcher/launcher_controls.h"
#include "menu/menu.h"

#ifndef LUMENSPIRE_SOURCE_DIR
#define LUMENSPIRE_SOURCE_DIR "."
#endif

namespace {

// Moves the real pointer until a press there would choose the entry.
PlayStep aimAtMenuEntry(int32_t choice) {
    return [choice, wait = 0](Frame& frame) mutable {
        if (menuChoiceAt(inputState.cursorFracX, inputState.cursorFracY, CHOICE_NONE) == choice) {
            return true;
        }
        if (wait > 0) {
            --wait; // a motion reaches the cursor two frames after it is given
            return false;
        }
        // The middles of the two hit boxes.
        const float fx = choice == CHOICE_NEW_GAME ? 0.5f : 0.4977f;
        const float fy = choice == CHOICE_NEW_GAME ? 0.475f : 0.635f;
        frame.moveMouse(static_cast<int>(std::lround(fx * screenWidth - inputState.cursorX)),
                        static_cast<int>(std::lround(fy * screenHeight - inputState.cursorY)));
        wait = 2;
        return false;
    };
}

void chooseInMenu(Play& play, int32_t choice) {
    play.then(aimAtMenuEntry(choice));
    play.then([](Frame& frame) {
        frame.buttonDown(SDL_BUTTON_LEFT);
        return true;
    });
    play.then(frames(3)).then([](Frame& frame) {
        frame.buttonUp(SDL_BUTTON_LEFT);
        return true;
    });
}

PlayStep untilMenuShown() {
    return untilTrue([] { return GameState == STATE_MENU && menuWordsShown && fadeAlpha == 0; });
}

} // namespace

bool loadLevelOne(LevelFile& level, std::string& error) {
    return loadLevelFile(std::string(LUMENSPIRE_SOURCE_DIR) + "/data/levels/level01.txt", level,
                         error);
}

int playWholeGame(GameRun& game, const WholeGame& whole, const LevelFile& levelOne, bool& finished,
                  int maxFrames) {
    const auto& at = whole.at;
    auto moment = [&at](GameMoment m) -> PlayStep {
        return [&at, m](Frame& frame) {
            at(m, &frame, nullptr);
            return true;
        };
    };
    game.setLauncherScript([&whole](LauncherFrame& frame) {
        if (frame.number == 1) {
            frame.press(whole.sizeControl);
        } else if (frame.number == 3) { // the choice drawn
            whole.at(MOMENT_LAUNCHER, nullptr, &frame);
            frame.press(CONTROL_START);
        }
    });

    Play play;
    play.fromTheMenu();
    if (whole.everyFrame) {
        play.everyFrame(whole.everyFrame);
    }
    play.then(untilMenuShown()).then(moment(MOMENT_MENU));
    chooseInMenu(play, CHOICE_NEW_GAME);

    play.then(untilInPlay()).then(moment(MOMENT_LEVEL_ONE));
    clickProof(play, levelOne.solution);
    play.then(untilTrue([] { return towerFlow == FLOW_TOWER_READY; }))
        .then(moment(MOMENT_TOWER_READY));
    play.then(untilTrue(
        [] { return flowHold > 0 && !timeBonusSoundPending && !spiritBonusSoundPending; }));
    play.then(moment(MOMENT_BONUSES));
    play.then(untilTrue([] { return !towerReady || towerFlow == FLOW_FADE_IN; }))
        .then(untilInPlay())
        .then(moment(MOMENT_NEXT_TOWER));

    for (int lives = 2; lives >= 0; --lives) {
        play.then(untilInPlay()).then(moment(MOMENT_GIVING_UP));
        play.then(keyDown(SDL_SCANCODE_ESCAPE)).then(frames(3)).then(keyUp(SDL_SCANCODE_ESCAPE));
        play.then(untilTrue(
                      [] { return towerFlow == FLOW_LIFE_LOST || towerFlow == FLOW_GAME_OVER; }))
            .then(moment(MOMENT_TOWER_LOST));
        if (lives == 2 || lives == 0) {
            play.then(untilTrue([] { return flowHold > 0; }))
                .then(moment(lives > 0 ? MOMENT_LIFE_LOST : MOMENT_GAME_OVER));
        }
    }
    play.then(whenLeavingPlay([&at] { at(MOMENT_LEFT_GAME, nullptr, nullptr); }));

    play.then(untilMenuShown()).then(moment(MOMENT_MENU_AGAIN));
    chooseInMenu(play, CHOICE_NEW_GAME);
    play.then(untilInPlay()).then(moment(MOMENT_NEW_GAME));

    press(play, SDL_SCANCODE_H);
    play.then(untilTrue([] { return helpShown; })).then(moment(MOMENT_HELP));
    press(play, SDL_SCANCODE_H);
    play.then(untilTrue([] { return !helpShown; }));
    press(play, SDL_SCANCODE_P);
    play.then(untilTrue([] { return paused; })).then(moment(MOMENT_PAUSED));
    // ESC is let go only in the menu, so the frame that leaves is the one looked at.
    play.then(keyDown(SDL_SCANCODE_ESCAPE)).then(whenLeavingPlay([&at] {
        at(MOMENT_LEFT_FROM_PAUSE, nullptr, nullptr);
    }));
    play.then(keyUp(SDL_SCANCODE_ESCAPE));

    play.then(untilMenuShown()).then(moment(MOMENT_MENU_BEFORE_EXIT));
    chooseInMenu(play, CHOICE_EXIT);

    const int code = play.run(game, maxFrames);
    finished = play.finished();
    return code;
}
