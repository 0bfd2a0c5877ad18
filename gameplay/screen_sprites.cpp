/*
 * Packs the caller's plain numbers into the glm vectors that platform::drawSprite takes, and draws
 * through the shared graphics resources' batch and texture table.
 */
#include "gameplay/screen_sprites.h"

#include <glm/glm.hpp>

void drawScreenPicture(TextureId texture, const platform::SpriteRect* rect, float x, float y,
                       const Vector2& scale, uint32_t colour) {
    const glm::vec2 scaling(scale.x, scale.y);
    const glm::vec2 position(x, y);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[texture], rect, &scaling,
                         nullptr, 0.0f, &position, colour);
}
