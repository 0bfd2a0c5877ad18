#pragma once
// The C key: colour marks on and off at any moment of the game, remembered for the next start.

#include "app/run.h"

// Acts once per press of C in the input just taken: flips the run's colourMarks and saves it at
// once, except in a replay, which shows the change but leaves the player's file alone.
void colourMarksKey(Run& run);
