#pragma once
// The gameplay screen: each frame shows the state the previous one left and then advances the game.
// It owns the controls besides the cube clicks: quarter turns of the tower with the arrow keys (and
// the wheel), the size of the target picture (MINUS, EQUALS), pause (P), help (H, its pages by
// Tab) and giving up or leaving (ESC).

#include <cstdint>

#include "frame/frame_view.h"
#include "frame/game_state.h"
#include "gameplay/game.h"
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
    int32_t wheelTurns = 0; // quarter turns the wheel asked for still to come; LEFT above 0
    bool paused = false;
    bool helpShown = false;
    int32_t helpPage = HELP_PAGE_INSTRUCTIONS; // the page the help screen shows; Tab turns it
    bool pauseKeyLatch = false;                // the key was down in the previous frame
    bool helpKeyLatch = false;
    bool helpPageKeyLatch = false;
    bool escapeKeyLatch = false; // also holds back the loss of a life while ESC is held
    OverlayBlock overlays;
    int32_t handOver = STATE_PLAYING; // the screen state this frame hands over to
    bool noTowerLeft = false;         // a run's tower start found no place left to make a tower for
};

// One frame of play in the shell's three steps. First the tower start when one is due: the first
// frame of every tower sets the tower up before it is drawn.
void prepareGameplay(const FrameView& view, Game& game);
// The frame as the last update left it: backdrop, HUD, target pictures, the 3D passes and the
// layer over them, inside the shell's frame bracket. It changes nothing.
void drawGameplay(const GameplayScreen& shown, const Game& game, const FrameView& view);
// Every rule of the frame from its input, in the game's order: the overlays' own step, the
// landings, the drops or the turns, aiming, clicks and undo, the particles and tower buffer the
// next frame draws, the clock, the zoom, P, H and ESC, and the end of the tower. Returns the
// screen state to go on with (STATE_PLAYING, STATE_NEXT_TOWER, STATE_RESULTS once a game ends,
// or STATE_MENU for one left before its first tower).
int32_t updateGameplay(const FrameView& view, Game& game);

// The tower start's two halves; the snapshot tool sets a scripted tower up through them.
void startTower(const FrameView& view, Game& game); // the frame-side reset, then setupTower
// The game's next tower with its counters, the model's reset, the camera and the device states.
void setupTower(const FrameView& view, Game& game);
// The counters as the HUD shows them: a run of generated towers shows the towers it completed
// where a game of the levels shows the towers left.
GameCounters hudCounters(const Game& game);
// The scale the target pictures are drawn at: the sprites' with the player's zoom, a little taller.
Vector2 targetPictureScale(const DisplayProfile& displayProfile, const GameplayScreen& shown);

// The screen as it stands, for the shell, the demo digest, the tools and the tests.
const GameplayScreen& gameplayScreen();
// The next gameplay frame starts a tower: a new game's first or the next one.
void requestTowerStart();
// The player switched away from the game: a tower under way (not in its opening fade or closing
// sequence) pauses as P pauses it, and P goes on; at any other moment nothing changes.
void pauseFromOutside();
#ifdef LUMENSPIRE_TEST_SEAMS
// Puts a scripted state in place of the screen's, for the snapshot tool and the tests that set a
// moment of play up.
void setGameplayScene(const GameplayScreen& scene);
#endif
