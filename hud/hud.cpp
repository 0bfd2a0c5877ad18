/*
 * Turns counters into rows of digit sprites: a value becomes decimal text, the text's length picks
 * a line of x fractions from the row's table, and each digit is drawn from the OPTIONS atlas.
 * layoutDigits does the arithmetic without drawing, and drawDigit draws one character of the text
 * it wrote; printRow chains the two through buffers on its stack. Nothing is kept between calls.
 */
#include "hud/hud.h"

#include <charconv>

#include <glm/glm.hpp>

#include "graphics/graphics_resources.h"
#include "puzzle/levels.h"
#include "settings/settings.h"

// The cells share one column 18 pixels wide, but their heights vary from 23 to 25, so a digit's
// top cannot be computed from its value.
const platform::SpriteRect digitGlyphs[10] = {
    {264, 50, 282, 74},   {264, 74, 282, 98},   {264, 98, 282, 122},  {264, 122, 282, 145},
    {264, 145, 282, 170}, {264, 170, 282, 194}, {264, 194, 282, 218}, {264, 218, 282, 242},
    {264, 242, 282, 265}, {264, 265, 282, 290},
};

namespace {

// The layouts of the upper HUD boxes, one to five characters wide; a row uses the first longest.
constexpr float centredXs[ROW_MAX_CHARACTERS][ROW_MAX_CHARACTERS] = {
    {0.897f},
    {0.893f, 0.904f},
    {0.889f, 0.9f, 0.911f},
    {0.881f, 0.892f, 0.903f, 0.914f},
    {0.876f, 0.887f, 0.898f, 0.909f, 0.92f},
};

// Fills only the first longest lines; the others stay zero and are not read, because layoutDigits
// refuses longer texts. longest must not exceed ROW_MAX_CHARACTERS.
constexpr DigitRow centredRow(float y, int longest) {
    DigitRow row{y, longest, {}};
    for (int length = 0; length < longest; ++length) {
        for (int k = 0; k <= length; ++k) {
            row.xs[length][k] = centredXs[length][k];
        }
    }
    return row;
}

} // namespace

const DigitRow hudRows[HUD_ROW_COUNT] = {
    centredRow(0.724f, 2),
    centredRow(0.77f, 3),
    centredRow(0.815f, 4),
    centredRow(0.861f, 5),
    // towers left and the level number share the bottom box, left and right of its slash
    {0.926f, 2, {{0.881f}, {0.875f, 0.886f}}},
    {0.926f, 2, {{0.916f}, {0.91f, 0.921f}}},
};

// The x values are those of centredXs moved left by 0.27, as in 0.897 to 0.627.
const DigitRow timeBonusRow = {
    0.548f,
    4,
    {{0.627f}, {0.623f, 0.634f}, {0.619f, 0.63f, 0.641f}, {0.611f, 0.622f, 0.633f, 0.644f}}};
const DigitRow spiritBonusRow = {0.598f,
                                 5,
                                 {{0.627f},
                                  {0.623f, 0.634f},
                                  {0.619f, 0.63f, 0.641f},
                                  {0.611f, 0.622f, 0.633f, 0.644f},
                                  {0.606f, 0.617f, 0.628f, 0.639f, 0.65f}}};

// source is written only for a digit, so the result must be checked before it is used.
bool digitGlyph(char character, platform::SpriteRect& source) {
    if (character < '0' || character > '9') {
        return false;
    }
    source = digitGlyphs[character - '0'];
    return true;
}

// For -42 on a row of longest 3 using centredXs, at a width of 1000, the length is 3 and the
// digits land at x 900 and 911; the 889 of the minus sign stays empty and the result is 2.
int layoutDigits(int32_t value, const DigitRow& row, int32_t width, int32_t height, char* text,
                 PlacedDigit* out) {
    // to_chars writes no terminator, so one character is held back for it; the longest text,
    // -2147483648, takes the other 11.
    std::to_chars_result written = std::to_chars(text, text + DIGIT_TEXT_SIZE - 1, value);
    *written.ptr = '\0';
    int length = static_cast<int>(written.ptr - text);
    if (length < 1 || length > row.longest) {
        return 0;
    }
    const float* xs = row.xs[length - 1];
    float y = static_cast<float>(height) * row.y;
    int placed = 0;
    for (int k = 0; k < length; ++k) {
        platform::SpriteRect source;
        if (digitGlyph(text[k], source)) {
            // k is stored because a skipped minus sign makes the place in out differ from the
            // place in the text.
            out[placed++] = {k, static_cast<float>(width) * xs[k], y, source};
        }
    }
    return placed;
}

void drawDigit(const char (&text)[DIGIT_TEXT_SIZE], int index, float x, float y,
               const Vector2& scale) {
    platform::SpriteRect source;
    // The range is tested first, so text is not read outside its bounds.
    if (index < 0 || index >= DIGIT_TEXT_SIZE || !digitGlyph(text[index], source)) {
        return;
    }
    const glm::vec2 scaling(scale.x, scale.y);
    const glm::vec2 translation(x, y);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_OPTIONS], &source,
                         &scaling, nullptr, 0.0f, &translation, 0xFFFFFFFFu);
}

namespace {

void printRow(int32_t value, const DigitRow& row, const DisplayProfile& displayProfile) {
    char text[DIGIT_TEXT_SIZE];
    PlacedDigit placed[ROW_MAX_CHARACTERS];
    int count = layoutDigits(value, row, displayProfile.screenWidth, displayProfile.screenHeight,
                             text, placed);
    for (int i = 0; i < count; ++i) {
        drawDigit(text, placed[i].index, placed[i].x, placed[i].y, displayProfile.spriteScale);
    }
}

} // namespace

// A counter too long for its row disappears alone: a level number of 100 leaves its half of the
// bottom box empty, while the other rows still print.
void drawHudCounters(const GameCounters& counters, const DisplayProfile& displayProfile) {
    printRow(counters.lives, hudRows[HUD_ROW_LIVES], displayProfile);
    printRow(counters.spirit, hudRows[HUD_ROW_SPIRIT], displayProfile);
    printRow(counters.timeLeft, hudRows[HUD_ROW_TIME_LEFT], displayProfile);
    printRow(counters.score, hudRows[HUD_ROW_SCORE], displayProfile);
    printRow(counters.towersLeft, hudRows[HUD_ROW_TOWERS_LEFT], displayProfile);
    printRow(counters.levelNumber, hudRows[HUD_ROW_LEVEL_NUMBER], displayProfile);
}

void drawTimeBonus(const TowerBonus& bonus, const DisplayProfile& displayProfile) {
    printRow(bonus.time, timeBonusRow, displayProfile);
}

void drawSpiritBonus(const TowerBonus& bonus, const DisplayProfile& displayProfile) {
    printRow(bonus.spirit, spiritBonusRow, displayProfile);
}
