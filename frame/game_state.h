#pragma once
// The screen-state code that the loop dispatches on; the screens write it to hand over.

#include <cstdint>

enum GameStateValue : int32_t {
    STATE_LAUNCHER = 0,
    STATE_QUIT = 1111,
    STATE_MENU = 10000,
    STATE_NEW_GAME = 20000,
    STATE_NEXT_TOWER = 20002,
    STATE_PLAYING = 30000,
};

extern int32_t GameState;
