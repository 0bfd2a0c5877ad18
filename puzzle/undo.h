#pragma once
// Taking clicks back: the colours of the whole tower before each of the last three clicks,
// restored one click at a time when the right button is released.

#include <cstdint>

#include "puzzle/levels.h"
#include "puzzle/tower.h"

constexpr int UNDO_DEPTH = 3;

struct UndoHistory {
    CrystalColor snapshots[UNDO_DEPTH][TOWER_CELLS] = {}; // 0 newest; entry row x 28 + column
    int32_t undoCount = 0;                                // snapshots that can still be restored
    bool undoArmed = false; // the right button went down while something could be undone
};

// Stores the colours of every cell of grid as the newest snapshot; the oldest of three is lost.
void pushUndoSnapshot(UndoHistory& undo, const TowerGrid& grid);
// One frame of the right button: arms on press, restores the newest snapshot into the tower on
// release (a cube that comes back stands at its rest position), gives back the click's spirit and
// charges its time. True when it restored; the caller shows and plays the undo.
bool undoStep(UndoHistory& undo, Tower& tower, GameCounters& counters, bool rightButtonDown);
// Nothing to undo and nothing armed, as at a tower start; the snapshot contents stay.
void resetUndoHistory(UndoHistory& undo);
