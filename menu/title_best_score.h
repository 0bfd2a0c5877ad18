#pragma once
// The best score of the player's table on the title screen: small, in the lower right corner, out
// of the way of the three words, and only once the table holds a game.

#include <cstdint>

struct TitleBestScore {
    int32_t score = 0; // 0 while the table is empty
};

const TitleBestScore& titleBestScore();
// Reads the player's table; the title screen does so as it is set up, after every game.
void loadTitleBestScore();
// Inside the title screen's sprite pass, under its words and fades.
void drawTitleBestScore();
