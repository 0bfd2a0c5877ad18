#pragma once
// The main menu screen: the title, the turning tower on its mist and the three entries.

#include <cstdint>

enum MenuChoice : int32_t { CHOICE_NONE = 0, CHOICE_EXIT = 3, CHOICE_NEW_GAME = 20 };

extern bool menuReady;
extern int32_t menuChoice;
extern bool menuWordsShown;
extern bool menuLeaving;

void menuFrame();
