/*
 * Storage for the game state shared across the program, initially all zero.
 */
#include "puzzle/levels.h"

GameCounters gameCounters;
int32_t inGame = 0;
bool firstTower = false;
bool helpHintActive = false;
bool levelPlayed[LEVEL_COUNT] = {};
