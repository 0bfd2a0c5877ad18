#include "gameplay/gameplay.h"

bool towerReady = false;

// The screen itself is built with the gameplay room; until then a frame draws nothing.
void gameplayFrame() {
    towerReady = true;
}
