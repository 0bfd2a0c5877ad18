#pragma once
// Taking clicks back: the colours of the whole tower before each of the last three clicks,
// restored one click at a time when the right button is released.

#include <cstdint>

#include "puzzle/tower.h"

constexpr int UNDO_DEPTH = 3;
constexpr int TOWER_CELLS = TOWER_COLUMNS * TOWER_ROWS;

struct UndoHistory {
    CrystalColor snapshots[UNDO_DEPTH][TOWER_CELLS] = {}; // 0 newest; entry row x 28 + column
    int32_t undoCount = 0;                                // snapshots that can still be restored
    bool undoArmed = false; // the right button went down while something could be undone
};

extern UndoHistory undoHistory;

// Stores the colours of every cell as the newest snapshot; the oldest of three is lost.
void pushUndoSnapshot();
// One frame of the right button: arms on press, restores the newest snapshot on release.
void undoStep();
// Nothing to undo and nothing armed, as at a tower start; the snapshot contents stay.
void resetUndoHistory();
