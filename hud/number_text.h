#pragma once
// Numbers, dates and tower codes printed with the digit sprites outside the HUD's boxes: the rows
// of the results screen, the best score on the title screen and the code of a generated tower.
// Each character stands a fixed advance after the one before it; the dash of a date comes from the
// RESULTS atlas, a code's letters from RUNS, the digits from OPTIONS.

#include <cstdint>

#include "platform/gl/sprite.h"
#include "settings/settings.h"

constexpr int NUMBER_TEXT_SIZE = 16;

// The decimal text of value into text (NUMBER_TEXT_SIZE characters); returns its length.
int numberText(int32_t value, char* text);
// A date as YYYY-MM-DD into text (NUMBER_TEXT_SIZE characters); returns its length.
int dateText(int32_t year, int32_t month, int32_t day, char* text);

// The atlas rectangle of a tower code's letter (the capitals but I, L and O) in RUNS; false for
// any other character.
bool codeLetterGlyph(char character, platform::SpriteRect& source);

// Draws the digits, dashes and code letters of text from pixel (x, y), each character advance
// pixels after the one before, scaled and tinted; other characters keep their place and draw
// nothing. Expects an open sprite batch.
void drawCharacters(const char* text, int length, float x, float y, float advance,
                    const Vector2& scale, uint32_t colour);

// The label TOWER CODE and the code beside it, the whole line centred on x with its top at y (in
// pixels), at the display's sprite scale. Expects an open sprite batch.
void drawTowerCodeLine(const char* code, float x, float y, const DisplayProfile& profile);
