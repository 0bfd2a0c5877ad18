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

// One frame of aiming and clicking on the game's tower from the frame's input and time and the
// face the last build put in front.
void aimAndClick(const FrameView& view, Game& game);

// One frame of the right button: a restored click is heard and flashes the overlays' white layer.
void undoWithFlash(OverlayBlock& overlays, const FrameView& view, Game& game);
