#pragma once
// The level table, the game counters and the choice of the next tower's level.

#include <cstdint>

extern int32_t inGame;   // 1 while a game runs, 0 when the menu tower is built
extern bool firstTower;  // the next tower is the first one of a new game
