/*
 * Keeps a texture as a GL texture plus a copy of its pixels in memory, and moves pixels one way
 * only, from memory to GL. Pictures are decoded into a DecodedTexture with power-of-two sides, and
 * a second step takes those pixels over into a texture. Later changes go through lockRect, which
 * hands out the memory copy, and unlockRect, which uploads the part written. releaseTexturePixels
 * ends such changes for good, while the GL texture stays.
 */
#include "platform/gl/texture.h"

#include <algorithm>
#include <new>

#include <SDL.h>

#include "platform/gl/device_state.h"
#include "platform/gl/state_cache.h"
#include "platform/os/failure_reason.h"
#include "platform/os/faults.h"
#include "platform/os/picture.h"

namespace platform {

namespace {

int powerOfTwoAtLeast(int value) {
    int size = 1;
    while (size < value) {
        size *= 2;
    }
    return size;
}

// The memory's 0xAARRGGBB pixels as the driver takes them. The storage is left to the driver
// (an unsized format), which then keeps the texels in this very layout: an upload is a copy
// rather than a conversion of every pixel, and sampling needs no swizzle.
constexpr GLenum PIXEL_LAYOUT = GL_BGRA;
// Packed and reversed, BGRA has blue in the lowest byte and alpha in the highest, which is the
// 0xAARRGGBB order of the memory.
constexpr GLenum PIXEL_TYPE = GL_UNSIGNED_INT_8_8_8_8_REV;

// The texture's storage with its first picture.
void upload(Texture& texture) {
    gl::bindTexture(texture.name);
    // uploadRect leaves its texture's width set here, which would make GL step through these
    // tightly packed rows by the wrong length.
    gl::setUnpackRowLength(0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, texture.width, texture.height, 0, PIXEL_LAYOUT,
                 PIXEL_TYPE, texture.pixels.data());
}

// A rectangle of the memory copy into the storage.
void uploadRect(Texture& texture, const TextureRect& rect) {
    gl::bindTexture(texture.name);
    // Each row of the rectangle starts a full texture row after the last, not a rectangle's width
    // after it.
    gl::setUnpackRowLength(texture.width);
    // At width 256, left 16 and top 2 start at pixel 2 * 256 + 16 = 528.
    const uint32_t* first =
        texture.pixels.data() + static_cast<size_t>(rect.top) * texture.width + rect.left;
    glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, PIXEL_LAYOUT, PIXEL_TYPE, first);
}

// Wraps texture memory in a GL texture. A card without 32-bit ARGB hands out 16-bit ARGB.
Texture* makeTexture(int width, int height, PixelFormat format, std::vector<uint32_t>&& pixels) {
    Texture* texture = new (std::nothrow) Texture;
    if (!texture) {
        return nullptr;
    }
    texture->width = width;
    texture->height = height;
    texture->format = format;
    if (format == FORMAT_A8R8G8B8 && faultTriggered(FAULT_TEXTURE_32BIT)) {
        // Only the reported format changes; the pixels stay 32-bit, and lockRect refuses such a
        // texture.
        texture->format = FORMAT_A4R4G4B4;
    }
    texture->pixels = std::move(pixels);
    glGenTextures(1, &texture->name);
    gl::bindTexture(texture->name);
    // Only the top level is ever sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    upload(*texture);
    return texture;
}

} // namespace

bool decodeTexturePicture(const void* bytes, size_t size, DecodedTexture& decoded) {
    decoded = {};
    Picture picture;
    if (!decodePicture(bytes, size, picture)) {
        // Kept at once, as a later SDL failure overwrites the text. The pixels stay empty, which
        // is how createTextureFromDecoded knows of the failure.
        decoded.failure = SDL_GetError();
        return false;
    }
    // A picture of 100 x 60 becomes 128 x 64, stretched to fill it.
    int width = powerOfTwoAtLeast(picture.width);
    int height = powerOfTwoAtLeast(picture.height);
    if (width == picture.width && height == picture.height) {
        decoded.pixels = std::move(picture.pixels);
    } else {
        decoded.pixels.resize(static_cast<size_t>(width) * height);
        stretchPixels(picture.pixels.data(), picture.width, picture.height, decoded.pixels.data(),
                      width, height);
    }
    decoded.width = width;
    decoded.height = height;
    decoded.format = picture.hasAlpha ? FORMAT_A8R8G8B8 : FORMAT_X8R8G8B8;
    return true;
}

bool decodeTexturePictureKeyed(const void* bytes, size_t size, uint32_t colourKey,
                               ImageFilter filter, DecodedTexture& decoded) {
    decoded = {};
    Picture picture;
    if (!decodePicture(bytes, size, picture)) {
        decoded.failure = SDL_GetError();
        return false;
    }
    // The key is compared with the whole opaque colour, before any filtering.
    for (uint32_t& pixel : picture.pixels) {
        if (pixel == colourKey) {
            pixel = 0;
        }
    }
    int width = powerOfTwoAtLeast(picture.width);
    int height = powerOfTwoAtLeast(picture.height);
    if (width == picture.width && height == picture.height) {
        decoded.pixels = std::move(picture.pixels);
    } else if (filter == IMAGEFILTER_NONE) {
        // Without a filter the picture keeps its size at the top left and the rest stays
        // transparent: 100 x 60 in 128 x 64 leaves columns 100 to 127 and rows 60 to 63 at 0.
        decoded.pixels.assign(static_cast<size_t>(width) * height, 0);
        for (int row = 0; row < picture.height; ++row) {
            std::copy_n(&picture.pixels[static_cast<size_t>(row) * picture.width], picture.width,
                        &decoded.pixels[static_cast<size_t>(row) * width]);
        }
    } else {
        decoded.pixels.resize(static_cast<size_t>(width) * height);
        stretchPixels(picture.pixels.data(), picture.width, picture.height, decoded.pixels.data(),
                      width, height);
    }
    decoded.width = width;
    decoded.height = height;
    // Has alpha even when the picture had none, since the key may have cut holes in it.
    decoded.format = FORMAT_A8R8G8B8;
    return true;
}

Texture* createTextureFromDecoded(Device* device, DecodedTexture&& decoded) {
    if (!device || faultTriggered(FAULT_TEXTURE_CREATE)) {
        return nullptr;
    }
    if (decoded.pixels.empty()) {
        // Passed through %s so that a percent sign in the text is not read as a format.
        setFailureReason("%s", decoded.failure.c_str());
        return nullptr;
    }
    return makeTexture(decoded.width, decoded.height, decoded.format, std::move(decoded.pixels));
}

Texture* createTextureFromPicture(Device* device, const void* bytes, size_t size) {
    if (!device) {
        return nullptr;
    }
    DecodedTexture decoded;
    // The result can be ignored: a failed decode leaves the pixels empty and the reason in
    // failure, and the next call turns that into null.
    decodeTexturePicture(bytes, size, decoded);
    return createTextureFromDecoded(device, std::move(decoded));
}

Texture* createTextureFromPictureKeyed(Device* device, const void* bytes, size_t size,
                                       uint32_t colourKey, ImageFilter filter) {
    if (!device) {
        return nullptr;
    }
    DecodedTexture decoded;
    decodeTexturePictureKeyed(bytes, size, colourKey, filter, decoded);
    return createTextureFromDecoded(device, std::move(decoded));
}

Texture* createTexture(Device* device, int width, int height, PixelFormat format) {
    if (!device || width <= 0 || height <= 0 ||
        (format != FORMAT_A8R8G8B8 && format != FORMAT_X8R8G8B8) ||
        faultTriggered(FAULT_TEXTURE_CREATE)) {
        return nullptr;
    }
    return makeTexture(width, height, format,
                       std::vector<uint32_t>(static_cast<size_t>(width) * height, 0));
}

void releaseTexture(Texture* texture) {
    if (!texture) {
        return;
    }
    gl::deleteTexture(texture->name);
    delete texture;
}

void releaseTexturePixels(Texture* texture) {
    if (texture && !texture->locked) {
        // The swap gives the memory back, where clear would keep the capacity. A locked texture is
        // passed over because its caller still holds a pointer into these pixels.
        std::vector<uint32_t>().swap(texture->pixels);
    }
}

bool getLevelDesc(Texture* texture, int level, SurfaceDesc& desc) {
    if (!texture || level != 0) {
        return false;
    }
    desc = {texture->format, texture->width, texture->height};
    return true;
}

bool lockRect(Texture* texture, int level, LockedRect& locked, TextureLock access) {
    // The memory is 32-bit; a texture that reports another format cannot be written as such.
    if (!texture || level != 0 || texture->locked ||
        (texture->format != FORMAT_A8R8G8B8 && texture->format != FORMAT_X8R8G8B8)) {
        return false;
    }
    if (texture->pixels.empty()) {
        setFailureReason("the texture's memory copy was let go after its upload");
        return false;
    }
    texture->locked = true;
    texture->lockedToWrite = access != TEXTURE_LOCK_READ_ONLY;
    locked.bits = texture->pixels.data();
    // In bytes: a width of 256 gives 1024.
    locked.pitch = texture->width * 4;
    return true;
}

void unlockRect(Texture* texture, int level, const TextureRect* written) {
    if (!texture || level != 0 || !texture->locked) {
        return;
    }
    // Cleared before the read-only return, or a texture locked for reading could never be locked
    // again.
    texture->locked = false;
    if (!texture->lockedToWrite) {
        return;
    }
    TextureRect rect{0, 0, texture->width, texture->height};
    if (written) {
        // Clamped to the texture: on 256 x 256, left -8, top 250, right 20 and bottom 300 become
        // 0, 250, 20 and 256, an upload of 20 x 6. Pixels changed outside the rectangle stay in
        // memory alone until a later unlock covers them.
        rect = {std::max(written->left, 0), std::max(written->top, 0),
                std::min(written->right, texture->width),
                std::min(written->bottom, texture->height)};
    }
    if (rect.left < rect.right && rect.top < rect.bottom) {
        uploadRect(*texture, rect);
    }
}

} // namespace platform
