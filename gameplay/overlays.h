#pragma once
// The 2D layer over the gameplay scene (the cursor, the hint, pause and help, the undo flash and
// the overlays that open and close a tower), the clock of a tower and the end of a tower.

#include <cstdint>

#include "frame/frame_view.h"
#include "gameplay/game.h"

enum TowerFlow : int32_t {
    FLOW_NONE = 0,        // the tower is being played
    FLOW_FADE_IN = 1,     // the tower has just started; the black screen lifts
    FLOW_GAME_OVER = 2,   // the last life is lost: to black under GAME OVER, then the results
    FLOW_LIFE_LOST = 3,   // a life is lost: to black under LIFE LOST, then the next tower
    FLOW_TOWER_READY = 4, // complete: to black under TOWER READY and the bonuses, then the next
};

// The help screen's pages: the instructions, with a caption naming the key of the other, and
// every other control.
enum HelpPage : int32_t { HELP_PAGE_INSTRUCTIONS = 1, HELP_PAGE_CONTROLS = 2 };

// What the 2D layer over the scene holds between frames; a part of the gameplay screen's state.
struct OverlayBlock {
    int32_t towerFlow = FLOW_NONE;
    int32_t fadeAlpha = 0; // 0..255, the black layer over the scene
    int32_t flowHold = 0;  // fadeStep units of the hold after a closing fade
    bool timeBonusSoundPending = true;
    bool spiritBonusSoundPending = true;
    float clockAccum = 0.0f;      // seconds towards the next clock tick
    bool helpHintVisible = false; // the blinking hint's phase; kept between towers
    int32_t helpHintTicks = 0;
    int32_t undoFlashAlpha = 0; // 0..255, alpha of the white flash after an undo
};

struct GameplayScreen;

// What a closing sequence (GAME OVER, LIFE LOST, TOWER READY) does in one frame, from the overlays
// as they stand: the frame's draw shows it and the frame's update carries it out.
struct ClosingFrame {
    bool fading = false;      // still fading to black: the layer at its alpha, else opaque
    int32_t hold = 0;         // flowHold for the next frame
    bool timeBonus = false;   // the TIME BONUS and its digits show
    bool spiritBonus = false; // the SPIRIT BONUS and its digits show
    bool over = false;        // the hold is over: the screen hands over
};
ClosingFrame closingFrame(const OverlayBlock& overlays);

// A page of the help screen, whole from the corner at the sprite scale, inside a sprite batch.
void drawHelpPage(int32_t page, const DisplayProfile& displayProfile);

// Inside the second sprite batch of a frame, as the last update left the screen and the game.
void drawOverlays(const GameplayScreen& screen, const Game& game, const FrameView& view);
// The layer's own step of a frame, first in the frame's update: pause and help take the wand's
// charge, help puts the hint away, the flash and the fades move, the closing sequences ask for
// their sounds, and one that ends adds the tower's bonus and hands the screen over
// (GameplayScreen::handOver).
void updateOverlays(GameplayScreen& screen, Game& game);
// One frame of the tower's clock and of the hint's blinking; stands still while paused, in help
// and during any fade.
void clockStep(GameplayScreen& screen, const FrameView& view, GameProgress& progress);
// Complete with the tower still in play: the next tower, or the results after the last. Out of
// time or spirit: a life.
void endOfTowerChecks(GameplayScreen& screen, Game& game);
