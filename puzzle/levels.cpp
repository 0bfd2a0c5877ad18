#include "puzzle/levels.h"

int32_t inGame = 0;
bool firstTower = false;
