#include "platform/os/picture.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <SDL.h>
#include <SDL_image.h>

namespace platform {

namespace {

// A pixel's four channels (blue, green, red, alpha) as floats, and the same in double precision.
using Channels = float __attribute__((vector_size(16)));
using WideChannels = double __attribute__((vector_size(32)));

Channels channelsOf(uint32_t pixel) {
    return Channels{static_cast<float>(pixel & 0xFF), static_cast<float>((pixel >> 8) & 0xFF),
                    static_cast<float>((pixel >> 16) & 0xFF), static_cast<float>(pixel >> 24)};
}

SDL_Surface* surfaceOf(const uint32_t* pixels, int width, int height) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
}

} // namespace

void prepareDecoding() {
    // SDL learns the processor's features on first use and publishes them bit by bit, unlocked.
    // Learnt here, before the decoding threads convert pictures with them: a sound system started
    // meanwhile on the main thread would otherwise now and then read none, choose no sample
    // converter, and leave every sound of the run undecodable.
    SDL_HasSSE2();
    IMG_Init(IMG_INIT_PNG);
    // The pictures' large buffers live only until their textures are uploaded. Kept out of the
    // heap, each is handed back to the system when it is freed, rather than staying resident in
    // the heap of the thread that decoded it for the rest of the run.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
}

void endDecodingThread() {
    SDL_TLSCleanup();
}

bool decodePicture(const void* bytes, size_t size, Picture& picture) {
    picture = {};
    if (!bytes || size == 0) {
        return false;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    if (!stream) {
        return false;
    }
    SDL_Surface* loaded = IMG_Load_RW(stream, 1);
    if (!loaded) {
        return false;
    }
    bool hasAlpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded) == SDL_TRUE;
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!converted) {
        return false;
    }
    picture.width = converted->w;
    picture.height = converted->h;
    picture.pixels.resize(static_cast<size_t>(converted->w) * converted->h);
    SDL_LockSurface(converted);
    for (int row = 0; row < converted->h; ++row) {
        const auto* source = reinterpret_cast<const uint32_t*>(
            static_cast<const unsigned char*>(converted->pixels) + row * converted->pitch);
        uint32_t* target = &picture.pixels[static_cast<size_t>(row) * converted->w];
        for (int column = 0; column < converted->w; ++column) {
            target[column] = hasAlpha ? source[column] : source[column] | 0xFF000000u;
        }
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    // A picture whose every pixel is opaque counts as one without transparency.
    picture.hasAlpha = hasAlpha && std::any_of(picture.pixels.begin(), picture.pixels.end(),
                                               [](uint32_t pixel) { return pixel < 0xFF000000u; });
    return picture.width > 0 && picture.height > 0;
}

bool encodePng(const uint32_t* pixels, int width, int height, std::vector<unsigned char>& png) {
    png.clear();
    SDL_Surface* surface = surfaceOf(pixels, width, height);
    if (!surface) {
        return false;
    }
    // Room for the pixels stored uncompressed, with headers to spare.
    std::vector<unsigned char> buffer(static_cast<size_t>(width) * height * 4 + height * 8 + 65536);
    SDL_RWops* stream = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    bool written = stream && IMG_SavePNG_RW(surface, stream, 0) == 0;
    if (written) {
        Sint64 length = SDL_RWtell(stream);
        written = length > 0;
        if (written) {
            png.assign(buffer.begin(), buffer.begin() + length);
        }
    }
    if (stream) {
        SDL_RWclose(stream);
    }
    SDL_FreeSurface(surface);
    return written;
}

bool writePngFile(const char* path, const uint32_t* pixels, int width, int height,
                  std::string& reason) {
    std::vector<unsigned char> png;
    if (!encodePng(pixels, width, height, png)) {
        reason = std::string("cannot encode the picture: ") + SDL_GetError();
        return false;
    }
    const std::string target = path;
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    std::string temporary = folder + "." + name + ".XXXXXX";
    int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) {
        reason = std::strerror(errno);
        return false;
    }
    // mkostemp makes the file private; the picture gets the usual permissions.
    const mode_t mask = umask(0);
    umask(mask);
    int error = fchmod(file, 0666 & ~mask) == 0 ? 0 : errno;
    size_t done = 0;
    while (error == 0 && done < png.size()) {
        ssize_t n = write(file, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error == 0 && fsync(file) != 0) {
        error = errno;
    }
    if (close(file) != 0 && error == 0) {
        error = errno;
    }
    if (error == 0 && std::rename(temporary.c_str(), path) != 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(temporary.c_str());
        reason = std::strerror(error);
        return false;
    }
    return true;
}

void stretchPixels(const uint32_t* source, int sourceWidth, int sourceHeight, uint32_t* target,
                   int targetWidth, int targetHeight) {
    float scaleX = static_cast<float>(sourceWidth) / static_cast<float>(targetWidth);
    float scaleY = static_cast<float>(sourceHeight) / static_cast<float>(targetHeight);
    // Every row samples the same two columns with the same weight at each target column.
    std::vector<int> columns0(static_cast<size_t>(targetWidth));
    std::vector<int> columns1(static_cast<size_t>(targetWidth));
    std::vector<float> weightsX(static_cast<size_t>(targetWidth));
    for (int column = 0; column < targetWidth; ++column) {
        float sx = std::clamp((column + 0.5f) * scaleX - 0.5f, 0.0f, sourceWidth - 1.0f);
        int x0 = static_cast<int>(sx);
        columns0[column] = x0;
        columns1[column] = std::min(x0 + 1, sourceWidth - 1);
        weightsX[column] = sx - static_cast<float>(x0);
    }
    for (int row = 0; row < targetHeight; ++row) {
        float sy = std::clamp((row + 0.5f) * scaleY - 0.5f, 0.0f, sourceHeight - 1.0f);
        int y0 = static_cast<int>(sy);
        int y1 = std::min(y0 + 1, sourceHeight - 1);
        float fy = sy - static_cast<float>(y0);
        const uint32_t* upper = source + static_cast<size_t>(y0) * sourceWidth;
        const uint32_t* lower = source + static_cast<size_t>(y1) * sourceWidth;
        uint32_t* out = target + static_cast<size_t>(row) * targetWidth;
        for (int column = 0; column < targetWidth; ++column) {
            int x0 = columns0[column];
            int x1 = columns1[column];
            float fx = weightsX[column];
            // The four channels side by side, each with the same float arithmetic in the same
            // order as one channel alone: the result is the same to the bit.
            const Channels c00 = channelsOf(upper[x0]);
            const Channels c01 = channelsOf(upper[x1]);
            const Channels c10 = channelsOf(lower[x0]);
            const Channels c11 = channelsOf(lower[x1]);
            const Channels top = c00 + (c01 - c00) * fx;
            const Channels bottom = c10 + (c11 - c10) * fx;
            // The value is never negative, so adding a half in double precision (exact for a
            // float) and truncating rounds halves away from zero, as lround does.
            const WideChannels value =
                __builtin_convertvector(top + (bottom - top) * fy, WideChannels) + 0.5;
            uint32_t result = 0;
            for (int channel = 0; channel < 4; ++channel) {
                result |= std::min(static_cast<uint32_t>(value[channel]), 255u) << (channel * 8);
            }
            out[column] = result;
        }
    }
}

} // namespace platform
