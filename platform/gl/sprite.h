#pragma once
// The sprite drawer: batches of screen-space pictures cut from textures, scaled, translated and
// tinted, drawn alpha-blended over whatever the scene holds, without depth, fog or culling. At
// scale 1 every texel lands on exactly one pixel. The device's own states are untouched.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/gl/device.h"

namespace platform {

struct Texture;
struct SpriteBatch;

// Texel rectangle: right and bottom exclusive.
struct SpriteRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

SpriteBatch* createSpriteBatch(Device* device);
void releaseSpriteBatch(SpriteBatch* sprites);

void beginSprites(SpriteBatch* sprites);
// source null = the whole texture; scaling null = (1, 1); translation null = (0, 0): the top-left
// corner on the screen in pixels. The picture turns by rotation (radians, clockwise on screen)
// about rotationCentre, taken after scaling. colour (0xAARRGGBB) multiplies colour and alpha.
void drawSprite(SpriteBatch* sprites, Texture* texture, const SpriteRect* source,
                const glm::vec2* scaling, const glm::vec2* rotationCentre, float rotation,
                const glm::vec2* translation, uint32_t colour);
void endSprites(SpriteBatch* sprites);

} // namespace platform
