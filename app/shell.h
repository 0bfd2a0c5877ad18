#pragma once
// The program's shell: start-up in its fixed order, the frame loop over the screen states, and
// shut-down in reverse.

#include <cstdint>

#include "fx/particle_system.h"

enum GameStateValue : int32_t {
    STATE_LAUNCHER = 0,
    STATE_QUIT = 1111,
    STATE_MENU = 10000,
    STATE_NEW_GAME = 20000,
    STATE_NEXT_TOWER = 20002,
    STATE_PLAYING = 30000,
};

extern int32_t GameState;

// The seven particle systems, created at start-up in this order and released in the same order.
extern ParticleSystem* burstLeft;
extern ParticleSystem* burstRight;
extern ParticleSystem* burstCentre;
extern ParticleSystem* burstAbove;
extern ParticleSystem* burstBelow;
extern ParticleSystem* menuMotes;
extern ParticleSystem* towerSparkles;

// The whole run: start-up, the loop, shut-down. Returns the exit code (0 on every path).
int runGame();

// One-pass transition into play for a new game or the next tower.
void enterGameplay();

// Moves the cursor by the mouse counts just polled and clamps it to the screen.
void moveCursor();

// Called after every pass that rendered a frame; the test harness scripts input and reads frames
// through it. Null in the game.
using FrameHook = void (*)(void* context);
void setFrameHook(FrameHook hook, void* context);
