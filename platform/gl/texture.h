#pragma once
// Textures: made from embedded pictures the way the classic texture loader makes them, or blank;
// their top level can be locked as 32-bit memory, and what a lock wrote goes to the driver when
// it is unlocked.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gl/device.h"

namespace platform {

struct Texture;

// Image filters of the loader with a colour key.
enum ImageFilter : uint8_t { IMAGEFILTER_NONE, IMAGEFILTER_LINEAR };

// The plain loader: the size rounded up to powers of two with the picture stretched over the
// whole texture; 32-bit ARGB when the picture has transparency, XRGB otherwise. Null on failure.
Texture* createTextureFromPicture(Device* device, const void* bytes, size_t size);
// The loader with a colour key: pixels of exactly colourKey become transparent black before any
// resizing, and the texture is 32-bit ARGB. With IMAGEFILTER_NONE a picture that does not fill
// the texture sits at its top-left corner and the rest is transparent black.
Texture* createTextureFromPictureKeyed(Device* device, const void* bytes, size_t size,
                                       uint32_t colourKey, ImageFilter filter);
// The same two loaders in two halves: the decoding, keying and resizing, which touches no device
// and may run on any thread, and the upload, on the device's thread. A picture that could not be
// decoded leaves the DecodedTexture empty, with the reason, and its upload fails.
struct DecodedTexture {
    int width = 0;
    int height = 0;
    PixelFormat format = FORMAT_UNKNOWN;
    std::vector<uint32_t> pixels;
    std::string failure; // why the decoding failed: the thread that uploads reports it
};
bool decodeTexturePicture(const void* bytes, size_t size, DecodedTexture& decoded);
bool decodeTexturePictureKeyed(const void* bytes, size_t size, uint32_t colourKey,
                               ImageFilter filter, DecodedTexture& decoded);
Texture* createTextureFromDecoded(Device* device, DecodedTexture&& decoded);
// A texture of this size and 32-bit format, cleared to transparent black.
Texture* createTexture(Device* device, int width, int height, PixelFormat format);
void releaseTexture(Texture* texture);
// Lets the texture's memory copy go once it is uploaded: the texture still draws, but it can no
// longer be locked. For the textures that are never written after they are made.
void releaseTexturePixels(Texture* texture);

struct SurfaceDesc {
    PixelFormat format = FORMAT_UNKNOWN;
    int width = 0;
    int height = 0;
};
// Only the top level (0) exists.
bool getLevelDesc(Texture* texture, int level, SurfaceDesc& desc);

struct LockedRect {
    int pitch = 0; // bytes
    void* bits = nullptr;
};
enum TextureLock : uint32_t { TEXTURE_LOCK_READ_WRITE, TEXTURE_LOCK_READ_ONLY };
// Texels left to right, top to bottom; right and bottom exclusive.
struct TextureRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
// False for a texture whose memory copy was let go.
bool lockRect(Texture* texture, int level, LockedRect& locked,
              TextureLock access = TEXTURE_LOCK_READ_WRITE);
// Sends the driver what the lock changed: nothing after a read-only lock; else the rectangle
// written (clipped to the texture; an empty one sends nothing), or the whole top level when none
// is given.
void unlockRect(Texture* texture, int level, const TextureRect* written = nullptr);

} // namespace platform
