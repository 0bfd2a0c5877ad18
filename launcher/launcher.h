#pragma once
// The launcher that comes before the game window: loads the settings, lets the player choose,
// saves them, and answers whether the game is to start.

// True when the player chose to start the game.
bool runLauncher();
