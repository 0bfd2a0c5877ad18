#include "settings/launcher.h"

#include "app/shell.h"
#include "settings/settings.h"

// Until the launcher window exists: load the settings, keep them, save them, and start.
bool runLauncher() {
    GameState = STATE_LAUNCHER;
    loadSettings();
    GameState = STATE_MENU;
    saveSettings();
    return GameState != STATE_QUIT;
}
