#pragma once
// The program's shell: start-up in its fixed order, the frame loop over the screen states, and
// shut-down in reverse.

#include "app/demo.h"
#include "app/run.h"
#include "frame/frame_view.h"
#include "frame/game_state.h"
#include "launcher/launcher.h"

// The whole run: start-up, the loop, shut-down. With a start of generated towers (an endless run,
// the tower of the day, a tower's code) the game begins with that run instead of the title
// screen; an endless run's seed and the day's are filled in here. Returns the exit status
// (errors/exit_status.h): a fatal error, a demo or recording path refused, or how a replay asked
// to end went.
int runGame(const DemoRequest& demo = {}, const TowerRun& start = {});

// One-pass transition into play for a new game (of the levels or of the given run of generated
// towers) or the next tower: the state to go on with.
int32_t enterGameplay(int32_t state, Game& game, const TowerRun& run = {});

// One pass of the screen the state names (the menu, play or the results) over the game, as the
// loop runs it: the screen's set-up when due, its draw step inside the frame bracket when frames
// are drawn, then its update step. Returns the state to go on with; a state without a screen is
// returned as it is. The tools and benchmarks that run a screen's frames themselves run them
// through this.
int32_t runScreenFrame(int32_t state, const FrameView& view, Game& game);

// The frame bracket around a screen's draw step: the whole target cleared to black and the scene
// begun; then the scene ended, presented and the texture unbound.
void beginFrame();
void endFrame();

// Whether the loop draws the frames it runs, on from the start. A run nobody looks at (--no-draw,
// the tests' undrawn frames) only updates them: every frame is decided as when drawn, and one
// drawn after undrawn ones shows what it would have shown, since every drawn frame clears its
// whole picture. It may be switched between passes and holds across runs.
void setFramesDrawn(bool drawn);
bool framesDrawn();

// The run as it stands: its settings, display profile, input and GameState, for the tools and tests
// that look into a running game.
const Run& currentRun();
// What the loop gives the screen of this pass: the run's input, the frame time as it stands, the
// display profile and the filtering. A test that runs parts of a screen inside a running game
// takes it too.
FrameView frameView();
#ifdef LUMENSPIRE_TEST_SEAMS
// The state the loop dispatches on next, for the tests and scripted games that move a run on
// without a screen's own hand-over (a new game, the next tower, the end, or a state no screen
// hands over).
void setScreenState(int32_t state);
#endif
// Ends the run with this status once the pass under way is over, as the close box does with 0: for
// a replay that reached its end and for the tools and benchmarks that stop a run themselves. The
// first status given stands.
void endRun(int status);

// The one seam through which the test harness, the snapshot tool and the start-up benchmark
// script a run: called after every pass of the launcher's loop that showed its picture, and
// after every pass of the game's loop that rendered a frame. The installed program has none.
struct FrameHooks {
    LauncherHook launcherShown = nullptr;
    void (*frameRendered)(void* context) = nullptr;
    void* context = nullptr;
};

#ifdef LUMENSPIRE_TEST_SEAMS
void setFrameHooks(const FrameHooks& hooks);
// Puts a scripted game in place of the run's, for the tests that set a moment of play up.
void setRunningGame(const Game& game);
#endif
