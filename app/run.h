#pragma once
// What the shell holds for one run: the three settings and the display profile they choose, the
// input of the frame, the screen state the loop dispatches on and the game. Each is held here once
// and passed to what needs it; the tools and tests that look into a running game read it through
// currentRun() (app/shell.h).

#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "gameplay/game.h"
#include "settings/settings.h"

struct Run {
    Settings settings;
    DisplayProfile displayProfile;
    InputState inputState;
    int32_t GameState = STATE_MENU;
    // The screen the last screen pass ran (STATE_MENU, STATE_PLAYING or STATE_RESULTS): the tower
    // on show is the menu's or the game's.
    int32_t screenShown = STATE_LAUNCHER;
    Game game;
};
