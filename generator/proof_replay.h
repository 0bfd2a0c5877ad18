#pragma once
// A tower of the generator's own on which clicks are played through the game's click rule and
// column drop, the same code the gameplay screen and the level tool run, away from the run's tower,
// its counters, its undo history and its random numbers.

#include <cstdint>

#include "puzzle/drop_slots.h"
#include "puzzle/tower.h"

struct GeneratedClick {
    int32_t column = 0;
    int32_t row = 0; // counted at the moment of the click, 0 = top
};

struct ReplayTower {
    TowerGrid grid;
    DropSlot slots[DROP_SLOT_COUNT];
};

// Sets every cell's colour from start and its target from target (0 where start has no cube) and
// stops any drop. The cubes' vertices are never drawn here and are left as they are.
void loadReplayTower(ReplayTower& tower, const ColourGrid& start, const ColourGrid& target);

// The colours of the tower's cells.
void readReplayColours(const ReplayTower& tower, ColourGrid& colours);
void writeReplayColours(ReplayTower& tower, const ColourGrid& colours);

struct ClickReplay {
    bool played = false;               // the cell held a cube
    bool completeAtClick = false;      // every cell showed its target right after the click
    bool completeWhileFalling = false; // ... or after one of the drops that followed
    int32_t dropFrames = 0; // drops of one row, one after another, that the click started
};

// The click on (column, row) and every drop it starts, run to rest. The game tests for a complete
// tower after the click's frame and after every frame of its drops; here each frame lets every
// running drop cover its whole row, which lands the same cubes in the same cells in the same order
// as any frame time does, in no more than exact steps.
ClickReplay replayClick(ReplayTower& tower, const GeneratedClick& click);

// What a proof played from the start showed; built click by click so that it can be played in
// slices.
struct ProofCheck {
    bool completeAtStart = false;
    int32_t clicksPlayed = 0;
    int32_t missedClick = -1;   // index of a click that found no cube; the proof fails there
    int32_t firstComplete = -1; // index of the first click after which the tower was complete
    bool completeAtLastClick = false;
    int32_t dropFrames = 0;
};

// Loads the tower for a proof and starts its check.
ProofCheck startProofCheck(ReplayTower& tower, const ColourGrid& start, const ColourGrid& target);
// Adds the replay of click index of a proof of length clicks.
void noteProofClick(ProofCheck& check, const ClickReplay& replay, int32_t index, int32_t length);

// The proof reached its target with its last click and not before: as the game plays it, the
// tower shows TOWER READY at the end of the proof and at no earlier moment.
bool proofHolds(const ProofCheck& check, int32_t length);
