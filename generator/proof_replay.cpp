/*
 * Plays clicks on a ReplayTower and judges whether a sequence of them proves the tower.
 * startProofCheck loads the grid and tests it before any click; replayClick then plays one click
 * and runs its drops to rest, so the next click finds no slot active; noteProofClick folds each
 * result into the ProofCheck, and proofHolds gives the verdict. All state is in the caller's
 * structs, so a proof can be spread over many calls.
 */
#include "generator/proof_replay.h"

#include "puzzle/click_rule.h"

void loadReplayTower(ReplayTower& tower, const ColourGrid& start, const ColourGrid& target) {
    for (int32_t column = 0; column < TOWER_COLUMNS; ++column) {
        for (int32_t row = 0; row < TOWER_ROWS; ++row) {
            TowerCell& cell = tower.grid[column][row];
            const bool cube =
                start[column][row] >= COLOUR_BLACK && start[column][row] <= COLOUR_RED;
            cell.colour = cube ? start[column][row] : 0;
            cell.target = cube ? target[column][row] : 0;
        }
    }
    for (DropSlot& slot : tower.slots) {
        slot = DropSlot{};
    }
}

void readReplayColours(const ReplayTower& tower, ColourGrid& colours) {
    for (int32_t column = 0; column < TOWER_COLUMNS; ++column) {
        for (int32_t row = 0; row < TOWER_ROWS; ++row) {
            colours[column][row] = tower.grid[column][row].colour;
        }
    }
}

// Restores colours only, not targets or drop slots, so it takes clicks back cleanly only once
// their drops are at rest.
void writeReplayColours(ReplayTower& tower, const ColourGrid& colours) {
    for (int32_t column = 0; column < TOWER_COLUMNS; ++column) {
        for (int32_t row = 0; row < TOWER_ROWS; ++row) {
            tower.grid[column][row].colour = colours[column][row];
        }
    }
}

namespace {

bool anyRunning(const DropSlot (&slots)[DROP_SLOT_COUNT]) {
    for (const DropSlot& slot : slots) {
        if (slot.active) {
            return true;
        }
    }
    return false;
}

} // namespace

ClickReplay replayClick(ReplayTower& tower, const GeneratedClick& click) {
    ClickReplay replay;
    // The bounds come first because the colour test indexes the grid with them. A refused click
    // leaves the tower as it was.
    if (click.column < 0 || click.column >= TOWER_COLUMNS || click.row < 0 ||
        click.row >= TOWER_ROWS || tower.grid[click.column][click.row].colour < COLOUR_BLACK ||
        anyRunning(tower.slots)) {
        return replay;
    }
    replay.played = true;
    lowerClickedCubes(
        click.column, click.row,
        [&](int32_t column, int32_t row) -> CrystalColor& {
            return tower.grid[column][row].colour;
        },
        [&](const ClickReach& reach, int32_t colour) {
            // A cube lowered to 0 leaves a gap, which a drop must close.
            if (colour == 0) {
                requestDrop(tower.slots, reach.slot, reach.column, reach.row);
            }
        });
    replay.completeAtClick = towerIsComplete(tower.grid);
    while (anyRunning(tower.slots)) {
        advanceDrops(tower.grid, tower.slots, CUBE_PITCH);
        ++replay.dropFrames;
        replay.completeWhileFalling = replay.completeWhileFalling || towerIsComplete(tower.grid);
    }
    return replay;
}

ProofCheck startProofCheck(ReplayTower& tower, const ColourGrid& start, const ColourGrid& target) {
    loadReplayTower(tower, start, target);
    ProofCheck check;
    check.completeAtStart = towerIsComplete(tower.grid);
    return check;
}

void noteProofClick(ProofCheck& check, const ClickReplay& replay, int32_t index, int32_t length) {
    if (!replay.played) {
        // Only the first miss is kept; a missed click adds nothing to the other counts.
        if (check.missedClick < 0) {
            check.missedClick = index;
        }
        return;
    }
    ++check.clicksPlayed;
    check.dropFrames += replay.dropFrames;
    if ((replay.completeAtClick || replay.completeWhileFalling) && check.firstComplete < 0) {
        check.firstComplete = index;
    }
    if (index == length - 1) {
        check.completeAtLastClick = replay.completeAtClick;
    }
}

bool proofHolds(const ProofCheck& check, int32_t length) {
    // With 6 clicks firstComplete must be 5: a tower complete after click index 3 fails, even if
    // it is complete again at the end.
    return length > 0 && !check.completeAtStart && check.missedClick < 0 &&
           check.clicksPlayed == length && check.firstComplete == length - 1;
}
