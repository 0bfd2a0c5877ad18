#pragma once
// The gameplay screen: one call renders and presents one frame of play and advances the game. It
// owns the controls besides the cube clicks: quarter turns of the tower with the arrow keys, the
// size of the target picture (MINUS, EQUALS), pause (P), help (H) and giving up or leaving (ESC).

#include <cstdint>

#include "frame/frame_view.h"
#include "frame/game_state.h"
#include "gameplay/overlays.h"

enum TurnState : int32_t { TURN_NONE = 0, TURN_LEFT = 1, TURN_RIGHT = 2 };

// The target picture's slide offset in pixels.
struct PanelOffset {
    float x = 0.0f;
    float y = 0.0f;
};

// Everything the gameplay screen holds between frames. gameplay.cpp owns the one of the run;
// others read it through gameplayScreen().
struct GameplayScreen {
    bool towerReady = false; // the current tower has been set up; cleared to ask for a tower start
    int32_t turnState = TURN_NONE;
    float turnProgress = 0.0f; // radians the running quarter turn has gone
    // The target picture in the top-left corner: the side shown (1..4), the side sliding in
    // during a turn, and the two pictures' slide offsets.
    int32_t targetSide = 1;
    int32_t incomingSide = 1;
    PanelOffset outgoingPanel;
    PanelOffset incomingPanel;
    float targetZoomX = 0.4f; // extra scale of the pictures; kept for the whole run
    float targetZoomY = 0.4f;
    float zoomRepeatTimer = 0.0f;
    bool paused = false;
    bool helpShown = false;
    bool pauseKeyLatch = false; // the key was down in the previous frame
    bool helpKeyLatch = false;
    bool escapeKeyLatch = false; // also holds back the loss of a life while ESC is held
    OverlayBlock overlays;
    int32_t handOver = STATE_PLAYING; // the screen state this frame hands over to
};

// One frame of play; returns the screen state to go on with (STATE_PLAYING, STATE_NEXT_TOWER,
// STATE_RESULTS once a game ends, or STATE_MENU for one left before its first tower).
int32_t gameplayFrame(const FrameView& view);

// The parts of a frame, in the order gameplayFrame runs them; the snapshot tool draws a scripted
// state through the same calls.
void startTower(const FrameView& view); // the frame-side reset, then setupTower
void setupTower(const FrameView& view); // model, counters, camera and device states of a new tower
// Clear, backdrop, HUD, target pictures, passes, overlays, present.
void drawGameplayScreen(const FrameView& view);
// The scale the target pictures are drawn at: the sprites' with the player's zoom, a little taller.
Vector2 targetPictureScale(const DisplayProfile& displayProfile, const GameplayScreen& shown);

// The screen as it stands, for the shell, the demo digest, the tools and the tests.
const GameplayScreen& gameplayScreen();
// The next gameplay frame starts a tower: a new game's first or the next one.
void requestTowerStart();
// The player switched away from the game: a tower under way (not in its opening fade or closing
// sequence) pauses as P pauses it, and P goes on; at any other moment nothing changes.
void pauseFromOutside();
// Puts a scripted state in place of the screen's, for the snapshot tool and the tests that set a
// moment of play up.
void setGameplayScene(const GameplayScreen& scene);
