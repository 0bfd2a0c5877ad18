#pragma once
// How many of the screen's pixels the desktop gives each of the game's own: a whole number, so that
// the launcher is drawn sharp at the size its texts are read at on an ordinary screen, and the
// game's window opens as large.
//
// Chosen from, in this order: LUMENSPIRE_SCALE (the player's own), then on X11 GDK_SCALE or else
// Xft.dpi / 96 of the X server's resources, on Wayland the output's scale; 1 when none is set. A
// value that is no whole number from 1 to MAX_DISPLAY_SCALE counts as not set.

namespace platform {

constexpr int MAX_DISPLAY_SCALE = 8;

struct DisplayScale {
    int scale = 1;
    // Screen pixels for each unit in which the desktop counts window sizes, positions and the
    // pointer: a Wayland compositor's output scale, which it enlarges plain windows by; 1 on X11.
    int pixelsPerPoint = 1;
    bool chosen = false; // by LUMENSPIRE_SCALE: kept even where the picture outgrows the screen
};

// What the desktop says, as found in the environment and on the display.
struct ScaleSources {
    const char* chosen = nullptr;     // LUMENSPIRE_SCALE
    const char* gdkScale = nullptr;   // GDK_SCALE
    const char* xResources = nullptr; // the X server's resource string, which may hold Xft.dpi
    int outputScale = 0;              // the Wayland output's; 0 where there is none
};

// The scale the sources give; refused says whether LUMENSPIRE_SCALE was set but unusable.
DisplayScale chooseDisplayScale(const ScaleSources& sources, bool& refused);

// The desktop's scale, read once a run from the environment and from the display the windowing
// system runs on (on a driver that shows nothing, only LUMENSPIRE_SCALE counts). An unusable
// LUMENSPIRE_SCALE is said on standard error.
DisplayScale desktopScale();
// Forgets it: the next run may have another display.
void forgetDesktopScale();

// The largest scale, up to the desktop's, at which a picture of width x height of the game's pixels
// fits an area of the desktop's units; 1 when none does. A scale the player chose is kept.
int scaleToFit(const DisplayScale& desktop, int width, int height, int areaWidth, int areaHeight);

// A length of screen pixels in the desktop's units.
int desktopLength(int pixels, const DisplayScale& desktop);

} // namespace platform
