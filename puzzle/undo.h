#pragma once
// Taking clicks back: the colours of the whole tower before each of the last three clicks,
// restored one click at a time when the right button is released.

#include <cstdint>

#include "puzzle/tower.h"

constexpr int UNDO_DEPTH = 3;

struct UndoHistory {
    CrystalColor snapshots[UNDO_DEPTH][TOWER_CELLS] = {}; // 0 newest; entry row x 28 + column
    int32_t undoCount = 0;                                // snapshots that can still be restored
    bool undoArmed = false; // the right button went down while something could be undone
};

// The undo history of the run's tower: the click rule stores into it, undoStep restores from it,
// the gameplay screen resets it at a tower start and the tests look into it.
extern UndoHistory undoHistory;

// Stores the colours of every cell of grid as the newest snapshot; the oldest of three is lost.
void pushUndoSnapshot(const TowerGrid& grid);
// One frame of the right button: arms on press, restores the newest snapshot into grid on
// release, gives back the click's spirit and charges its time (gameCounters). True when it
// restored; the caller shows and plays the undo.
bool undoStep(TowerGrid& grid, bool rightButtonDown);
// Nothing to undo and nothing armed, as at a tower start; the snapshot contents stay.
void resetUndoHistory();
