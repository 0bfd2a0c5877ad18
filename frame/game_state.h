#pragma once
// The screen-state code that the loop dispatches on (the shell holds it, Run::GameState); the
// screens hand over by returning the state to go on with.

#include <cstdint>

enum GameStateValue : int32_t {
    STATE_LAUNCHER = 0,
    STATE_QUIT = 1111,
    STATE_MENU = 10000,
    STATE_NEW_GAME = 20000,
    STATE_NEXT_TOWER = 20002,
    STATE_NEW_ENDLESS = 20003, // an endless run of generated towers is requested
    STATE_NEW_DAILY = 20004,   // the run of the tower of the day is requested
    STATE_NEW_RUN = 20005,     // the run the command line asked for is requested
    STATE_PLAYING = 30000,
    STATE_RESULTS = 40000, // a game has ended: its score and the best scores
};
