#pragma once
// The graphics shared by every screen: the textures made from the embedded pictures, the sprite
// drawer and the three dynamic vertex buffers.

#include <cstdint>

enum TextureId : int32_t {
    TEXTURE_CRYSTAL,
    TEXTURE_MYST,
    TEXTURE_FADE,
    TEXTURE_FADEWHITE,
    TEXTURE_MMBACK,
    TEXTURE_OPTIONS,
    TEXTURE_INGAMEOPTIONS,
    TEXTURE_HELP,
    TEXTURE_WORLDBROWN,
    TEXTURE_PARTICLE,
    TEXTURE_COUNT
};

// 32-bit 0xAARRGGBB texture memory of a texture's top level; pitch counts pixels.
struct PixelCanvas {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

bool createGraphicsResources();
void releaseGraphicsResources();

// Locks a texture's top level for reading and writing; false when it cannot be locked (or the
// texture does not exist). The unlock uploads what was written.
bool lockTexturePixels(TextureId id, PixelCanvas& canvas);
void unlockTexturePixels(TextureId id);
