#pragma once
// What the player sees and hears of a click and an undo: the rules of the puzzle say what changed,
// this turns it into bursts, sounds, column drops and the white flash.

#include "frame/frame_view.h"
#include "gameplay/game.h"
#include "gameplay/overlays.h"
#include "puzzle/picking.h"

// One changed cell of a click: a destroyed cube starts its column's drop and is heard vanishing;
// the clicked cube is heard changing colour when it survives; every cell but the one across the
// seam bursts, in shards when destroyed, in sparks otherwise. The context is the tower's drop
// slots (DropSlots).
void showCellOutcome(const CellOutcome& outcome, void* context);

// One frame of the aim keys (W, A, S, D, and the pad's d-pad, which reads as them): while the
// wand aims, a step puts the cursor over the cube aimed at, on the face the last build put in
// front; the pointer's motion takes the aim back.
void aimByKeys(const FrameView& view, Game& game, bool aiming);

// One frame of aiming and clicking on the game's tower from the frame's input and time and the
// face the last build put in front. Space clicks as the left button does.
void aimAndClick(const FrameView& view, Game& game);

// One frame of the right button, or of Backspace: a restored click is heard and flashes the
// overlays' white layer.
void undoWithFlash(OverlayBlock& overlays, const FrameView& view, Game& game);
