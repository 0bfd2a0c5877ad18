#pragma once
// The gameplay screen: one call renders and presents one frame of play and advances the game. It
// owns the controls besides the cube clicks: quarter turns of the tower with the arrow keys, the
// size of the target picture (MINUS, EQUALS), pause (P), help (H) and giving up or leaving (ESC).

#include <cstdint>

#include "frame/frame_view.h"

extern bool towerReady; // the current tower has been set up; cleared to ask for a tower start

enum TurnState : int32_t { TURN_NONE = 0, TURN_LEFT = 1, TURN_RIGHT = 2 };
extern int32_t turnState;
extern float turnProgress; // radians the running quarter turn has gone

// The target picture in the top-left corner: the side shown (1..4), the side sliding in during a
// turn, and the two pictures' slide offsets in pixels.
struct PanelOffset {
    float x = 0.0f;
    float y = 0.0f;
};
extern int32_t targetSide;
extern int32_t incomingSide;
extern PanelOffset outgoingPanel;
extern PanelOffset incomingPanel;
extern float targetZoomX; // extra scale of the pictures; kept for the whole run
extern float targetZoomY;
extern float zoomRepeatTimer;

extern bool paused;
extern bool helpShown;
extern bool pauseKeyLatch; // the key was down in the previous frame
extern bool helpKeyLatch;
extern bool escapeKeyLatch; // also holds back the loss of a life while ESC is held

void gameplayFrame(const FrameView& view);

// The parts of a frame, in the order gameplayFrame runs them; the snapshot tool draws a scripted
// state through the same calls.
void startTower(const FrameView& view); // the frame-side reset, then setupTower
void setupTower(const FrameView& view); // model, counters, camera and device states of a new tower
// Clear, backdrop, HUD, target pictures, passes, overlays, present.
void drawGameplayScreen(const FrameView& view);
