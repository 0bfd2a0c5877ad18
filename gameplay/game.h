#pragma once
// One game: its way through its towers (counters, flags, the levels played), the tower in play
// with its drops and undo history, the wand's aim and the tower's turn. The shell holds the run's
// one and hands it to the screens; the puzzle's rules take the parts they work on.

#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "puzzle/undo.h"

struct Game {
    GameProgress progress;
    Tower tower;
    DropSlots drops = {};
    UndoHistory undo;
    AimState aim;
    float towerAngle = 0.0f; // radians; at rest 0, 1.571, 3.142 or 4.713
};

// The new-game transition: the next tower is the first of a game.
inline void startNewGame(GameProgress& progress) {
    progress.inGame = 1;
    progress.firstTower = true;
}
