/*
 * Draws a label cut from the results picture and then the score's digits on the same line, both
 * placed by fractions of the screen and sized by the profile's sprite scale.
 */
#include "menu/title_best_score.h"

#include <glm/glm.hpp>

#include "graphics/graphics_resources.h"
#include "hud/number_text.h"
#include "platform/gl/sprite.h"

namespace {

constexpr platform::SpriteRect labelRect = {0, 102, 140, 122}; // BEST SCORE in RESULTS
constexpr float LABEL_X = 0.735f;
constexpr float NUMBER_X = 0.872f;
constexpr float LINE_Y = 0.945f;
constexpr float DIGIT_SHRINK = 0.8f; // the digits a little smaller than the HUD's
// Shrunk along with the digits to keep their spacing in proportion, about 9 pixels at a width of
// 1024.
constexpr float ADVANCE = 0.011f * DIGIT_SHRINK;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

} // namespace

void drawTitleBestScore(int32_t score, const FrameView& view) {
    if (score <= 0) {
        return;
    }
    const DisplayProfile& profile = view.displayProfile;
    const float width = static_cast<float>(profile.screenWidth);
    const float height = static_cast<float>(profile.screenHeight);
    const glm::vec2 labelScale(profile.spriteScale.x, profile.spriteScale.y);
    const glm::vec2 labelAt(LABEL_X * width, LINE_Y * height);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_RESULTS], &labelRect,
                         &labelScale, nullptr, 0.0f, &labelAt, WHITE);
    char text[NUMBER_TEXT_SIZE];
    const int length = numberText(score, text);
    const Vector2 digitScale = {profile.spriteScale.x * DIGIT_SHRINK,
                                profile.spriteScale.y * DIGIT_SHRINK};
    drawCharacters(text, length, NUMBER_X * width, LINE_Y * height, ADVANCE * width, digitScale,
                   WHITE);
}
