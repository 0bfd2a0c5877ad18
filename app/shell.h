#pragma once
// The program's shell: start-up in its fixed order, the frame loop over the screen states, and
// shut-down in reverse.

#include "app/demo.h"
#include "frame/game_state.h"

// The whole run: start-up, the loop, shut-down. Returns the exit status (errors/exit_status.h):
// a fatal error, a demo or recording path refused, or how a replay asked to end went.
int runGame(const DemoRequest& demo = {});

// One-pass transition into play for a new game or the next tower.
void enterGameplay();

// Moves the cursor by the mouse counts just polled and clamps it to the screen.
void moveCursor();

// Called after every pass that rendered a frame; the test harness scripts input and reads frames
// through it. Null in the game.
using FrameHook = void (*)(void* context);
void setFrameHook(FrameHook hook, void* context);
