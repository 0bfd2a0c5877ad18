#include "launcher/launcher.h"

#include "runtime/game_state.h"
#include "runtime/settings.h"

// Until the launcher window exists: load the settings, keep them, save them, and start.
bool runLauncher() {
    GameState = STATE_LAUNCHER;
    loadSettings();
    GameState = STATE_MENU;
    saveSettings();
    return GameState != STATE_QUIT;
}
