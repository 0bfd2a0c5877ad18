#pragma once
// The gameplay screen: one call renders and presents one frame of play and advances the game.

extern bool towerReady; // the current tower has been set up

void gameplayFrame();
