#include "gameplay/click_effects.h"

#include "audio/audio.h"
#include "fx/particle_effects.h"
#include "gameplay/overlays.h"
#include "puzzle/drop_slots.h"
#include "puzzle/undo.h"
#include "render/tower_renderer.h"

namespace {

ParticleSystem* burstOfSlot(int32_t slot) {
    switch (slot) {
    case DROP_CENTRE:
        return particleEffects().burstCentre;
    case DROP_ABOVE:
        return particleEffects().burstAbove;
    case DROP_BELOW:
        return particleEffects().burstBelow;
    case DROP_LEFT:
        return particleEffects().burstLeft;
    case DROP_RIGHT:
        return particleEffects().burstRight;
    default:
        return nullptr;
    }
}

} // namespace

void showCellOutcome(const CellOutcome& outcome, void* context) {
    markTowerCellChanged(outcome.column, outcome.row);
    if (outcome.destroyed) {
        requestDrop(*static_cast<DropSlots*>(context), outcome.slot, outcome.column, outcome.row);
    }
    ParticleSystem* system = burstOfSlot(outcome.slot);
    if (outcome.burst && system) {
        system->emit(outcome.destroyed ? PARTICLE_SHARD : PARTICLE_SPARK, outcome.burstX,
                     outcome.burstY);
    }
    if (outcome.destroyed) {
        playSound(SOUND_CUBE_VANISH);
    } else if (outcome.slot == DROP_CENTRE) {
        playSound(SOUND_CUBE_CHANGE);
    }
}

void aimAndClick(const FrameView& view, Game& game) {
    AimInput input;
    input.cursorFracX = view.inputState.cursorFracX;
    input.cursorFracY = view.inputState.cursorFracY;
    input.buttonDown = view.inputState.mouse.buttons[0] != 0;
    input.frameSeconds = view.frameFactor;
    input.side = towerBuild().frontSide;
    // Each changed cell is marked as shown.
    pickAndClick(game.aim, game.tower.grid, game.undo, game.progress.counters, input,
                 showCellOutcome, &game.drops);
}

void undoWithFlash(OverlayBlock& overlays, const FrameView& view, Game& game) {
    if (undoStep(game.undo, game.tower, game.progress.counters,
                 view.inputState.mouse.buttons[1] != 0)) {
        playSound(SOUND_UNDO);
        overlays.undoFlashAlpha = 255;
        markTowerChanged();
    }
}
