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
#include "tests/test_kind.h"

TEST_KIND("RealPanelsTest", TEST_PROGRAM);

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
        testGame().progress.inGame = 1;
        testGame().progress.firstTower = true;
    }
    void TearDown() override { releaseGraphicsResources(); }

    static int cubesInTower() {
        int cubes = 0;
        for (auto& column : testGame().tower.grid) {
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
    buildTower(testGame().tower, testGame().progress);
    ASSERT_EQ(testGame().progress.counters.levelNumber, 1);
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
    buildTower(testGame().tower, testGame().progress);
    ASSERT_NE(testGame().progress.counters.levelNumber, 1);
    expectPanelsShow(readTexture(TEXTURE_INGAMEOPTIONS), atlas,
                     LevelTable[testGame().progress.counters.levelNumber - 1]);

    // The menu tower: eighty black tiles in every panel.
    testGame().progress.inGame = 0;
    buildTower(testGame().tower, testGame().progress);
    LevelRecord allBlack = {};
    std::fill(std::begin(allBlack.target), std::end(allBlack.target), COLOUR_BLACK);
    expectPanelsShow(readTexture(TEXTURE_INGAMEOPTIONS), atlas, allBlack);
}

// Where a target has no cube the panel shows the socket's bare floor: the stone's grain, which
// changes by a few levels from one texel to the next, and no speck darker or lighter than that.
TEST_F(RealPanelsTest, EveryEmptySocketOfEveryLevelShowsAnUnmarkedFloor) {
    Texels atlas = readTexture(TEXTURE_OPTIONS);
    ASSERT_FALSE(atlas.pixels.empty());
    std::vector<uint32_t> canvasPixels(512 * 512);
    const PixelCanvas canvas{canvasPixels.data(), 512, 512, 512};
    const PixelCanvas source{atlas.pixels.data(), 512, 512, atlas.pitch};
    const auto channelStep = [](uint32_t a, uint32_t b) {
        int step = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            step = std::max(step, std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                           static_cast<int>((b >> shift) & 0xFF)));
        }
        return step;
    };
    int emptySockets = 0;
    for (const LevelRecord& level : LevelTable) {
        ColourGrid target;
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            for (int row = 0; row < TOWER_ROWS; ++row) {
                target[column][row] = level.target[column * TOWER_ROWS + row];
            }
        }
        composeTargetPanels(canvas, source, target);
        const Texels painted{canvasPixels, 512};
        for (int panel = 0; panel < 4; ++panel) {
            for (int k = 0; k < 8; ++k) {
                for (int row = 0; row < TOWER_ROWS; ++row) {
                    if (target[(7 * panel + k) % TOWER_COLUMNS][row] != 0) {
                        continue;
                    }
                    ++emptySockets;
                    // Inside the socket's rim: its dark top and left edge, its lit bottom and
                    // right edge.
                    const int left = panelX[panel] + 15 + 17 * k + 1;
                    const int top = panelY[panel] + 22 + 18 * row + 1;
                    int steepest = 0;
                    for (int y = top; y < top + 13; ++y) {
                        for (int x = left; x < left + 14; ++x) {
                            if (x + 1 < left + 14) {
                                steepest = std::max(
                                    steepest, channelStep(painted.at(x, y), painted.at(x + 1, y)));
                            }
                            if (y + 1 < top + 13) {
                                steepest = std::max(
                                    steepest, channelStep(painted.at(x, y), painted.at(x, y + 1)));
                            }
                        }
                    }
                    EXPECT_LE(steepest, 4) << "level " << level.number << " panel " << panel
                                           << " row " << row << " column " << k;
                }
            }
        }
    }
    EXPECT_GT(emptySockets, 30 * 4 * 8); // every level leaves sockets empty
}

struct Uploads {
    int whole = 0; // glTexImage2D
    int parts = 0; // glTexSubImage2D
    long long texels = 0;
};
Uploads uploads;

// INGAMEOPTIONS as the driver holds it, drawn texel for pixel.
std::vector<uint32_t> drawnPanels(const HeadlessScreen& screen) {
    platform::clearFrame(device, 0xFF000000u);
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
    buildTower(testGame().tower, testGame().progress);
    ASSERT_EQ(testGame().progress.counters.levelNumber, 1);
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

    buildTower(testGame().tower, testGame().progress);
    ASSERT_NE(testGame().progress.counters.levelNumber, 1);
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
        testGame().progress.inGame = 1;
        testGame().progress.firstTower = true;
        buildTower(testGame().tower, testGame().progress);
        unlockTexturePixels(test.heldElsewhere);
        // The tower itself is built all the same.
        EXPECT_EQ(cubesInTower(), 144);
        EXPECT_EQ(testGame().progress.counters.spirit, 12);
        // Neither texture was left locked, and the canvas is untouched.
        const Texels canvas = readTexture(TEXTURE_INGAMEOPTIONS);
        ASSERT_FALSE(canvas.pixels.empty());
        EXPECT_TRUE(allTransparentBlack(canvas));
        EXPECT_FALSE(readTexture(TEXTURE_OPTIONS).pixels.empty());
    }

    // Without the textures at all the tower is still built.
    releaseGraphicsResources();
    testGame().progress.inGame = 0;
    buildTower(testGame().tower, testGame().progress);
    EXPECT_EQ(cubesInTower(), 280);
}

} // namespace
