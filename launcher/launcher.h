#pragma once
// The launcher that comes before the game window: a small window drawn by the program in which
// the player chooses the screen size, the colour depth and the texture filtering, then starts the
// game or quits. It loads the settings before it opens and saves them when it closes.

#include <cstdint>

#include "platform/os/window.h"
#include "settings/settings.h"

// What the launcher's loop calls after each pass that showed its picture: the seam through which
// a test or a benchmark answers the dialog (app/shell.h, setFrameHooks).
using LauncherHook = void (*)(void* context);

// Loads the settings from the store, lets the player change them and saves them. True when the
// player pressed "start"; false after "quit" or the close box. A launcher that cannot open its
// window shows the box "Error" / "Config" and ends the process with code 1.
bool runLauncher(Settings& settings, LauncherHook shown = nullptr, void* context = nullptr);

// Builds the window and runs its loop over the settings until a choice is made (called by
// runLauncher): each event the window takes, a picture shown when none is pending. shown, when
// given, is called after every pass that showed the picture.
void launcherDialog(Settings& settings, LauncherHook shown = nullptr, void* context = nullptr);
// Paints the controls, the texts and the banner into the picture the window shows.
void paintLauncher();

// The launcher's window while it is open; null otherwise.
platform::WindowHandle launcherWindow();
