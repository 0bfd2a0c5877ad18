/*
 * Defines the current screen state, which starts at the menu.
 */
#include "frame/game_state.h"

int32_t GameState = STATE_MENU;
