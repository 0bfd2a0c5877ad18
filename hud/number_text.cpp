/*
 * Writes integers and dates as text into the caller's buffer, then draws such text one sprite per
 * character, using the length it is given rather than the terminator.
 */
#include "hud/number_text.h"

#include <charconv>
#include <cstdio>

#include <glm/glm.hpp>

#include "graphics/graphics_resources.h"
#include "hud/hud.h"

namespace {

const platform::SpriteRect dashGlyph = {420, 0, 438, 24};

} // namespace

int numberText(int32_t value, char* text) {
    // One place is held back for the terminator; the longest value, -2147483648, takes 11 of the
    // other 15, so the conversion cannot run out of room.
    const std::to_chars_result written = std::to_chars(text, text + NUMBER_TEXT_SIZE - 1, value);
    *written.ptr = '\0';
    return static_cast<int>(written.ptr - text);
}

int dateText(int32_t year, int32_t month, int32_t day, char* text) {
    const int length = std::snprintf(text, NUMBER_TEXT_SIZE, "%04d-%02d-%02d", year, month, day);
    // snprintf returns the length the full text would have had, so a cut text is reported as the
    // 15 characters really stored.
    return length < NUMBER_TEXT_SIZE ? length : NUMBER_TEXT_SIZE - 1;
}

void drawCharacters(const char* text, int length, float x, float y, float advance,
                    const Vector2& scale, uint32_t colour) {
    const glm::vec2 scaling(scale.x, scale.y);
    for (int k = 0; k < length; ++k) {
        platform::SpriteRect source;
        TextureId texture = TEXTURE_OPTIONS;
        if (text[k] == '-') {
            source = dashGlyph;
            texture = TEXTURE_RESULTS;
        } else if (!digitGlyph(text[k], source)) {
            // The place comes from k, so a skipped character still leaves its gap.
            continue;
        }
        const glm::vec2 at(x + advance * static_cast<float>(k), y);
        platform::drawSprite(graphics().spriteBatch, graphics().textures[texture], &source,
                             &scaling, nullptr, 0.0f, &at, colour);
    }
}
