#pragma once
// Pictures in memory: PNG decoding and encoding, and the stretch that fits a picture to a
// texture's size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct Picture {
    int width = 0;
    int height = 0;
    bool hasAlpha = false;        // some pixel is not opaque
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first; alpha 0xFF without transparency
};

// False for bytes that are not a picture SDL_image can read.
bool decodePicture(const void* bytes, size_t size, Picture& picture);
// Loads the decoder on the calling thread, so that decodePicture may then run on several.
void prepareDecoding();
// Called by a thread of the game's own that decoded pictures as it ends: SDL keeps a failed
// decode's message for each thread, and frees it only for threads of its own.
void endDecodingThread();

// A PNG file of 0xAARRGGBB pixels, top row first.
bool encodePng(const uint32_t* pixels, int width, int height, std::vector<unsigned char>& png);
// Writes the file beside path and moves it over path once it is whole and flushed, so that a
// write that fails (a full disk) leaves the old file as it was; false with the reason then.
bool writePngFile(const char* path, const uint32_t* pixels, int width, int height,
                  std::string& reason);

// Bilinear stretch of the whole source over the whole target, each channel on its own.
void stretchPixels(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                   int targetWidth, int targetHeight);

} // namespace platform
