#pragma once
// The C key: colour marks on and off at any moment of the game, remembered for the next start.

#include "app/run.h"

// Acts once per press of C in the input just taken: flips the run's colourMarks. True when it did,
// for the shell to keep the choice.
bool colourMarksKey(Run& run);
