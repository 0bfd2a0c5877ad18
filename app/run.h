#pragma once
// What the shell holds for one run: the three settings and the display profile they choose, the
// input of the frame, the screen state the loop dispatches on, the game and how the run ends.
// Each is held here once and passed to what needs it; the tools and tests that look into a
// running game read it through currentRun() (app/shell.h).

#include <optional>

#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "gameplay/game.h"
#include "settings/settings.h"

struct Run {
    Settings settings;
    DisplayProfile displayProfile;
    InputState inputState;
    int32_t GameState = STATE_MENU;
    // Set by what ends the run (the close box, a signal, EXIT, a lost device, a replay's end): the
    // loop ends with the pass it was set in, and the run with this status (errors/exit_status.h)
    // unless a fatal error was logged.
    std::optional<int> exitStatus;
    // The screen the last screen pass ran (STATE_MENU, STATE_PLAYING or STATE_RESULTS): the tower
    // on show is the menu's or the game's.
    int32_t screenShown = STATE_LAUNCHER;
    Game game;
    // The run of generated towers the command line asked for (none: the title screen), and the
    // seed of the day the run started on; a demo records both and a replay takes them from it.
    TowerRun start;
    uint64_t startDay = 0;
};
