#pragma once
// The game counters printed into the boxes of the gameplay backdrop, and the two bonus numbers of
// the tower-ready screen. There is no font: each character of a number's decimal text is one digit
// sprite of the OPTIONS atlas, placed from a fixed table chosen by the text's length so that short
// and long numbers sit roughly centred in their box.

#include <cstdint>

#include "platform/gl/sprite.h"
#include "puzzle/levels.h"
#include "settings/settings.h"

// The decimal text of the value being printed: room for any 32-bit signed value and its end.
constexpr int DIGIT_TEXT_SIZE = 12;

// The digits' atlas rectangles in OPTIONS, by digit.
extern const platform::SpriteRect digitGlyphs[10];

constexpr int ROW_MAX_CHARACTERS = 5;

// Where one value is printed: its row and, for each text length 1..longest, the x of every
// character. Fractions of the screen's width and height. A longer text prints nothing.
struct DigitRow {
    float y;
    int longest;
    float xs[ROW_MAX_CHARACTERS][ROW_MAX_CHARACTERS]; // [length - 1][character]
};

enum HudRow : int32_t {
    HUD_ROW_LIVES,
    HUD_ROW_SPIRIT,
    HUD_ROW_TIME_LEFT,
    HUD_ROW_SCORE,
    HUD_ROW_TOWERS_LEFT,
    HUD_ROW_LEVEL_NUMBER,
    HUD_ROW_COUNT
};
extern const DigitRow hudRows[HUD_ROW_COUNT];
extern const DigitRow timeBonusRow;
extern const DigitRow spiritBonusRow;

// One digit to draw: its character in the text, its top-left corner in pixels, its glyph.
struct PlacedDigit {
    int index;
    float x;
    float y;
    platform::SpriteRect source;
};

// The atlas rectangle of a character; false for anything but a digit.
bool digitGlyph(char character, platform::SpriteRect& source);

// Writes value as decimal text into text (DIGIT_TEXT_SIZE chars) and places its digits on the row
// of a width x height screen into out (ROW_MAX_CHARACTERS entries). A minus sign keeps its place
// but has no glyph. Returns how many digits were placed: 0 when the row has no entry for the
// text's length.
int layoutDigits(int32_t value, const DigitRow& row, int32_t width, int32_t height, char* text,
                 PlacedDigit* out);

// Draws character index of text (as layoutDigits wrote it) with its top-left corner at pixel
// (x, y), scaled by scale (the display's spriteScale); anything but a digit draws nothing.
void drawDigit(const char (&text)[DIGIT_TEXT_SIZE], int index, float x, float y,
               const Vector2& scale);

// The three print the game's counters on the display's screen with its sprite scale; they expect
// an open sprite pass and change nothing.
// lives, spirit, time left, score, towers left and level number, in that order.
void drawHudCounters(const GameCounters& counters, const DisplayProfile& displayProfile);
// The two parts of a tower's bonus: for the time left and for the spirit left.
void drawTimeBonus(const TowerBonus& bonus, const DisplayProfile& displayProfile);
void drawSpiritBonus(const TowerBonus& bonus, const DisplayProfile& displayProfile);
