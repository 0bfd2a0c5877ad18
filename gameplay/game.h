#pragma once
// One game: its way through its towers (counters, flags, the levels played, or the run of
// generated towers it plays), the tower in play with its drops and undo history, the wand's aim
// and the tower's turn. The shell holds the run's one and hands it to the screens; the puzzle's
// rules take the parts they work on.

#include "generator/tower_run.h"
#include "puzzle/drop_slots.h"
#include "puzzle/key_aim.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "puzzle/undo.h"

struct Game {
    GameProgress progress;
    TowerRun run; // the levels, or the generated towers the game plays and the place in play
    Tower tower;
    DropSlots drops = {};
    UndoHistory undo;
    AimState aim;
    KeyAim keyAim;           // the aim keys' place on the face in front, while they have the aim
    float towerAngle = 0.0f; // radians; at rest 0, 1.571, 3.142 or 4.713
};

// The new-game transition: the next tower is the first of a game.
inline void startNewGame(GameProgress& progress) {
    progress.inGame = 1;
    progress.firstTower = true;
}

// A new game of the run's kind, from the run's place on.
inline void startNewGame(Game& game, const TowerRun& run) {
    startNewGame(game.progress);
    game.run = run;
    game.run.towersCompleted = 0;
}

// The towers the game has completed: counted down from twenty in a game of the levels, up in a
// run of generated towers.
inline int32_t towersCompletedIn(const Game& game) {
    return generatedRun(game.run) ? game.run.towersCompleted
                                  : towersCompleted(game.progress.counters);
}
