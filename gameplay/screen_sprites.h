#pragma once
// The gameplay screen's pictures: a rectangle of an atlas, scaled and tinted, at a pixel of the
// screen.

#include <cstdint>

#include "graphics/graphics_resources.h"
#include "platform/gl/sprite.h"
#include "settings/settings.h"

constexpr uint32_t SPRITE_OPAQUE = 0xFFFFFFFFu;

// A rectangle of a texture (null rect: the whole texture) at pixel (x, y), scaled, tinted by
// colour, with no rotation. Expects an open sprite batch.
void drawScreenPicture(TextureId texture, const platform::SpriteRect* rect, float x, float y,
                       const Vector2& scale, uint32_t colour = SPRITE_OPAQUE);

// White with the given alpha in the top byte: a full-screen layer drawn at that opacity.
constexpr uint32_t layerColour(int32_t alpha) {
    return (static_cast<uint32_t>(alpha & 0xFF) << 24) | 0x00FFFFFFu;
}
