#include "menu/title_best_score.h"

#include <glm/glm.hpp>

#include "hud/number_text.h"
#include "platform/sprite.h"
#include "runtime/graphics_resources.h"
#include "runtime/settings.h"
#include "scores/player_scores.h"

namespace {

TitleBestScore best;

constexpr platform::SpriteRect labelRect = {0, 102, 140, 122}; // BEST SCORE in RESULTS
constexpr float LABEL_X = 0.735f;
constexpr float NUMBER_X = 0.872f;
constexpr float LINE_Y = 0.945f;
constexpr float DIGIT_SHRINK = 0.8f; // the digits a little smaller than the HUD's
constexpr float ADVANCE = 0.011f * DIGIT_SHRINK;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

} // namespace

const TitleBestScore& titleBestScore() {
    return best;
}

void loadTitleBestScore() {
    const BestScores table = readPlayerScores();
    best.score = table.count > 0 ? table.rows[0].score : 0;
}

void drawTitleBestScore() {
    if (best.score <= 0) {
        return;
    }
    const float width = static_cast<float>(screenWidth);
    const float height = static_cast<float>(screenHeight);
    const glm::vec2 labelScale(spriteScale.x, spriteScale.y);
    const glm::vec2 labelAt(LABEL_X * width, LINE_Y * height);
    platform::drawSprite(spriteBatch, textures[TEXTURE_RESULTS], &labelRect, &labelScale, nullptr,
                         0.0f, &labelAt, WHITE);
    char text[NUMBER_TEXT_SIZE];
    const int length = numberText(best.score, text);
    const Vector2 digitScale = {spriteScale.x * DIGIT_SHRINK, spriteScale.y * DIGIT_SHRINK};
    drawCharacters(text, length, NUMBER_X * width, LINE_Y * height, ADVANCE * width, digitScale,
                   WHITE);
}
