#pragma once
// The three choices of the launcher and the game's two switches (a window, the sound), kept per
// user between runs, and the display profile that the screen resolution gives. The run holds one of
// each (the shell); these are the rules that read, write and derive them.

#include <cstdint>

struct Settings {
    int32_t resolutionIndex = 0; // 0 = 640 x 480, 1 = 800 x 600, 2 = 1024 x 768
    int32_t colorDepth = 32;     // bits per pixel: 16, 24 or 32
    int32_t filtering = 0;       // 0 none, 1 point, 2 linear
    int32_t windowed = 0;        // 1: in a window rather than on the whole screen (Alt+Enter)
    int32_t muted = 0;           // 1: no sound or music is heard (M)
    int32_t colourMarks = 0;     // 1: a digit on every cube and target tile tells its colour
};

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

// What the screens draw at: the screen's size in pixels and the scales of the sprites and of the
// full-screen fade quads. The default is no size the game has: a profile never selected makes no
// window.
struct DisplayProfile {
    int32_t screenWidth = 9999;
    int32_t screenHeight = 9999;
    Vector2 spriteScale;
    Vector2 fadeScale;
};

// Reads "LS_SIZE", "LS_COLORS", "LS_FILTERING", "LS_WINDOWED", "LS_MUTED" and "LS_MARKS" from the
// store into settings; a missing or damaged value reads as 0, a colour code outside 0..2 leaves the
// depth as it was, and each of the three switches is on only for 1.
void loadSettings(Settings& settings);
// Writes every value back, the launcher's three first ("LS_COLORS" as the code 0, 1 or 2 of the
// depth kept); a store that cannot be written is reported on standard error and the game goes on
// with the choices.
void saveSettings(const Settings& settings);
// The filtering the screens draw with for a stored value: the value itself when the launcher
// offers it (0..2), else none.
int32_t filteringInUse(int32_t filtering);
// Sets profile to the display profile of resolutionIndex 0..2; any other index leaves it
// untouched.
void selectDisplayProfile(int32_t resolutionIndex, DisplayProfile& profile);
// Whether the profile is one of the three sizes: false until one has been selected.
bool displayProfileSelected(const DisplayProfile& profile);
