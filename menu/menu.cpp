#include "menu/menu.h"

bool menuReady = false;
int32_t menuChoice = CHOICE_NONE;
bool menuWordsShown = false;
bool menuLeaving = false;

// The screen itself is built with the menu room; until then a frame draws nothing.
void menuFrame() {
    menuReady = true;
}
