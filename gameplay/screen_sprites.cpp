/*
 * Draws one unrotated picture from a shared texture through the shared sprite batch.
 */
#include "gameplay/screen_sprites.h"

#include <glm/glm.hpp>

namespace {

// Overwritten by each call that passes a rectangle; a call without one leaves it alone and draws
// with a null source.
platform::SpriteRect sourceRect;

} // namespace

void drawScreenPicture(TextureId texture, const platform::SpriteRect* rect, float x, float y,
                       const Vector2& scale, uint32_t colour) {
    const glm::vec2 scaling(scale.x, scale.y);
    const glm::vec2 position(x, y);
    const platform::SpriteRect* source = nullptr;
    if (rect) {
        sourceRect = *rect;
        source = &sourceRect;
    }
    platform::drawSprite(graphics().spriteBatch, graphics().textures[texture], source, &scaling,
                         nullptr, 0.0f, &position, colour);
}
