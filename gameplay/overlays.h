#pragma once
// The 2D layer over the gameplay scene (the cursor, the hint, pause and help, the undo flash and
// the overlays that open and close a tower), the clock of a tower and the end of a tower.

#include <cstdint>

#include "frame/frame_view.h"

enum TowerFlow : int32_t {
    FLOW_NONE = 0,        // the tower is being played
    FLOW_FADE_IN = 1,     // the tower has just started; the black screen lifts
    FLOW_GAME_OVER = 2,   // the last life is lost: to black under GAME OVER, then the menu
    FLOW_LIFE_LOST = 3,   // a life is lost: to black under LIFE LOST, then the next tower
    FLOW_TOWER_READY = 4, // complete: to black under TOWER READY and the bonuses, then the next
};

extern int32_t towerFlow;
extern int32_t flowHold; // fadeStep units of the hold after a closing fade
extern bool timeBonusSoundPending;
extern bool spiritBonusSoundPending;
extern float clockAccum;     // seconds towards the next clock tick
extern bool helpHintVisible; // the blinking hint's phase; kept between towers
extern int32_t helpHintTicks;
extern int32_t undoFlashAlpha; // 0..255, alpha of the white flash after an undo

// Inside the second sprite batch of a frame.
void drawOverlays(const FrameView& view);
// One frame of the tower's clock and of the hint's blinking; stands still while paused, in help
// and during any fade.
void clockStep(const FrameView& view);
// Complete with the tower still in play: the next tower, or the menu after the last. Out of time
// or spirit: a life.
void endOfTowerChecks();
