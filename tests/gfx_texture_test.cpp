/*
 * Checks how pictures in memory become textures and how sprites draw them, by comparing exact
 * texels and exact screen pixels. A test paints a small PNG from a function of x and y, loads it
 * plain or with a colour key, then either copies the texels out through a lock or draws the
 * texture and reads back the 640 x 480 frame. The fixture owns the screen and the sprite batch and
 * starts each test on opaque black, which the pixel counts rely on. Textures belong to the test
 * that loaded them and are released there, while injected faults are cleared after each test.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "platform/gl/pipeline.h"
#include "platform/gl/sprite.h"
#include "platform/gl/texture.h"
#include "platform/gl/vertex_buffer.h"
#include "platform/os/faults.h"
#include "settings/settings.h"
#include "tests/gfx_fixture.h"

using namespace platform;

namespace {

// Opaque grey, 0x27 in each channel. The tests paint it as a background and loadKeyed passes it as
// the colour to remove.
constexpr uint32_t KEY = 0xFF272727u;

// Copies level 0 into a packed array, so that texel (x, y) is at y * width + x whatever the row
// pitch of the lock. Width and height are results, not inputs. The texture must be lockable and
// hold 32-bit texels.
std::vector<uint32_t> texelsOf(Texture* texture, int& width, int& height) {
    SurfaceDesc desc;
    LockedRect locked;
    EXPECT_TRUE(getLevelDesc(texture, 0, desc));
    EXPECT_TRUE(lockRect(texture, 0, locked));
    width = desc.width;
    height = desc.height;
    std::vector<uint32_t> texels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // The pitch is in bytes and may exceed the visible row, so rows are stepped by pitch / 4
        // texels but only width of them are copied.
        std::copy_n(static_cast<const uint32_t*>(locked.bits) + y * (locked.pitch / 4), width,
                    &texels[static_cast<size_t>(y) * width]);
    }
    unlockRect(texture, 0);
    return texels;
}

// The screen is a member, so it exists before SetUp makes the sprite batch on the device and is
// destroyed after TearDown has released that batch.
class TextureTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ready());
        sprites = createSpriteBatch(device);
        ASSERT_NE(sprites, nullptr);
        // The tests count pixels that differ from this black, or that match a drawn colour, so the
        // frame has to start uniform.
        clearFrame(device, 0xFF000000u);
    }
    void TearDown() override {
        releaseSpriteBatch(sprites);
        // Faults injected by one test would otherwise still be set when the next one loads its
        // textures.
        clearFaults();
    }
    Texture* load(const std::vector<unsigned char>& png) {
        return createTextureFromPicture(device, png.data(), png.size());
    }
    Texture* loadKeyed(const std::vector<unsigned char>& png, ImageFilter filter) {
        return createTextureFromPictureKeyed(device, png.data(), png.size(), KEY, filter);
    }
    // Draws one sprite in a batch of its own, so two calls never share a batch. A null scaling
    // means one pixel per texel and a null source means the whole texture.
    void drawWhole(Texture* texture, const glm::vec2* scaling, glm::vec2 at, uint32_t colour,
                   const SpriteRect* source = nullptr) {
        beginSprites(sprites);
        drawSprite(sprites, texture, source, scaling, nullptr, 0.0f, &at, colour);
        endSprites(sprites);
    }

    HeadlessScreen screen{0};
    SpriteBatch* sprites = nullptr;
};

} // namespace

// Each side grows to the next power of two by itself: 800 becomes 1024 and 600 becomes 1024, so
// the shape is not kept.
TEST_F(TextureTest, PicturesAreStretchedOverPowerOfTwoTextures) {
    auto halves = makePng(800, 600, [](int x, int) { return x < 400 ? 0xFFFF0000u : 0xFF0000FFu; });
    Texture* backdrop = load(halves);
    ASSERT_NE(backdrop, nullptr);
    int width = 0;
    int height = 0;
    std::vector<uint32_t> texels = texelsOf(backdrop, width, height);
    EXPECT_EQ(width, 1024);
    EXPECT_EQ(height, 1024);
    SurfaceDesc desc;
    getLevelDesc(backdrop, 0, desc);
    // The picture has no transparent pixel, so the format without alpha is expected.
    EXPECT_EQ(desc.format, FORMAT_X8R8G8B8);
    // Stretched, not padded: the far corner is the picture's, and the halves meet at the middle.
    EXPECT_EQ(texels[0], 0xFFFF0000u);
    EXPECT_EQ(texels[1023 * 1024 + 1023], 0xFF0000FFu);
    // The seam at x = 400 of 800 lands at 512 of 1024. Columns 509 and 514 lie just off it, at
    // about 398 and 402 in the picture, so filtering across the seam does not touch them.
    EXPECT_EQ(texels[700 * 1024 + 509], 0xFFFF0000u);
    EXPECT_EQ(texels[700 * 1024 + 514], 0xFF0000FFu);
    releaseTexture(backdrop);

    // Green holds x and blue holds y, so a texel tells where it came from: (200, 37) is
    // 0xFF00C825. A picture already 256 x 256 must arrive without any change.
    auto atlas = makePng(256, 256, [](int x, int y) { return 0xFF000000u | (x << 8) | y; });
    Texture* same = load(atlas);
    ASSERT_NE(same, nullptr);
    texels = texelsOf(same, width, height);
    EXPECT_EQ(width, 256);
    EXPECT_EQ(texels[37 * 256 + 200], 0xFF000000u | (200 << 8) | 37);
    releaseTexture(same);

    // Alpha 0x80 in the picture is what selects the format with an alpha channel.
    auto translucent = makePng(16, 16, [](int, int) { return 0x80FFFFFFu; });
    Texture* withAlpha = load(translucent);
    ASSERT_NE(withAlpha, nullptr);
    getLevelDesc(withAlpha, 0, desc);
    EXPECT_EQ(desc.format, FORMAT_A8R8G8B8);
    releaseTexture(withAlpha);
}

TEST_F(TextureTest, ColourKeyTurnsExactlyTheKeyGreyTransparentBeforeResizing) {
    // Grey everywhere except a white square from 100 to 199 on both axes and one pixel whose blue
    // is a single step above the key.
    auto atlas = makePng(512, 512, [](int x, int y) {
        if (x == 10 && y == 10)
            return 0xFF272728u; // near the key, kept
        return x >= 100 && x < 200 && y >= 100 && y < 200 ? 0xFFFFFFFFu : KEY;
    });
    Texture* options = loadKeyed(atlas, IMAGEFILTER_NONE);
    ASSERT_NE(options, nullptr);
    SurfaceDesc desc;
    getLevelDesc(options, 0, desc);
    // The source picture is fully opaque, yet the keyed texture needs alpha to hold its
    // transparent texels.
    EXPECT_EQ(desc.format, FORMAT_A8R8G8B8);
    int width = 0;
    int height = 0;
    std::vector<uint32_t> texels = texelsOf(options, width, height);
    EXPECT_EQ(width, 512);
    // A keyed texel becomes zero in all four channels. Keeping the grey with alpha 0 would let it
    // bleed into filtered edges.
    EXPECT_EQ(texels[0], 0u);
    EXPECT_EQ(texels[511 * 512 + 511], 0u);
    EXPECT_EQ(texels[10 * 512 + 10], 0xFF272728u);
    EXPECT_EQ(texels[150 * 512 + 150], 0xFFFFFFFFu);
    releaseTexture(options);

    // Without an image filter a smaller picture sits at the top left of transparent black.
    auto small = makePng(300, 200, [](int, int) { return 0xFF00FF00u; });
    Texture* placed = loadKeyed(small, IMAGEFILTER_NONE);
    ASSERT_NE(placed, nullptr);
    texels = texelsOf(placed, width, height);
    EXPECT_EQ(width, 512);
    EXPECT_EQ(height, 256);
    // The picture's last texel is (299, 199). The next column and the next row are the first ones
    // beyond it, so a placement wrong by one shows.
    EXPECT_EQ(texels[199 * 512 + 299], 0xFF00FF00u);
    EXPECT_EQ(texels[199 * 512 + 300], 0u);
    EXPECT_EQ(texels[200 * 512 + 0], 0u);
    releaseTexture(placed);

    // Stretched, the edges fade towards transparent black, never towards the grey.
    auto stripes = makePng(3, 3, [](int x, int) { return x == 1 ? KEY : 0xFFFFFFFFu; });
    Texture* faded = loadKeyed(stripes, IMAGEFILTER_LINEAR);
    ASSERT_NE(faded, nullptr);
    texels = texelsOf(faded, width, height);
    ASSERT_EQ(width, 4);
    for (uint32_t texel : texels) {
        uint32_t alpha = texel >> 24;
        // White is 0xFFFFFFFF and a keyed texel is 0, so any mix of them has blue equal to alpha.
        // Keying after the resize would break this: a half mix of white and the grey is blue 0x93
        // with alpha 0xFF.
        EXPECT_EQ(texel & 0xFFu, alpha) << std::hex << texel;
    }
    releaseTexture(faded);
}

TEST_F(TextureTest, UnreadablePicturesAndFailingCardsGiveNoTexture) {
    // Begins like a PNG signature but goes wrong after four bytes, and ends there.
    const unsigned char damaged[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    EXPECT_EQ(createTextureFromPicture(device, damaged, sizeof damaged), nullptr);
    EXPECT_EQ(createTextureFromPictureKeyed(device, damaged, sizeof damaged, KEY, IMAGEFILTER_NONE),
              nullptr);
    EXPECT_EQ(createTextureFromPicture(device, nullptr, 0), nullptr);
    auto plain = makePng(4, 4, [](int, int) { return KEY; });
    // With this fault the load still succeeds but falls back to another format, and such a texture
    // refuses to be locked, so texelsOf cannot be used on it.
    injectFault(FAULT_TEXTURE_32BIT);
    Texture* narrow = loadKeyed(plain, IMAGEFILTER_NONE);
    ASSERT_NE(narrow, nullptr);
    SurfaceDesc desc;
    getLevelDesc(narrow, 0, desc);
    EXPECT_NE(desc.format, FORMAT_A8R8G8B8);
    LockedRect locked;
    EXPECT_FALSE(lockRect(narrow, 0, locked));
    releaseTexture(narrow);
    // Here creation itself fails, and the caller gets null for a picture that is perfectly
    // readable.
    injectFault(FAULT_TEXTURE_CREATE);
    EXPECT_EQ(load(plain), nullptr);
}

TEST_F(TextureTest, BackdropDrawnWithTheSpriteScaleCovers640By483Pixels) {
    auto white = makePng(800, 600, [](int, int) { return 0xFFFFFFFFu; });
    Texture* backdrop = load(white);
    ASSERT_NE(backdrop, nullptr);
    // The 800 x 600 picture fills a 1024 x 1024 texture, and the sprite scale applies to texture
    // texels: 640 across means a factor of 0.625.
    glm::vec2 scale(screen.displayProfile().spriteScale.x, screen.displayProfile().spriteScale.y);
    // 640 x 483.3: shifted up by three rows it still fills the screen, by four it does not.
    drawWhole(backdrop, &scale, glm::vec2(0.0f, -3.0f), 0xFFFFFFFFu);
    std::vector<uint32_t> frame = screen.frame();
    // 483.3 - 3 leaves 480.3 rows, enough for all 480.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xFFFFFFFFu), 640 * 480);
    // White left from the first draw would be counted again.
    clearFrame(device, 0xFF000000u);
    drawWhole(backdrop, &scale, glm::vec2(-1.0f, -4.0f), 0xFFFFFFFFu);
    frame = screen.frame();
    // One column is lost at the right. 483.3 - 4 leaves 479.3 rows, which misses the centre of the
    // last row at 479.5, so 479 rows are lit.
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xFFFFFFFFu), 639 * 479);
    // Bottom left and top right corners: the uncovered row and the uncovered column.
    EXPECT_EQ(frame[479 * 640], 0xFF000000u);
    EXPECT_EQ(frame[639], 0xFF000000u);
    // A quarter of the scale covers a quarter of 640 x 483, rounded by pixel centres.
    clearFrame(device, 0xFF000000u);
    glm::vec2 quarter = scale * 0.25f;
    drawWhole(backdrop, &quarter, glm::vec2(0.0f, 0.0f), 0xFFFFFFFFu);
    frame = screen.frame();
    int width = 0;
    int height = 0;
    // Measures the white run from the origin along the top row, then down the left column. Either
    // size stays 0 if the first pixel is not white.
    for (int x = 0; x < 640 && frame[x] == 0xFFFFFFFFu; ++x) {
        width = x + 1;
    }
    for (int y = 0; y < 480 && frame[y * 640] == 0xFFFFFFFFu; ++y) {
        height = y + 1;
    }
    EXPECT_EQ(width, 160);
    EXPECT_EQ(height, 121); // 120.8 rows: the 121st row's centre lies inside
    releaseTexture(backdrop);
}

TEST_F(TextureTest, SpritesMapTexelsOneToOneAtScaleOne) {
    // Red and green carry the position, at most 7 * 30 = 210. The constant blue of 7 keeps texel
    // (0, 0) distinct from the black background, so it is counted as lit.
    auto texelColour = [](int x, int y) {
        return 0xFF000000u | (x * 30u << 16) | (y * 30u << 8) | 7u;
    };
    auto picture = makePng(8, 8, texelColour);
    Texture* texture = load(picture);
    ASSERT_NE(texture, nullptr);
    drawWhole(texture, nullptr, glm::vec2(10.0f, 20.0f), 0xFFFFFFFFu);
    // Left, top, right, bottom, with the last two exclusive: a 4 x 4 piece.
    SpriteRect cut{2, 3, 6, 7};
    drawWhole(texture, nullptr, glm::vec2(100.0f, 50.0f), 0xFFFFFFFFu, &cut);
    std::vector<uint32_t> frame = screen.frame();
    int lit = 0;
    for (uint32_t pixel : frame) {
        lit += pixel != 0xFF000000u;
    }
    // 8 x 8 for the whole picture and 4 x 4 for the piece; an extra or missing edge pixel changes
    // the sum.
    EXPECT_EQ(lit, 64 + 16);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // Exact equality holds only if texel centres meet pixel centres; half a texel off
            // would blend neighbours.
            EXPECT_EQ(frame[(20 + y) * 640 + 10 + x], texelColour(x, y)) << x << "," << y;
        }
    }
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // The piece's own corner, texel (2, 3), lands on the requested position (100, 50).
            EXPECT_EQ(frame[(50 + y) * 640 + 100 + x], texelColour(2 + x, 3 + y));
        }
    }
    releaseTexture(texture);
}

TEST_F(TextureTest, SpritesBlendOverTheSceneIgnoringDepthFogAndCulling) {
    // A white 32 x 32 square inside a 64 x 64 picture of the key colour.
    auto atlas = makePng(64, 64, [](int x, int y) {
        return x >= 16 && x < 48 && y >= 16 && y < 48 ? 0xFFFFFFFFu : KEY;
    });
    Texture* options = loadKeyed(atlas, IMAGEFILTER_NONE);
    ASSERT_NE(options, nullptr);
    // A pass that would hide or change a 3D draw completely: the depth cleared to the nearest,
    // everything fogged black, no blending.
    Pass game;
    game.fog = {true, 0xFF000000u, -2.0f, -1.0f};
    game.cull = CULL_COUNTER_CLOCKWISE;
    applyPass(device, game);
    clearFrame(device, 0xFF00A000u, 0.0f);
    drawWhole(options, nullptr, glm::vec2(100.0f, 100.0f), 0x80FF0000u);
    std::vector<uint32_t> frame = screen.frame();
    // Outside the square the key colour is transparent: the green frame shows untouched.
    EXPECT_EQ(frame[105 * 640 + 105], 0xFF00A000u);
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xFF00A000u), 640 * 480 - 32 * 32);
    uint32_t inside = frame[130 * 640 + 130];
    // The sprite colour multiplies white, giving red at alpha 128/255. Over green 160 this leaves
    // red 128 and green 160 * 127/255, about 80; one step is allowed for rounding.
    EXPECT_NEAR(static_cast<int>((inside >> 16) & 0xFF), 128, 1);
    EXPECT_NEAR(static_cast<int>((inside >> 8) & 0xFF), 80, 1);
    releaseTexture(options);
}

TEST_F(TextureTest, SpritesLeaveTheDepthBufferToThe3DPassesAfterThem) {
    auto white = makePng(64, 64, [](int, int) { return 0xFFFFFFFFu; });
    Texture* picture = load(white);
    ASSERT_NE(picture, nullptr);
    VertexBuffer* buffer = createVertexBuffer(device, 6 * sizeof(CubeVertex));
    ASSERT_NE(buffer, nullptr);
    // Depth tested and written; the sprites draw in their own pass and leave this one applied.
    applyPass(device, Pass{});
    // With identity matrices the vertices are already clip coordinates, so -1 to 1 spans the
    // screen and z = 0.99 lies almost at the far plane.
    setWorldMatrix(device, matrixIdentity());
    setViewMatrix(device, matrixIdentity());
    setProjectionMatrix(device, matrixIdentity());
    clearFrame(device, 0xFF000000u);
    // The backdrop first, as every screen draws it, then a far 3D quad over the whole screen.
    drawWhole(picture, nullptr, glm::vec2(100.0f, 100.0f), 0xFFFFFFFFu);
    void* data = nullptr;
    ASSERT_TRUE(lockVertexBuffer(buffer, 0, 0, &data, VERTEX_LOCK_REWRITE));
    const uint32_t green = 0xFF00FF00u;
    // Two triangles wound the same way, so culling treats both halves of the quad alike.
    const CubeVertex quad[6] = {{-1, -1, 0.99f, green, 0, 0}, {-1, 1, 0.99f, green, 0, 0},
                                {1, -1, 0.99f, green, 0, 0},  {-1, 1, 0.99f, green, 0, 0},
                                {1, 1, 0.99f, green, 0, 0},   {1, -1, 0.99f, green, 0, 0}};
    std::copy_n(quad, 6, static_cast<CubeVertex*>(data));
    unlockVertexBuffer(buffer);
    drawTriangles(device, buffer, 0, 2);
    // This pixel lies under the sprite, which covers 100 to 163. Had the sprite written a nearer
    // depth, the quad would fail the test and white would remain. The pixel at (10, 10) shows that
    // the quad drew at all.
    EXPECT_EQ(screen.pixel(130, 130), green);
    EXPECT_EQ(screen.pixel(10, 10), green);
    releaseVertexBuffer(buffer);
    releaseTexture(picture);
}

TEST_F(TextureTest, OpaqueTexturesBlendWheneverASpriteOfTheBatchIsTranslucent) {
    auto white = makePng(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    Texture* texture = load(white);
    ASSERT_NE(texture, nullptr);
    // The texture has no alpha, so translucency comes from the sprite colours alone. The mixed
    // pairs, in both orders, show that neither the first nor the last sprite decides for the
    // batch.
    struct Case {
        uint32_t first;
        uint32_t second;
    } cases[] = {{0xFFFF0000u, 0xFFFF0000u},
                 {0x80FF0000u, 0x80FF0000u},
                 {0xFFFF0000u, 0x80FF0000u},
                 {0x80FF0000u, 0xFFFF0000u}};
    for (const Case& c : cases) {
        clearFrame(device, 0xFF00A000u);
        beginSprites(sprites);
        const glm::vec2 left(10.0f, 10.0f);
        const glm::vec2 right(30.0f, 10.0f);
        drawSprite(sprites, texture, nullptr, nullptr, nullptr, 0.0f, &left, c.first);
        drawSprite(sprites, texture, nullptr, nullptr, nullptr, 0.0f, &right, c.second);
        endSprites(sprites);
        const std::vector<uint32_t> frame = screen.frame();
        // Goes by address, not value, because both colours are equal in two of the cases and the
        // address tells which sprite is meant.
        for (const uint32_t* colour : {&c.first, &c.second}) {
            const int x = colour == &c.first ? 14 : 34;
            const uint32_t pixel = frame[14 * 640 + x];
            // An opaque sprite must stay exact even when its neighbour makes the batch blend.
            if ((*colour >> 24) == 0xFF) {
                EXPECT_EQ(pixel, 0xFFFF0000u) << std::hex << c.first << " " << c.second;
            } else {
                EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 128, 1);
                EXPECT_NEAR(static_cast<int>((pixel >> 8) & 0xFF), 80, 1);
            }
        }
    }
    releaseTexture(texture);
}

TEST_F(TextureTest, ATextureWithoutItsMemoryCopyStillDrawsButCannotBeLocked) {
    auto white = makePng(8, 8, [](int, int) { return 0xFFFFFFFFu; });
    Texture* texture = load(white);
    ASSERT_NE(texture, nullptr);
    // Gives up the copy in memory that a lock hands out. The failed lock must leave bits null, and
    // drawing must still light all 8 x 8 pixels.
    releaseTexturePixels(texture);
    LockedRect locked;
    EXPECT_FALSE(lockRect(texture, 0, locked));
    EXPECT_EQ(locked.bits, nullptr);
    drawWhole(texture, nullptr, glm::vec2(10.0f, 10.0f), 0xFFFFFFFFu);
    const std::vector<uint32_t> frame = screen.frame();
    EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xFFFFFFFFu), 64);
    releaseTexture(texture);
}
