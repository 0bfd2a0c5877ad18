#pragma once
// The best score of the player's table on the title screen: small, in the lower right corner, out
// of the way of the three words, and only once the table holds a game.

#include <cstdint>

#include "frame/frame_view.h"

// Inside the title screen's sprite pass, under its words and fades; a score of 0 draws nothing.
void drawTitleBestScore(int32_t score, const FrameView& view);
