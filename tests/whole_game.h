#pragma once
// A whole game played through the real program as a player plays it: the launcher's size and
// "start", NEW GAME in the menu, level 1 solved by its proof, TOWER READY with both bonuses, the
// next tower, three towers given up (LIFE LOST twice, then GAME OVER and the menu), a new game,
// the help and pause screens, ESC from the pause to the menu, and EXIT. The caller is told of
// every moment of it, on the frame it happens, to look at the game or the frame there: the frame
// of a moment is drawn even in a run that draws no other.

#include <cstdint>
#include <functional>

#include "tests/game_harness.h"
#include "tests/gameplay_script.h"
#include "tools/levels/level_file.h"

enum GameMoment {
    MOMENT_LAUNCHER,         // the launcher, the size chosen, before "start" (a LauncherFrame)
    MOMENT_MENU,             // the menu has faded in
    MOMENT_LEVEL_ONE,        // level 1 in play
    MOMENT_TOWER_READY,      // the tower is complete and TOWER READY begins
    MOMENT_BONUSES,          // both bonuses are counted in and shown
    MOMENT_NEXT_TOWER,       // the tower after it in play
    MOMENT_GIVING_UP,        // a tower in play, ESC about to be pressed (three times)
    MOMENT_TOWER_LOST,       // the tower's loss has begun its overlay (three times)
    MOMENT_LIFE_LOST,        // LIFE LOST is shown (the first time)
    MOMENT_GAME_OVER,        // GAME OVER is shown
    MOMENT_LEFT_GAME,        // the frame that left the game for the menu
    MOMENT_MENU_AGAIN,       // the menu after the game, faded in
    MOMENT_NEW_GAME,         // the new game's first tower in play
    MOMENT_HELP,             // the help screen is shown
    MOMENT_PAUSED,           // the pause screen is shown
    MOMENT_LEFT_FROM_PAUSE,  // the frame that left the pause screen for the menu
    MOMENT_MENU_BEFORE_EXIT, // the menu faded in once more, before EXIT is clicked
    GAME_MOMENTS
};

struct WholeGame {
    int32_t sizeControl = 0; // the launcher's radio of the screen size
    // Called on each moment; the launcher's frame is given for MOMENT_LAUNCHER, else null.
    std::function<void(GameMoment, Frame*, LauncherFrame*)> at;
    std::function<void(Frame&)> everyFrame; // optional: after every rendered frame of the game
};

// Loads data/levels/level01.txt for its proof; false with the reason.
bool loadLevelOne(LevelFile& level, std::string& error);

// Plays the game in the run; returns the program's exit code. finished is whether every step
// was reached before the program ended or maxFrames ran out.
int playWholeGame(GameRun& game, const WholeGame& whole, const LevelFile& levelOne, bool& finished,
                  int maxFrames = 20000);
