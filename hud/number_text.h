#pragma once
// Numbers and dates printed with the digit sprites outside the HUD's boxes: the rows of the results
// screen and the best score on the title screen. Each character stands a fixed advance after the
// one before it; the dash of a date comes from the RESULTS atlas, the digits from OPTIONS.

#include <cstdint>

#include "settings/settings.h"

constexpr int NUMBER_TEXT_SIZE = 16;

// The decimal text of value into text (NUMBER_TEXT_SIZE characters); returns its length.
int numberText(int32_t value, char* text);
// A date as YYYY-MM-DD into text (NUMBER_TEXT_SIZE characters); returns its length.
int dateText(int32_t year, int32_t month, int32_t day, char* text);

// Draws the digits and dashes of text from pixel (x, y), each character advance pixels after the
// one before, scaled and tinted; other characters keep their place and draw nothing. Expects an
// open sprite batch.
void drawCharacters(const char* text, int length, float x, float y, float advance,
                    const Vector2& scale, uint32_t colour);
