/*
 * Turns the player's input on the tower into puzzle steps and shows their results. Keys and
 * pointer share one cursor: aimByKeys moves it over the place chosen by keys, and aimAndClick
 * reads the cursor position for picking. Each cell outcome comes back through showCellOutcome,
 * which marks the cell for the renderer and starts the drop, burst and sound it calls for. Undo
 * takes a path of its own and marks the whole tower instead of single cells.
 */
#include "gameplay/click_effects.h"

#include "audio/audio.h"
#include "devices/window_devices.h"
#include "fx/particle_effects.h"
#include "gameplay/overlays.h"
#include "puzzle/drop_slots.h"
#include "puzzle/key_aim.h"
#include "puzzle/picking.h"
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

// The context must point to the game's DropSlots, as aimAndClick passes it; the cast cannot check
// this.
void showCellOutcome(const CellOutcome& outcome, void* context) {
    markTowerCellChanged(outcome.column, outcome.row);
    if (outcome.destroyed) {
        requestDrop(*static_cast<DropSlots*>(context), outcome.slot, outcome.column, outcome.row);
    }
    // Null for a slot without a burst, or when the systems are not created; the drop and the
    // sounds do not depend on it.
    ParticleSystem* system = burstOfSlot(outcome.slot);
    if (outcome.burst && system) {
        system->emit(outcome.destroyed ? PARTICLE_SHARD : PARTICLE_SPARK, outcome.burstX,
                     outcome.burstY);
    }
    if (outcome.destroyed) {
        // Played for a destroyed cell in any slot, while a colour change sounds only for the
        // centre, so the neighbours that change with it add no sounds of their own.
        playSound(SOUND_CUBE_VANISH);
    } else if (outcome.slot == DROP_CENTRE) {
        playSound(SOUND_CUBE_CHANGE);
    }
}

void aimByKeys(const FrameView& view, Game& game, bool aiming) {
    InputState& state = view.inputState;
    KeyAimInput input;
    constexpr uint8_t aimKeys[AIM_MOVES] = {KEY_W, KEY_A, KEY_S, KEY_D}; // by AimMove
    for (int move = 0; move < AIM_MOVES; ++move) {
        // One bit per move, so keys held together all count: W and D give 1 + 8 = 9.
        input.down |= keyDown(state, aimKeys[move]) ? static_cast<uint8_t>(1u << move) : 0;
    }
    input.pointerMoved = state.mouse.dx != 0 || state.mouse.dy != 0;
    input.aiming = aiming;
    input.frameSeconds = view.frameFactor;
    input.cursorFracX = state.cursorFracX;
    input.cursorFracY = state.cursorFracY;
    input.side = towerBuild().frontSide;
    // The cursor is placed only when the step asks for it; otherwise it stays where the pointer
    // left it.
    if (stepKeyAim(game.keyAim, game.tower.grid, input)) {
        float fracX = 0.0f, fracY = 0.0f;
        cursorOverPlace(game.keyAim.place, fracX, fracY);
        placeCursor(state, fracX, fracY, view.displayProfile);
    }
}

void aimAndClick(const FrameView& view, Game& game) {
    AimInput input;
    input.cursorFracX = view.inputState.cursorFracX;
    input.cursorFracY = view.inputState.cursorFracY;
    // Mouse button and space make one button: pressing the second while the first is held changes
    // nothing in the input.
    input.buttonDown = view.inputState.mouse.buttons[0] != 0 || keyDown(view.inputState, KEY_SPACE);
    input.frameSeconds = view.frameFactor;
    input.side = towerBuild().frontSide;
    // Each changed cell is marked as shown.
    pickAndClick(game.aim, game.tower.grid, game.undo, game.progress.counters, input,
                 showCellOutcome, &game.drops);
}

void undoWithFlash(OverlayBlock& overlays, const FrameView& view, Game& game) {
    const bool held =
        view.inputState.mouse.buttons[1] != 0 || keyDown(view.inputState, KEY_BACKSPACE);
    // Receives the held state on every frame, released ones included, and decides itself when a
    // step is due. Sound, flash and redraw follow only when it returns true.
    if (undoStep(game.undo, game.tower, game.progress.counters, held)) {
        playSound(SOUND_UNDO);
        overlays.undoFlashAlpha = 255;
        markTowerChanged();
    }
}
