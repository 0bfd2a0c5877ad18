#pragma once
// The three choices of the launcher, kept per user between runs, and the display profile that
// the screen resolution gives.

#include <cstdint>

struct Settings {
    int32_t resolutionIndex = 0; // 0 = 640 x 480, 1 = 800 x 600, 2 = 1024 x 768
    int32_t colorDepth = 32;     // bits per pixel: 16, 24 or 32
    int32_t filtering = 0;       // 0 none, 1 point, 2 linear
};

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;
};

struct DisplayProfile {
    int32_t screenWidth = 9999;
    int32_t screenHeight = 9999;
    Vector2 spriteScale;
    Vector2 fadeScale;
};

extern Settings settings;
extern DisplayProfile displayProfile;

// Shorthands for the fields that every drawing room reads.
extern int32_t& resolutionIndex;
extern int32_t& colorDepth;
extern int32_t& filtering;
extern int32_t& screenWidth;
extern int32_t& screenHeight;
extern Vector2& spriteScale;
extern Vector2& fadeScale;

// Reads "LS_SIZE", "LS_COLORS" and "LS_FILTERING" from the store; a missing or damaged value
// reads as 0.
void loadSettings();
// Writes the three values back ("LS_COLORS" as the code 0, 1 or 2 of the depth kept).
void saveSettings();
// Sets the display profile for resolutionIndex 0..2; any other index leaves it untouched.
void selectDisplayProfile();
