#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <SDL.h>
#include <epoxy/gl.h>

#include "platform/gl/device.h"
#include "platform/gl/sprite.h"
#include "platform/gl/texture.h"
#include "platform/os/window.h"
#include "settings/settings.h"
#include "tests/game_harness.h"
#include "tests/gfx_fixture.h"
#include "tests/test_kind.h"

TEST_KIND("PresentGame", TEST_PROGRAM);

namespace {

// What the window shows after present(), top row first; the window keeps its back buffer
// under the headless video driver.
std::vector<uint32_t> windowPixels(int& width, int& height) {
    SDL_GL_GetDrawableSize(platform::sdlWindow(gameWindow()), &width, &height);
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    std::vector<uint32_t> pixels(rows.size());
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            pixels[static_cast<size_t>(row) * width + column] =
                rows[static_cast<size_t>(height - 1 - row) * width + column] | 0xFF000000u;
        }
    }
    return pixels;
}

class PresentTest : public testing::TestWithParam<ScreenSize> {};

// A frame of four quadrants and a one-pixel grid is shown whole: pixel for pixel where the window
// has the target's size, and each quadrant in its own colour away from the edges when stretched.
TEST_P(PresentTest, TheWindowShowsTheFrameUprightAndWhole) {
    HeadlessScreen screen(GetParam().resolution);
    ASSERT_TRUE(screen.ready());
    const DisplayProfile& displayProfile = screen.displayProfile();
    const uint32_t quadrants[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
    // Painted into a texture of the screen's size, drawn texel for pixel.
    const int screenWidth = displayProfile.screenWidth;
    const int screenHeight = displayProfile.screenHeight;
    platform::Texture* picture =
        platform::createTexture(device, screenWidth, screenHeight, platform::FORMAT_X8R8G8B8);
    ASSERT_NE(picture, nullptr);
    platform::LockedRect locked;
    ASSERT_TRUE(platform::lockRect(picture, 0, locked));
    for (int y = 0; y < screenHeight; ++y) {
        for (int x = 0; x < screenWidth; ++x) {
            // Quadrant 0 is the top left, 1 the top right, 2 the bottom left; a white line every
            // seventh column.
            const int quadrant = (x < screenWidth / 2 ? 0 : 1) + (y < screenHeight / 2 ? 0 : 2);
            static_cast<uint32_t*>(locked.bits)[y * (locked.pitch / 4) + x] =
                x % 7 == 0 ? 0xFFFFFFFFu : quadrants[quadrant];
        }
    }
    platform::unlockRect(picture, 0);
    platform::SpriteBatch* sprites = platform::createSpriteBatch(device);
    ASSERT_NE(sprites, nullptr);
    platform::clearFrame(device, 0xFF000000u);
    platform::beginSprites(sprites);
    platform::drawSprite(sprites, picture, nullptr, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
    platform::endSprites(sprites);
    platform::releaseSpriteBatch(sprites);
    platform::releaseTexture(picture);
    std::vector<uint32_t> frame = screen.frame();
    platform::present(device);
    int width = 0;
    int height = 0;
    std::vector<uint32_t> shown = windowPixels(width, height);
    if (width == displayProfile.screenWidth && height == displayProfile.screenHeight) {
        EXPECT_EQ(shown, frame);
        return;
    }
    const platform::PresentRect rect =
        platform::fitTarget(displayProfile.screenWidth, displayProfile.screenHeight, width, height);
    for (int i = 0; i < 4; ++i) {
        // Between two grid lines, in the middle of the quadrant.
        int frameX = (i % 2) * displayProfile.screenWidth / 2 + displayProfile.screenWidth / 4;
        frameX = frameX - frameX % 7 + 3;
        int frameY = (i / 2) * displayProfile.screenHeight / 2 + displayProfile.screenHeight / 4;
        int x = rect.x + frameX * rect.width / displayProfile.screenWidth;
        int y = rect.y + frameY * rect.height / displayProfile.screenHeight;
        EXPECT_EQ(shown[static_cast<size_t>(y) * width + x], quadrants[i]) << "quadrant " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeScreens, PresentTest, testing::ValuesIn(screenSizes),
                         [](const testing::TestParamInfo<ScreenSize>& param) {
                             return std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

// The game's frames go into its window: through the start (the pictures decoded on threads of
// their own among it) the window stays the one its GL context is current on, on the thread that
// draws. SDL swaps only the current window, silently: without it a real display stays black.
TEST(PresentGame, EveryFrameOfTheGameIsSwappedIntoItsWindow) {
    GameRun run;
    int intoTheWindow = 0;
    EXPECT_EQ(run.run([&](Frame& frame) {
        intoTheWindow += SDL_GL_GetCurrentContext() != nullptr &&
                         SDL_GL_GetCurrentWindow() == platform::sdlWindow(gameWindow());
        if (frame.number == 3) {
            frame.closeWindow();
        }
    }),
              0);
    EXPECT_EQ(intoTheWindow, 3);
}

} // namespace
