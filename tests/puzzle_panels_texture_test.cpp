// The target panels painted by buildTower into the game's own INGAMEOPTIONS texture from its own
// OPTIONS atlas, and what happens when either texture cannot be locked.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "graphics/graphics_resources.h"
#include "platform/gl/sprite.h"
#include "puzzle/levels.h"
#include "puzzle_test_support.h"
#include "tests/gfx_fixture.h"
#include "tests/gl_call_count.h"

namespace {

constexpr int panelX[4] = {0, 0, 256, 256};
constexpr int panelY[4] = {0, 256, 0, 256};
constexpr int tileTop[9] = {0, 430, 412, 393, 375, 357, 339, 321, 303};

struct Texels {
    std::vector<uint32_t> pixels;
    int pitch = 0;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * pitch + x]; }
};

// A copy of a texture's memory; empty when it cannot be locked.
Texels readTexture(TextureId id) {
    Texels texels;
    PixelCanvas canvas;
    if (!lockTexturePixels(id, canvas, PIXELS_READ_ONLY)) {
        return texels;
    }
    texels.pitch = canvas.pitch;
    texels.pixels.assign(canvas.pixels, canvas.pixels + canvas.pitch * canvas.height);
    unlockTexturePixels(id);
    return texels;
}

bool allTransparentBlack(const Texels& texels) {
    for (uint32_t pixel : texels.pixels) {
        if (pixel != 0) {
            return false;
        }
    }
    return true;
}

// Each panel holds the stone frame with the level's target tiles on it, texel for texel.
void expectPanelsShow(const Texels& canvas, const Texels& atlas, const LevelRecord& level) {
    for (int panel = 0; panel < 4; ++panel) {
        SCOPED_TRACE(testing::Message() << "level " << level.number << " panel " << panel);
        int opaqueFrame = 0;
        int wrong = 0;
        for (int y = 0; y < 217; ++y) {
            for (int x = 0; x < 166; ++x) {
                // The tile that covers this texel, if any; else the stone frame.
                uint32_t expected = atlas.at(x, 295 + y);
                const int k = (x - 15) / 17;
                const int row = (y - 22) / 18;
                const bool inTile = x >= 15 && y >= 22 && k < 8 && row < 10 && (x - 15) % 17 < 16 &&
                                    (y - 22) % 18 < 15;
                if (inTile) {
                    const int column = (7 * panel + k) % TOWER_COLUMNS;
                    const CrystalColor colour = level.target[column * TOWER_ROWS + row];
                    if (colour != 0) {
                        expected = atlas.at(171 + (x - 15) % 17, tileTop[colour] + (y - 22) % 18);
                    }
                }
                wrong += canvas.at(panelX[panel] + x, panelY[panel] + y) != expected;
                opaqueFrame += !inTile && (expected >> 24) == 0xFF;
            }
        }
        EXPECT_EQ(wrong, 0);
        // The frame is a picture, not key grey turned transparent.
        EXPECT_GT(opaqueFrame, 166 * 217 / 4);
    }
}

class RealPanelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ready());
        ASSERT_NE(platform::findResource(platform::RESOURCE_PICTURE, 170).bytes, nullptr);
        ASSERT_TRUE(createGraphicsResources()) << folder.loggedMessage();
        resetPuzzleState(41);
        inGame = 1;
        firstTower = true;
    }
    void TearDown() override { releaseGraphicsResources(); }

    static int cubesInTower() {
        int cubes = 0;
        for (auto& column : towerGrid) {
            for (TowerCell& cell : column) {
                cubes += cell.colour != 0;
            }
        }
        return cubes;
    }

    ScratchFolder folder;
    HeadlessScreen screen{1};
};

TEST_F(RealPanelsTest, EachTowerPaintsFramesAndTargetTilesFromTheAtlas) {
    const Texels atlas = readTexture(TEXTURE_OPTIONS);
    ASSERT_FALSE(atlas.pixels.empty());
    // The eight colour tiles differ from one another, so a tile tells its colour.
    for (int a = 1; a <= 8; ++a) {
        for (int b = a + 1; b <= 8; ++b) {
            EXPECT_NE(atlas.at(171 + 8, tileTop[a] + 7), atlas.at(171 + 8, tileTop[b] + 7))
                << "tiles " << a << " and " << b;
        }
    }
    buildTower();
    ASSERT_EQ(gameCounters.levelNumber, 1);
    const Texels canvas = readTexture(TEXTURE_INGAMEOPTIONS);
    ASSERT_FALSE(canvas.pixels.empty());

    expectPanelsShow(canvas, atlas, LevelTable[0]);
    // Level 1's target: column 0 shows black on top, magenta below it; column 7 (the right edge
    // of panel 0 and the left edge of panel 1) the same.
    EXPECT_EQ(canvas.at(15 + 8, 22 + 7), atlas.at(171 + 8, tileTop[1] + 7));
    EXPECT_EQ(canvas.at(15 + 8, 22 + 18 + 7), atlas.at(171 + 8, tileTop[2] + 7));
    EXPECT_EQ(canvas.at(15 + 17 * 7 + 8, 22 + 7), atlas.at(171 + 8, tileTop[1] + 7));
    EXPECT_EQ(canvas.at(15 + 8, 256 + 22 + 7), atlas.at(171 + 8, tileTop[1] + 7));
    EXPECT_EQ(canvas.at(15 + 8, 22 + 7) >> 24, 0xFFu);

    // Outside the four panels the texture stays transparent black.
    const int outside[][2] = {{166, 0}, {255, 100}, {100, 217}, {0, 255}, {422, 300}, {511, 511}};
    for (const auto& point : outside) {
        EXPECT_EQ(canvas.at(point[0], point[1]), 0u) << point[0] << "," << point[1];
    }
    int transparent = 0;
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            const bool inPanel = (x % 256) < 166 && (y % 256) < 217;
            transparent += !inPanel && canvas.at(x, y) == 0;
        }
    }
    EXPECT_EQ(transparent, 512 * 512 - 4 * 166 * 217);

    // The next tower paints its own target over the whole of each panel: nothing of level 1's
    // tiles is left where its target has none.
    buildTower();
    ASSERT_NE(gameCounters.levelNumber, 1);
    expectPanelsShow(readTexture(TEXTURE_INGAMEOPTIONS), atlas,
                     LevelTable[gameCounters.levelNumber - 1]);

    // The menu tower: eighty black tiles in every panel.
    inGame = 0;
    buildTower();
    LevelRecord allBlack = {};
    std::fill(std::begin(allBlack.target), std::end(allBlack.target), COLOUR_BLACK);
    expectPanelsShow(readTexture(TEXTURE_INGAMEOPTIONS), atlas, allBlack);
}

struct Uploads {
    int whole = 0; // glTexImage2D
    int parts = 0; // glTexSubImage2D
    long long texels = 0;
};
Uploads uploads;

// INGAMEOPTIONS as the driver holds it, drawn texel for pixel.
std::vector<uint32_t> drawnPanels(const HeadlessScreen& screen) {
    platform::clear(device, platform::CLEAR_TARGET, 0xFF000000u, 1.0f);
    platform::beginSprites(graphics().spriteBatch);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_INGAMEOPTIONS],
                         nullptr, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
    platform::endSprites(graphics().spriteBatch);
    return screen.frame();
}

// The atlas the panels are painted from is only read; of the panels' texture only the rectangle
// the tower's targets changed goes to the driver, and it then holds what a whole upload would.
TEST_F(RealPanelsTest, ATowerStartSendsTheDriverOnlyWhatItsTargetsChanged) {
    countGlCalls();
    CountedGl<& epoxy_glTexImage2D>::check = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint,
                                                GLenum, GLenum, const void*) { ++uploads.whole; };
    CountedGl<& epoxy_glTexSubImage2D>::check = [](GLenum, GLint, GLint, GLint, GLsizei width,
                                                   GLsizei height, GLenum, GLenum, const void*) {
        ++uploads.parts;
        uploads.texels += static_cast<long long>(width) * height;
    };
    buildTower();
    ASSERT_EQ(gameCounters.levelNumber, 1);
    EXPECT_EQ(uploads.whole, 0);
    EXPECT_EQ(uploads.parts, 1);
    // The four framed panels, less the frames' transparent edges, which were so already.
    const long long panels = (256 + 166) * (256 + 217);
    EXPECT_LE(uploads.texels, panels);
    EXPECT_GT(uploads.texels, panels * 9 / 10);
    const long long first = uploads.texels;
    const std::vector<uint32_t> sent = drawnPanels(screen);

    uploads = {};
    static ColourGrid levelOne;
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            levelOne[column][row] =
                static_cast<CrystalColor>(LevelTable[0].target[column * TOWER_ROWS + row]);
        }
    }
    composeTargetPanels(levelOne);
    EXPECT_EQ(uploads.parts, 0) << "the same targets change nothing";

    buildTower();
    ASSERT_NE(gameCounters.levelNumber, 1);
    EXPECT_EQ(uploads.whole, 0);
    EXPECT_EQ(uploads.parts, 1);
    EXPECT_LT(uploads.texels, first) << "the tiles alone";
    countGlCalls(false);
    const std::vector<uint32_t> next = drawnPanels(screen);
    EXPECT_NE(next, sent);
    PixelCanvas canvas;
    ASSERT_TRUE(lockTexturePixels(TEXTURE_INGAMEOPTIONS, canvas));
    unlockTexturePixels(TEXTURE_INGAMEOPTIONS); // all of it
    EXPECT_EQ(drawnPanels(screen), next);
}

TEST_F(RealPanelsTest, ALockThatFailsPaintsNothingAndLeavesBothTexturesUsable) {
    struct Case {
        TextureId heldElsewhere;
    };
    for (const Case test : {Case{TEXTURE_OPTIONS}, Case{TEXTURE_INGAMEOPTIONS}}) {
        SCOPED_TRACE(testing::Message() << "texture " << test.heldElsewhere << " already locked");
        PixelCanvas held;
        ASSERT_TRUE(lockTexturePixels(test.heldElsewhere, held));
        inGame = 1;
        firstTower = true;
        buildTower();
        unlockTexturePixels(test.heldElsewhere);
        // The tower itself is built all the same.
        EXPECT_EQ(cubesInTower(), 144);
        EXPECT_EQ(gameCounters.spirit, 12);
        // Neither texture was left locked, and the canvas is untouched.
        const Texels canvas = readTexture(TEXTURE_INGAMEOPTIONS);
        ASSERT_FALSE(canvas.pixels.empty());
        EXPECT_TRUE(allTransparentBlack(canvas));
        EXPECT_FALSE(readTexture(TEXTURE_OPTIONS).pixels.empty());
    }

    // Without the textures at all the tower is still built.
    releaseGraphicsResources();
    inGame = 0;
    buildTower();
    EXPECT_EQ(cubesInTower(), 280);
}

} // namespace
