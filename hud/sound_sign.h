#pragma once
// The small sign in the top right-hand corner that says, for about two seconds, that M has just
// switched the sound off or on. It lies over whichever screen is showing: each screen draws it
// last.

#include "settings/settings.h"

// Starts the sign afresh, saying the sound is now off (muted) or on.
void showSoundSign(bool muted);
// No sign, as at the start of a run.
void hideSoundSign();
// Inside the screen's last sprite pass, as the sign stands.
void drawSoundSign(const DisplayProfile& profile);
// After the screen's update: the sign's time runs down by the frame's.
void stepSoundSign(float frameFactor);
// Seconds the sign has left, 0 while none shows.
float soundSignSeconds();
