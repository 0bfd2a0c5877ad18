/*
 * Prints text with sprites from three atlases in evenly spaced cells. numberText and dateText fill
 * a caller's buffer, drawCharacters chooses atlas and rectangle for each character, and
 * drawTowerCodeLine measures label and code before drawing, so that the pair can be centred. It
 * keeps no state of its own and draws through the shared sprite batch.
 */
#include "hud/number_text.h"

#include <charconv>
#include <cstdio>
#include <cstring>

#include <glm/glm.hpp>

#include "graphics/graphics_resources.h"
#include "hud/hud.h"

namespace {

const platform::SpriteRect dashGlyph = {420, 0, 438, 24};

// RUNS (tools/art/layout.py): the code letters in cells of a digit's size along one row.
constexpr char CODE_LETTERS[] = "ABCDEFGHJKMNPQRSTUVWXYZ";
constexpr int CODE_CELL_WIDTH = 18;
constexpr int CODE_CELL_HEIGHT = 24;
constexpr int CODE_LETTERS_TOP = 224;
constexpr platform::SpriteRect codeLabelRect = {0, 28, 140, 48}; // TOWER CODE
constexpr float CODE_ADVANCE = 0.015f; // a letter is wider than a digit: fractions of the width
constexpr float CODE_GAP = 0.014f;     // from the label to the code
constexpr float LABEL_DROP = 0.002f;   // the label sits a little lower than the glyphs beside it
constexpr uint32_t WHITE = 0xFFFFFFFFu;

void drawGlyph(TextureId texture, const platform::SpriteRect& source, float x, float y,
               const glm::vec2& scaling, uint32_t colour) {
    const glm::vec2 at(x, y);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[texture], &source, &scaling,
                         nullptr, 0.0f, &at, colour);
}

} // namespace

bool codeLetterGlyph(char character, platform::SpriteRect& source) {
    // strchr also finds the string's terminator, so a null character is ruled out first; it would
    // otherwise give a cell past Z.
    const char* found = character != '\0' ? std::strchr(CODE_LETTERS, character) : nullptr;
    if (!found) {
        return false;
    }
    const int left = static_cast<int>(found - CODE_LETTERS) * CODE_CELL_WIDTH;
    source = {left, CODE_LETTERS_TOP, left + CODE_CELL_WIDTH, CODE_LETTERS_TOP + CODE_CELL_HEIGHT};
    return true;
}

int numberText(int32_t value, char* text) {
    const std::to_chars_result written = std::to_chars(text, text + NUMBER_TEXT_SIZE - 1, value);
    *written.ptr = '\0';
    return static_cast<int>(written.ptr - text);
}

int dateText(int32_t year, int32_t month, int32_t day, char* text) {
    const int length = std::snprintf(text, NUMBER_TEXT_SIZE, "%04d-%02d-%02d", year, month, day);
    // snprintf returns the length the whole text would need, so a date that was cut short reports
    // the 15 characters actually stored.
    return length < NUMBER_TEXT_SIZE ? length : NUMBER_TEXT_SIZE - 1;
}

void drawCharacters(const char* text, int length, float x, float y, float advance,
                    const Vector2& scale, uint32_t colour) {
    const glm::vec2 scaling(scale.x, scale.y);
    for (int k = 0; k < length; ++k) {
        platform::SpriteRect source;
        // Texture and rectangle must change together, since each rectangle is only meaningful in
        // its own atlas; digits keep this default.
        TextureId texture = TEXTURE_OPTIONS;
        if (text[k] == '-') {
            source = dashGlyph;
            texture = TEXTURE_RESULTS;
        } else if (codeLetterGlyph(text[k], source)) {
            texture = TEXTURE_RUNS;
        } else if (!digitGlyph(text[k], source)) {
            continue;
        }
        drawGlyph(texture, source, x + advance * static_cast<float>(k), y, scaling, colour);
    }
}

void drawTowerCodeLine(const char* code, float x, float y, const DisplayProfile& profile) {
    const float width = static_cast<float>(profile.screenWidth);
    const int length = static_cast<int>(std::strlen(code));
    const float labelWidth =
        static_cast<float>(codeLabelRect.right - codeLabelRect.left) * profile.spriteScale.x;
    // The last letter adds its cell width, not an advance. Eight letters at width 1000 and scale 1
    // take 7 x 15 + 18 = 123 pixels; with the label's 140 and the gap's 14 the line is 277 wide
    // and starts 138.5 left of x. An empty code counts as zero, though the gap remains.
    const float codeWidth = length > 0 ? CODE_ADVANCE * width * static_cast<float>(length - 1) +
                                             CODE_CELL_WIDTH * profile.spriteScale.x
                                       : 0.0f;
    const float left = x - (labelWidth + CODE_GAP * width + codeWidth) / 2.0f;
    const glm::vec2 scaling(profile.spriteScale.x, profile.spriteScale.y);
    drawGlyph(TEXTURE_RUNS, codeLabelRect, left,
              y + LABEL_DROP * static_cast<float>(profile.screenHeight), scaling, WHITE);
    drawCharacters(code, length, left + labelWidth + CODE_GAP * width, y, CODE_ADVANCE * width,
                   profile.spriteScale, WHITE);
}
