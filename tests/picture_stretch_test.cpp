/*
 * Checks platform::stretchPixels byte for byte against a slow bilinear stretch kept here as the
 * reference. The test fills a source with repeatable random pixels, stretches it both ways and
 * compares the two whole buffers for each pair of sizes. Because equality is exact, the
 * reference's float steps and their order are part of what is being tested.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/os/picture.h"

namespace {

// The stretch written the plain way, one pixel and one channel at a time, with the C library's
// rounding: the fast one must give the same bytes.
std::vector<uint32_t> plainStretch(const std::vector<uint32_t>& source, int sourceWidth,
                                   int sourceHeight, int targetWidth, int targetHeight) {
    std::vector<uint32_t> target(static_cast<size_t>(targetWidth) * targetHeight);
    float scaleX = static_cast<float>(sourceWidth) / static_cast<float>(targetWidth);
    float scaleY = static_cast<float>(sourceHeight) / static_cast<float>(targetHeight);
    for (int row = 0; row < targetHeight; ++row) {
        // Pixel centres are mapped, not corners. From 600 rows to 1024 the scale is about 0.586,
        // so row 0 gives -0.207, clamped to 0, and row 1 gives 0.379, a blend of source rows 0 and
        // 1.
        float sy = std::clamp((row + 0.5f) * scaleY - 0.5f, 0.0f, sourceHeight - 1.0f);
        int y0 = static_cast<int>(sy);
        // On the last source row both indexes are the same, which keeps the read inside the
        // buffer; a source one pixel high uses row 0 twice.
        int y1 = std::min(y0 + 1, sourceHeight - 1);
        float fy = sy - static_cast<float>(y0);
        for (int column = 0; column < targetWidth; ++column) {
            float sx = std::clamp((column + 0.5f) * scaleX - 0.5f, 0.0f, sourceWidth - 1.0f);
            int x0 = static_cast<int>(sx);
            int x1 = std::min(x0 + 1, sourceWidth - 1);
            float fx = sx - static_cast<float>(x0);
            // Top left, top right, bottom left, bottom right: the blend below relies on this
            // order.
            uint32_t corners[4] = {source[static_cast<size_t>(y0) * sourceWidth + x0],
                                   source[static_cast<size_t>(y0) * sourceWidth + x1],
                                   source[static_cast<size_t>(y1) * sourceWidth + x0],
                                   source[static_cast<size_t>(y1) * sourceWidth + x1]};
            uint32_t result = 0;
            for (int shift = 0; shift < 32; shift += 8) {
                float c[4];
                for (int i = 0; i < 4; ++i) {
                    c[i] = static_cast<float>((corners[i] >> shift) & 0xFF);
                }
                float top = c[0] + (c[1] - c[0]) * fx;
                float bottom = c[2] + (c[3] - c[2]) * fx;
                // Rounded once, after both blends; halves go up, so 1.5 becomes 2.
                long value = std::lround(top + (bottom - top) * fy);
                // A value of 256 would carry into the next channel.
                result |= static_cast<uint32_t>(std::min(value, 255L)) << shift;
            }
            target[static_cast<size_t>(row) * targetWidth + column] = result;
        }
    }
    return target;
}

TEST(PictureStretch, GivesTheBytesOfThePlainPerPixelStretch) {
    struct Case {
        int sourceWidth, sourceHeight, targetWidth, targetHeight;
    };
    // The game's backdrops and banner, a shrink, and sizes of one pixel.
    const Case cases[] = {{800, 600, 1024, 1024}, {360, 60, 512, 64}, {7, 5, 3, 2},
                          {1, 1, 4, 4},           {5, 1, 8, 1},       {3, 9, 4, 16}};
    // The fixed seed repeats the same pixels on every run, but the cases share the generator, so
    // reordering them changes their pixels.
    std::mt19937 random(12345);
    for (const Case& c : cases) {
        std::vector<uint32_t> source(static_cast<size_t>(c.sourceWidth) * c.sourceHeight);
        for (uint32_t& pixel : source) {
            pixel = static_cast<uint32_t>(random());
        }
        // Runs of equal neighbours, where the weights meet halves exactly.
        for (size_t i = 0; i + 1 < source.size(); i += 5) {
            source[i + 1] = source[i];
        }
        std::vector<uint32_t> fast(static_cast<size_t>(c.targetWidth) * c.targetHeight);
        platform::stretchPixels(source.data(), c.sourceWidth, c.sourceHeight, fast.data(),
                                c.targetWidth, c.targetHeight);
        EXPECT_EQ(fast, plainStretch(source, c.sourceWidth, c.sourceHeight, c.targetWidth,
                                     c.targetHeight))
            << c.sourceWidth << "x" << c.sourceHeight << " to " << c.targetWidth << "x"
            << c.targetHeight;
    }
}

} // namespace
