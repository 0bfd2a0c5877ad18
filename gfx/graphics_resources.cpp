#include "gfx/graphics_resources.h"

// The textures, the sprite drawer and the vertex buffers come with the graphics room; until then
// start-up has nothing to create here.
bool createGraphicsResources() {
    return true;
}
void releaseGraphicsResources() {}
bool lockTexturePixels(TextureId, PixelCanvas&) {
    return false;
}
void unlockTexturePixels(TextureId) {}
