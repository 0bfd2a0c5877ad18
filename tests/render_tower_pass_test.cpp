/*
 * Renders the tower on a headless screen and judges the result by its pixels: picking bands, fog,
 * particle blending, face culling and independence from earlier draws. A scene object installs
 * textures and buffers as the shared graphics resources; tests fill a shared grid, build vertices
 * from it for an angle, draw, and read the frame back. Passes draw whatever the latest build left,
 * so a cube placed later shows only after another build. Tests that swap shared resources must put
 * the scene's own back before it is destroyed.
 */
#include <memory>

#include <gtest/gtest.h>

#include "fx/particle_system.h"
#include "graphics/graphics_resources.h"
#include "graphics/passes.h"
#include "platform/gl/pipeline.h"
#include "platform/gl/sprite.h"
#include "puzzle/picking.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"
#include "tests/gfx_fixture.h"
#include "tests/test_kind.h"

TEST_KIND("TowerPasses", TEST_PROGRAM);

namespace {

// Quarter turns, indexed by the side each one brings to the front.
const float restingAngles[4] = {0.0f, 1.571f, 3.142f, 4.713f};

// Packs a cube's place into its colour: k in red, row in green, and 0x40 in blue as the sign of a
// marked pixel. For k = 2, row = 4 that is red 72 and green 100, or 0xFF486440. Red reaches at
// most 192 and green 200, so neither spills into the next channel.
uint32_t cubeMark(int k, int row) {
    return 0xFF000000u | static_cast<uint32_t>((k + 1) * 24) << 16 |
           static_cast<uint32_t>((row + 1) * 20) << 8 | 0x40u;
}

// White leaves the vertex colours unchanged when multiplied in, so tests can expect exact pixel
// values. The caller must release the texture.
platform::Texture* whiteTexture() {
    platform::Texture* texture = platform::createTexture(device, 16, 16, platform::FORMAT_X8R8G8B8);
    platform::LockedRect locked;
    EXPECT_TRUE(platform::lockRect(texture, 0, locked));
    std::fill_n(static_cast<uint32_t*>(locked.bits), 16 * 16, 0xFFFFFFFFu);
    platform::unlockRect(texture, 0);
    return texture;
}

// The tower the scenes draw.
TowerGrid sceneTower;

// The gameplay scene over white textures, the tower built from sceneTower.
class TowerScene {
  public:
    explicit TowerScene(int32_t resolution) : screen(resolution) {
        // Without a screen nothing is created, and ready() then reports false.
        if (!screen.ready()) {
            return;
        }
        GraphicsResources own;
        own.textures[TEXTURE_CRYSTAL] = whiteTexture();
        own.textures[TEXTURE_PARTICLE] = whiteTexture();
        own.towerVB = createDynamicBuffer(TOWER_VB_VERTICES);
        own.particleVB = createDynamicBuffer(PARTICLE_VB_VERTICES);
        // Installed before the scene is set up and before anything is drawn, since builds and
        // passes reach textures and buffers through graphics().
        useGraphicsResources(own);
        clearTestTower(sceneTower);
        setupTowerScene(screen.displayProfile(), 2);
    }
    // Releases what graphics() holds at this moment, not what the constructor made. The screen is
    // a member and so is destroyed only after this body has run.
    ~TowerScene() {
        for (TextureId id : {TEXTURE_CRYSTAL, TEXTURE_PARTICLE}) {
            platform::releaseTexture(graphics().textures[id]);
        }
        platform::releaseVertexBuffer(graphics().towerVB);
        platform::releaseVertexBuffer(graphics().particleVB);
        useGraphicsResources({});
    }
    bool ready() const { return screen.ready() && graphics().towerVB && graphics().particleVB; }
    // The scene at the angle, with the particle buffer's first triangles drawn after the tower.
    std::vector<uint32_t> render(float angle, int particleTriangles = 0) {
        drawTowerScene(sceneTower, angle, particleTriangles);
        return screen.frame();
    }
    // The tower alone at the angle as the tower pass draws it, but without its fog.
    std::vector<uint32_t> renderUnfogged(float angle) {
        // Goes through the steps by hand because the fog is part of the pass: build, clear, apply
        // the altered pass, then turn, texture and draw the runs the build recorded.
        buildTowerVertices(sceneTower, angle);
        // A copy, so the shared pass keeps its fog for the next ordinary render.
        platform::Pass clearView = TOWER_PASS;
        clearView.fog.on = false;
        platform::clearFrame(device, 0xFF000000u);
        platform::applyPass(device, withSceneFilter(clearView));
        platform::setWorldMatrix(device, platform::matrixRotationY(angle));
        platform::setTexture(device, graphics().textures[TEXTURE_CRYSTAL]);
        platform::drawTriangleRuns(device, graphics().towerVB, towerDrawRuns().runs,
                                   static_cast<uint32_t>(towerDrawRuns().count));
        return screen.frame();
    }

    HeadlessScreen screen;
};

// Runs each test once per screen size, with a new scene every time so that no resources carry
// over.
class TowerPassTest : public ::testing::TestWithParam<ScreenSize> {
  protected:
    void SetUp() override {
        scene = std::make_unique<TowerScene>(GetParam().resolution);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so tests may use the scene
        // unchecked.
        ASSERT_TRUE(scene->ready());
    }
    void TearDown() override { scene.reset(); }
    std::vector<uint32_t> render(float angle) { return scene->render(angle); }

    std::unique_ptr<TowerScene> scene;
};

} // namespace

// GoogleTest finds this by argument-dependent lookup, which would miss it inside the unnamed
// namespace. Failures then name a size such as 640x480 instead of dumping bytes.
void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

// Fills one side with 80 cubes of different marks, turns it to the front, and sorts the frame's
// pixels by mark into a centre and an extent per cube. Those are compared with the picking table
// as fractions of the screen, so one table serves all sizes.
TEST_P(TowerPassTest, EveryFrontFaceCubeLandsInsideItsPickingBand) {
    const int width = GetParam().width;
    const int height = GetParam().height;
    for (int side = 0; side < 4; ++side) {
        clearTestTower(sceneTower);
        for (int k = 0; k < 8; ++k) {
            for (int row = 0; row < 10; ++row) {
                // The other faces are black: they add nothing beneath the outward face, so its
                // mark reaches the frame unchanged, and their zero blue keeps them out of the
                // pixel count.
                uint32_t faces[6] = {0xFF000000u, 0xFF000000u, 0xFF000000u,
                                     0xFF000000u, 0xFF000000u, 0xFF000000u};
                faces[outwardFace(side)] = cubeMark(k, row);
                // Neighbouring sides share a corner column, hence the step of 7 for 8 columns.
                // Side 3 with k = 7 gives 28, which wraps to column 0.
                int column = (7 * side + k) % 28;
                placeTestCube(sceneTower[column][row], column, row, faces);
            }
        }
        std::vector<uint32_t> frame = render(restingAngles[side]);
        ASSERT_EQ(towerBuild().frontSide, side);
        double sumX[8][10] = {};
        double sumY[8][10] = {};
        int count[8][10] = {};
        double left[8][10];
        double right[8][10] = {};
        double top[8][10];
        double bottom[8][10] = {};
        // Minimums start at 1 and maximums at 0, the ends of the screen's range, so a cube's first
        // pixel replaces both. 80 is 8 by 10 cells.
        std::fill_n(&left[0][0], 80, 1.0);
        std::fill_n(&top[0][0], 80, 1.0);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint32_t pixel = frame[static_cast<size_t>(y) * width + x];
                if ((pixel & 0xFF) != 0x40) {
                    continue;
                }
                // Undoes cubeMark: red 72 / 24 - 1 gives k = 2, green 100 / 20 - 1 gives row 4.
                int k = static_cast<int>((pixel >> 16) & 0xFF) / 24 - 1;
                int row = static_cast<int>((pixel >> 8) & 0xFF) / 20 - 1;
                // Guards the array indices below against a colour that is no cube's mark.
                ASSERT_TRUE(k >= 0 && k < 8 && row >= 0 && row < 10) << std::hex << pixel;
                // Centres are averaged over pixel middles, hence the half; the extents below use a
                // pixel's outer edges, x for the left and x + 1 for the right.
                sumX[k][row] += (x + 0.5) / width;
                sumY[k][row] += (y + 0.5) / height;
                ++count[k][row];
                left[k][row] = std::min(left[k][row], static_cast<double>(x) / width);
                right[k][row] = std::max(right[k][row], (x + 1.0) / width);
                top[k][row] = std::min(top[k][row], static_cast<double>(y) / height);
                bottom[k][row] = std::max(bottom[k][row], (y + 1.0) / height);
            }
        }
        for (int k = 0; k < 8; ++k) {
            for (int row = 0; row < 10; ++row) {
                const PickBand& across = pickTable[row].x[k];
                const PickBand& down = pickTable[row].y;
                // A cube with no visible pixel must stop the test here, as the averages divide by
                // this count.
                ASSERT_GT(count[k][row], 0) << "side " << side << " k " << k << " row " << row;
                double cx = sumX[k][row] / count[k][row];
                double cy = sumY[k][row] / count[k][row];
                EXPECT_GT(cx, across.low) << "side " << side << " k " << k << " row " << row;
                EXPECT_LT(cx, across.high) << "side " << side << " k " << k << " row " << row;
                EXPECT_GT(cy, down.low) << "side " << side << " k " << k << " row " << row;
                EXPECT_LT(cy, down.high) << "side " << side << " k " << k << " row " << row;
                // The bands were measured along the faces' edges.
                const double edge = 0.009;
                // The tolerance of 0.009 is a little under 6 pixels across and just over 4 down at
                // 640x480.
                EXPECT_NEAR(left[k][row], across.low, edge)
                    << "side " << side << " k " << k << " row " << row;
                EXPECT_NEAR(right[k][row], across.high, edge)
                    << "side " << side << " k " << k << " row " << row;
                EXPECT_NEAR(top[k][row], down.low, edge)
                    << "side " << side << " k " << k << " row " << row;
                EXPECT_NEAR(bottom[k][row], down.high, edge)
                    << "side " << side << " k " << k << " row " << row;
                // A cursor in the middle of the band sees this very cube.
                int px = static_cast<int>((across.low + across.high) / 2 * width);
                int py = static_cast<int>((down.low + down.high) / 2 * height);
                EXPECT_EQ(frame[static_cast<size_t>(py) * width + px], cubeMark(k, row))
                    << "side " << side << " k " << k << " row " << row;
                // And the game's picking, which shifts the cursor by 0.006, names the same cell.
                PickedCell picked;
                // The shift is taken off beforehand, so that after picking adds it the cursor
                // stands at the middle of the pixel just checked.
                ASSERT_TRUE(pickCell((px + 0.5f) / width - 0.006f, (py + 0.5f) / height - 0.006f,
                                     side, picked));
                EXPECT_EQ(picked.column, (7 * side + k) % 28) << "side " << side << " k " << k;
                EXPECT_EQ(picked.row, row) << "side " << side << " k " << k;
            }
        }
    }
}

TEST_P(TowerPassTest, FogDarkensTheFarSideOnly) {
    const int width = GetParam().width;
    // Adds up green alone, which is enough because the cubes are grey. Black background adds
    // nothing, so the sum depends only on the tower.
    auto brightness = [](const std::vector<uint32_t>& frame, int firstRow, int lastRow,
                         int rowLength) {
        double sum = 0;
        for (int y = firstRow; y < lastRow; ++y) {
            for (int x = 0; x < rowLength; ++x) {
                sum += (frame[static_cast<size_t>(y) * rowLength + x] >> 8) & 0xFF;
            }
        }
        return sum;
    };
    const int height = GetParam().height;
    // The angle stays at 0, so side 0 stands nearest and side 2 farthest. The remaining columns
    // are empty and the far side is seen with nothing in front of it.
    for (int side : {0, 2}) {
        clearTestTower(sceneTower);
        for (int c = 0; c < 8; ++c) {
            for (int row = 0; row < 10; ++row) {
                int column = (7 * side + c) % 28;
                placeTestCube(sceneTower[column][row], column, row, 0xFF606060u);
            }
        }
        std::vector<uint32_t> fogged = render(0.0f);
        std::vector<uint32_t> clearView = scene->renderUnfogged(0.0f);
        double foggedAll = brightness(fogged, 0, height, width);
        double clearAll = brightness(clearView, 0, height, width);
        ASSERT_GT(clearAll, 0);
        if (side == 0) {
            // Exact equality is fair here: the sums are whole numbers far below the point where a
            // double loses integers.
            EXPECT_EQ(foggedAll, clearAll) << "the near side lies before the fog starts";
        } else {
            EXPECT_LT(foggedAll, 0.9 * clearAll);
            // Seen from below, the far side's top row lies deepest and is darkest.
            int top = static_cast<int>(0.52 * height);
            int bottom = static_cast<int>(0.94 * height);
            int band = height / 25;
            // Dividing by the same rows of the unfogged frame cancels how much of the strip the
            // cubes cover, leaving the fog's share. At height 480 the strips are 19 rows high,
            // starting at 249 and 451.
            double topRatio = brightness(fogged, top, top + band, width) /
                              brightness(clearView, top, top + band, width);
            double bottomRatio = brightness(fogged, bottom, bottom + band, width) /
                                 brightness(clearView, bottom, bottom + band, width);
            EXPECT_LT(topRatio, 0.75);
            EXPECT_LT(topRatio, bottomRatio);
            EXPECT_GT(bottomRatio, 0.85);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ThreeScreens, TowerPassTest, ::testing::ValuesIn(screenSizes),
                         [](const ::testing::TestParamInfo<ScreenSize>& param) {
                             // Test names may hold only letters, digits and underscores, so the
                             // sizes are joined by an x.
                             return std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

namespace {

// A quad across x0..x1, y0..y1 at depth z in world space.
CubeVertex* writeQuad(CubeVertex* out, float x0, float y0, float x1, float y1, float z,
                      uint32_t colour) {
    // Two triangles sharing the diagonal from (x0, y1) to (x1, y0), both wound the same way so
    // that culling would treat them alike. The texture's v runs from 1 at y0 to 0 at y1.
    const CubeVertex quad[6] = {
        {x0, y0, z, colour, 0, 1}, {x0, y1, z, colour, 0, 0}, {x1, y0, z, colour, 1, 1},
        {x0, y1, z, colour, 0, 0}, {x1, y1, z, colour, 1, 0}, {x1, y0, z, colour, 1, 1},
    };
    // Returns the place after the six vertices, so calls can be chained to fill a buffer.
    return std::copy_n(quad, 6, out);
}

} // namespace

TEST(TowerPasses, ParticlesAddUpAndHideBehindTheTowerOnly) {
    TowerScene scene(0);
    ASSERT_TRUE(scene.ready());
    placeTestCube(sceneTower[3][5], 3, 5, 0xFF404040u); // centre (-1.075, -5.75, -7.525)
    void* data = nullptr;
    ASSERT_TRUE(platform::lockVertexBuffer(graphics().particleVB, 0, 0, &data,
                                           platform::VERTEX_LOCK_REWRITE));
    auto* out = static_cast<CubeVertex*>(data);
    // Two in front of the tower, the second behind the first: without z-writes both add up.
    out = writeQuad(out, 3.0f, -6.0f, 5.0f, -4.0f, -20.0f, 0xFF400000u);
    out = writeQuad(out, 3.0f, -6.0f, 5.0f, -4.0f, -19.0f, 0xFF400000u);
    // Inside the tower: hidden where the cube stands in front, seen beside it.
    out = writeQuad(out, -6.0f, -7.0f, 4.0f, -4.5f, 0.0f, 0xFF000080u);
    platform::unlockVertexBuffer(graphics().particleVB);
    // Three quads of two triangles each.
    std::vector<uint32_t> frame = scene.render(0.0f, 6);
    // Projects a world point to its pixel and holds the frame by reference, so after frame is
    // reassigned it reads the new one. No turn is applied, which suits angle 0 only.
    auto at = [&](float x, float y, float z) {
        glm::vec4 clip = towerTransforms().projectionMatrix * towerTransforms().viewMatrix *
                         glm::vec4(x, y, z, 1.0f);
        // Clip space runs from -1 to 1: 0.25 becomes 1.25 / 2 * 640 = 400. The vertical is
        // flipped, as pixel rows count downwards.
        int px = static_cast<int>((clip.x / clip.w + 1.0f) / 2.0f * 640.0f);
        int py = static_cast<int>((1.0f - clip.y / clip.w) / 2.0f * 480.0f);
        return frame[static_cast<size_t>(py) * 640 + px];
    };
    // Red 0x40 twice makes 0x80. Had the nearer quad, drawn first, written depth, the second would
    // have been rejected and 0x40 would remain.
    EXPECT_EQ(at(4.0f, -5.0f, -20.0f), 0xFF800000u);
    // The cube's front face over its back face, 0x40 + 0x40 x 0x40 / 255, and no blue behind.
    EXPECT_EQ(at(-1.075f, -5.75f, -8.525f), 0xFF505050u);

    // Inside the blue quad but left of the cube, so no tower depth hides it.
    EXPECT_EQ(at(-5.0f, -5.0f, 0.0f), 0xFF000080u);
    // Drawn with nothing in the particle buffer's count, the pass leaves the frame alone.
    frame = scene.render(0.0f, 0);
    // The quads are still in the buffer; only the count of zero keeps them from being drawn.
    EXPECT_EQ(at(4.0f, -5.0f, -20.0f), 0xFF000000u);
}

TEST(TowerPasses, MenuCullingKeepsTheOutwardFacesThatFaceTheCamera) {
    TowerScene scene(0);
    ASSERT_TRUE(scene.ready());
    const uint32_t outward = 0xFF808080u;
    const uint32_t inward = 0xFF0000FFu;
    // The face towards the tower's middle for each side, in side order.
    const int inwardFace[4] = {FACE_BACK, FACE_LEFT, FACE_FRONT, FACE_RIGHT};
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(testing::Message() << "side " << side);
        // A cube in the middle of the side in front, its outer face grey and its inner face blue;
        // the inner one is drawn first, so a kept one turns the grey blue.
        clearTestTower(sceneTower);
        // The fourth of the side's eight columns: 3, 10, 17 or 24, so no wrap is needed.
        const int column = 7 * side + 3;
        uint32_t faces[6] = {0xFF000000u, 0xFF000000u, 0xFF000000u,
                             0xFF000000u, 0xFF000000u, 0xFF000000u};
        faces[outwardFace(side)] = outward;
        faces[inwardFace[side]] = inward;
        placeTestCube(sceneTower[column][5], column, 5, faces);
        const CubePosition centre = slotCentre(column, 5);
        // Applies the same turn as the pass, so the pixel of the cube's centre is one that its
        // outward and inward faces both cover.
        glm::vec4 clip = towerTransforms().projectionMatrix * towerTransforms().viewMatrix *
                         platform::matrixRotationY(restingAngles[side]) *
                         glm::vec4(centre.x, centre.y, centre.z, 1.0f);
        int px = static_cast<int>((clip.x / clip.w + 1.0f) / 2.0f * 640.0f);
        int py = static_cast<int>((1.0f - clip.y / clip.w) / 2.0f * 480.0f);
        ASSERT_TRUE(px > 0 && px < 640 && py > 0 && py < 480);
        const struct {
            // Both passes draw the same build; only the menu's is expected to drop the faces
            // turned away from the camera.
            void (*pass)(float angle);
            bool inwardShown;
        } passes[] = {{drawMenuTowerPass, false}, {drawTowerPass, true}};
        for (const auto& p : passes) {
            buildTowerVertices(sceneTower, restingAngles[side]);
            platform::clearFrame(device, 0xFF000000u);
            p.pass(restingAngles[side]);
            uint32_t pixel = scene.screen.pixel(px, py);
            const uint32_t red = (pixel >> 16) & 0xFF;
            const uint32_t blue = pixel & 0xFF;
            // Only the grey face has red, so this proves that the outward face was drawn at all.
            EXPECT_GT(red, 0u) << std::hex << pixel;
            // Grey alone has equal red and blue. A blue face kept beneath it lifts blue above red,
            // as the blend adds part of what is already there.
            EXPECT_EQ(blue > red, p.inwardShown) << std::hex << pixel;
        }
    }
}

// Each pass draws the same pixels whatever was drawn before it: its pass holds every state it
// depends on. A tower pass with nothing to draw leaves the frame alone.
TEST(TowerPasses, EachDrawsTheSameWhateverWasDrawnBeforeIt) {
    TowerScene scene(0);
    ASSERT_TRUE(scene.ready());
    // A checked crystal texture sampled nearest, where the sprites sample linear.
    GraphicsResources own = graphics();
    // Kept aside because the scene's destructor must release this texture, not the checked one.
    platform::Texture* white = own.textures[TEXTURE_CRYSTAL];
    own.textures[TEXTURE_CRYSTAL] =
        platform::createTexture(device, 16, 16, platform::FORMAT_X8R8G8B8);
    own.spriteBatch = platform::createSpriteBatch(device);
    ASSERT_NE(own.spriteBatch, nullptr);
    platform::LockedRect locked;
    ASSERT_TRUE(platform::lockRect(own.textures[TEXTURE_CRYSTAL], 0, locked));
    for (int i = 0; i < 16 * 16; ++i) {
        // Adding the row number shifts the pattern by one each row: texel 0 is grey, 1 and 16 are
        // white. With direct neighbours always different, a linear filter left over from the
        // sprites would change the pixels.
        static_cast<uint32_t*>(locked.bits)[i] = (i + i / 16) % 2 ? 0xFFFFFFFFu : 0xFF808080u;
    }
    platform::unlockRect(own.textures[TEXTURE_CRYSTAL], 0);
    useGraphicsResources(own);
    setupTowerScene(scene.screen.displayProfile(), 0);
    placeTestCube(sceneTower[0][0], 0, 0, 0xBF975959u);
    placeTestCube(sceneTower[10][4], 10, 4, 0x80408020u);
    // Built once for all the draws below, so the lambdas must pass the same angle, 2.0. Two cubes
    // give the 24 triangles.
    buildTowerVertices(sceneTower, 2.0f);
    ASSERT_EQ(towerBuild().triangleCount, 24);
    void* data = nullptr;
    ASSERT_TRUE(platform::lockVertexBuffer(graphics().particleVB, 0, 0, &data,
                                           platform::VERTEX_LOCK_REWRITE));
    auto* out = static_cast<CubeVertex*>(data);
    out = writeQuad(out, -4.0f, -6.0f, 4.0f, 2.0f, -9.0f, 0xFF304050u);
    writeQuad(out, -2.0f, -4.0f, 6.0f, 4.0f, -8.0f, 0xFF503010u);
    platform::unlockVertexBuffer(graphics().particleVB);
    // Lambdas without captures convert to plain function pointers; they reach what they need
    // through the shared graphics resources.
    const struct {
        const char* name;
        void (*draw)();
    } passes[] = {
        {"tower", [] { drawTowerPass(2.0f); }},
        {"particles", [] { drawParticlePass(4); }},
        {"menu tower", [] { drawMenuTowerPass(2.0f); }},
        {"sprites",
         [] {
             const platform::SpriteRect rect{0, 0, 8, 8};
             const glm::vec2 at(300.0f, 200.0f);
             const glm::vec2 scale(20.0f, 10.0f);
             platform::beginSprites(graphics().spriteBatch);
             platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_PARTICLE],
                                  &rect, &scale, nullptr, 0.0f, &at, 0x80FFFFFFu);
             platform::endSprites(graphics().spriteBatch);
         }},
    };
    auto drawAfter = [&](int before, int pass) {
        // A negative index means nothing goes before.
        platform::clearFrame(device, 0xFF203040u);
        if (before >= 0) {
            passes[before].draw();
            // Wipes the earlier pass's pixels, so that any difference left comes from render state
            // and not from its picture.
            platform::clearFrame(device, 0xFF203040u);
        }
        passes[pass].draw();
        return scene.screen.frame();
    };
    for (int pass = 0; pass < 4; ++pass) {
        const std::vector<uint32_t> alone = drawAfter(-1, pass);
        // Without this, two frames of bare background would compare equal and the test would prove
        // nothing.
        EXPECT_GT(std::count_if(alone.begin(), alone.end(),
                                [](uint32_t pixel) { return pixel != 0xFF203040u; }),
                  100)
            << passes[pass].name << " draws something";
        // Includes the pass itself as its own predecessor, making 16 pairs in all.
        for (int before = 0; before < 4; ++before) {
            EXPECT_TRUE(drawAfter(before, pass) == alone)
                << passes[pass].name << " after " << passes[before].name;
        }
    }
    // Forgets the build while the vertex buffer stays, so both tower passes must leave all 307200
    // pixels at the clear colour.
    resetTowerBuild();
    for (void (*pass)(float) : {drawTowerPass, drawMenuTowerPass}) {
        platform::clearFrame(device, 0xFF203040u);
        pass(2.0f);
        const std::vector<uint32_t> frame = scene.screen.frame();
        EXPECT_EQ(std::count(frame.begin(), frame.end(), 0xFF203040u), 640 * 480);
    }
    platform::releaseTexture(own.textures[TEXTURE_CRYSTAL]);
    platform::releaseSpriteBatch(own.spriteBatch);
    // Put back and installed again before the scene goes out of scope: its destructor releases the
    // crystal texture found in graphics(), and the checked one is already released.
    own.textures[TEXTURE_CRYSTAL] = white;
    own.spriteBatch = nullptr;
    useGraphicsResources(own);
}
