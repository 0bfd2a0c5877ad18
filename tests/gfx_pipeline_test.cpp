/*
 * Draws small quads and triangles on a headless 640 x 480 screen and checks the pixels read back
 * from the finished frame, covering fog, culling, blending, texturing, alpha test, filtering and
 * depth. A test sets fields of the shared pass, clears the frame and calls drawQuad or
 * drawVertices, which refill the one shared vertex buffer, apply the pass and draw. A change to
 * the pass therefore has no effect until the next draw or an explicit applyPass. The indexed test
 * fills the buffer and applies the pass itself, and the matrix test compares numbers without a
 * screen.
 */
#include <algorithm>
#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "graphics/passes.h"
#include "platform/gl/pipeline.h"
#include "platform/gl/texture.h"
#include "platform/gl/vertex_buffer.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"
#include "tests/gfx_fixture.h"

using namespace platform;

namespace {

// Pixels are 0xAARRGGBB, so 0xFF64B464 reads as red 100, green 180 and blue 100.
int red(uint32_t pixel) {
    return static_cast<int>((pixel >> 16) & 0xFF);
}
int green(uint32_t pixel) {
    return static_cast<int>((pixel >> 8) & 0xFF);
}
int blue(uint32_t pixel) {
    return static_cast<int>(pixel & 0xFF);
}

// A camera at the origin looking along +z; the draws in the fixture's pass, a plain one unless the
// test changes it.
class PipelineTest : public ::testing::Test {
  protected:
    // The field of view is 45 degrees, so at depth z the screen reaches about 0.41 z up and down
    // and 0.55 z to the sides. At depth 10 that is 4.1 by 5.5, which is why quads of -8..8 there
    // cover every pixel.
    void SetUp() override {
        ASSERT_TRUE(screen.ready());
        // Room for 64 vertices bounds what drawVertices may be given, and the refused locks,
        // writes and indices further down are chosen around this number.
        buffer = createVertexBuffer(device, 64 * sizeof(CubeVertex));
        ASSERT_NE(buffer, nullptr);
        setViewMatrix(device, matrixIdentity());
        setProjectionMatrix(device,
                            matrixPerspectiveFovLH(0.7853982f, 640.0f / 480.0f, 1.0f, 80.0f));
        clearFrame(device, 0xFF000000u);
    }
    // Runs before the members are destroyed, so the buffer goes while the screen's device is still
    // open.
    void TearDown() override { releaseVertexBuffer(buffer); }

    // A quad over x0..x1, y0..y1 at depth z, wound clockwise as seen from the camera.
    void drawQuad(float x0, float y0, float x1, float y1, float z, uint32_t colour) {
        // Two triangles share the diagonal from upper left to lower right. Both go round the same
        // way, so a cull mode keeps or drops the quad as a whole, and v is 0 along the top edge,
        // so a texture stands upright.
        const CubeVertex quad[6] = {
            {x0, y0, z, colour, 0, 1}, {x0, y1, z, colour, 0, 0}, {x1, y0, z, colour, 1, 1},
            {x0, y1, z, colour, 0, 0}, {x1, y1, z, colour, 1, 0}, {x1, y0, z, colour, 1, 1},
        };
        drawVertices(quad, 6);
    }
    // The count must be a multiple of 3 and at most 64. A failed assertion here leaves only this
    // helper, not the test that called it, so the pixel checks still run afterwards.
    void drawVertices(const CubeVertex* vertices, int count) {
        void* data = nullptr;
        ASSERT_TRUE(lockVertexBuffer(buffer, 0, 0, &data, VERTEX_LOCK_REWRITE));
        std::copy_n(vertices, count, static_cast<CubeVertex*>(data));
        unlockVertexBuffer(buffer);
        // Applied anew for each draw, so a test can change the pass between two draws.
        applyPass(device, pass);
        drawTriangles(device, buffer, 0, static_cast<uint32_t>(count / 3));
    }
    uint32_t centre() const { return screen.pixel(320, 240); }

    // Resolution 0 is 640 x 480; the centre pixel, the aspect ratio in SetUp and the frame indices
    // with a stride of 640 all depend on it.
    HeadlessScreen screen{0};
    VertexBuffer* buffer = nullptr;
    Pass pass;
};

} // namespace

// The levels fit a fog to black that starts at 50 and is full at 70: depth 55 keeps three quarters
// of 255, which is 191, and depth 65 keeps one quarter, 64.
TEST_F(PipelineTest, LinearFogFollowsViewDepthBetweenStartAndEnd) {
    pass.fog = GAMEPLAY_FOG;
    struct Case {
        float depth;
        int level; // of white after fog
    } cases[] = {{10.0f, 255}, {50.0f, 255}, {55.0f, 191}, {60.0f, 128}, {65.0f, 64}, {75.0f, 0}};
    for (const Case& c : cases) {
        clearFrame(device, 0xFF000000u);
        // The quad grows with its depth, so it fills the screen in every case and only the fog
        // changes the level.
        drawQuad(-c.depth, -c.depth, c.depth, c.depth, c.depth, 0xFFFFFFFFu);
        EXPECT_NEAR(red(centre()), c.level, 1) << "depth " << c.depth;
    }
    // Off the view axis the distance is still the depth along it, not the radial one.
    clearFrame(device, 0xFF000000u);
    drawQuad(-60.0f, -60.0f, 60.0f, 60.0f, 60.0f, 0xFFFFFFFFu);
    // The point seen here lies about 32 to the left and 24 up at depth 60, some 72 from the
    // camera. Fog by that radial distance would be full and give 0 instead of 128.
    EXPECT_NEAR(red(screen.pixel(10, 10)), 128, 1);
}

// White at depth 60 is fogged to 128 and then added to the frame's blue of 200, which saturates at
// 255. Fog applied after the blend would have darkened the blue to about 128 as well.
TEST_F(PipelineTest, FogColoursTheFragmentBeforeItIsBlended) {
    pass.fog = GAMEPLAY_FOG;
    pass.blend = {true, BLEND_ONE, BLEND_ONE};
    clearFrame(device, 0xFF0000C8u);
    drawQuad(-60.0f, -60.0f, 60.0f, 60.0f, 60.0f, 0xFFFFFFFFu);
    uint32_t pixel = centre();
    EXPECT_NEAR(red(pixel), 128, 1);
    EXPECT_NEAR(green(pixel), 128, 1);
    EXPECT_EQ(blue(pixel), 255);
}

TEST_F(PipelineTest, CullModesRemoveFacesByTheirWindingOnScreen) {
    // Clockwise on the screen: lower left, upper left, lower right.
    const CubeVertex clockwise[3] = {{-4, -4, 10, 0xFFFFFFFFu, 0, 0},
                                     {-4, 4, 10, 0xFFFFFFFFu, 0, 0},
                                     {4, -4, 10, 0xFFFFFFFFu, 0, 0}};
    // Swapping the last two corners keeps the same area and reverses the winding.
    const CubeVertex counterClockwise[3] = {clockwise[0], clockwise[2], clockwise[1]};
    struct Case {
        CullMode mode;
        bool clockwiseShown;
        bool counterClockwiseShown;
    } cases[] = {{CULL_COUNTER_CLOCKWISE, true, false}, {CULL_NONE, true, true}};
    for (const Case& c : cases) {
        pass.cull = c.mode;
        clearFrame(device, 0xFF000000u);
        drawVertices(clockwise, 3);
        // This pixel lies a little left of and below the centre, inside the triangle. The centre
        // itself falls on the slanted edge, where coverage would hang on rounding.
        EXPECT_EQ(red(screen.pixel(300, 260)) == 255, c.clockwiseShown) << "cull " << c.mode;
        clearFrame(device, 0xFF000000u);
        drawVertices(counterClockwise, 3);
        EXPECT_EQ(red(screen.pixel(300, 260)) == 255, c.counterClockwiseShown) << "cull " << c.mode;
    }
}

TEST_F(PipelineTest, WorldIsLeftHandedWithYUpAndTheImageUpright) {
    drawQuad(1.0f, 1.0f, 3.0f, 3.0f, 10.0f, 0xFFFFFFFFu); // right of and above the view axis
    // Pixel (480, 120) looks at about x 2.8, y 2.1 at depth 10, inside the quad. The next two
    // pixels are its mirror images to the left and below, and would light up if an axis were
    // flipped.
    EXPECT_EQ(red(screen.pixel(480, 120)), 255);
    EXPECT_EQ(red(screen.pixel(160, 120)), 0);
    EXPECT_EQ(red(screen.pixel(480, 360)), 0);
    // Turning the world by a quarter about y brings +x round to -z, in front of a camera on -z.
    glm::vec4 turned = matrixRotationY(1.5707964f) * glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_NEAR(turned.x, 0.0f, 1e-6f);
    EXPECT_NEAR(turned.z, -1.0f, 1e-6f);
}

TEST_F(PipelineTest, BlendFactorsWeightSourceAndFrame) {
    struct Case {
        BlendFactor source;
        BlendFactor destination;
    } cases[] = {{BLEND_SRC_ALPHA, BLEND_SRC_COLOR},
                 {BLEND_SRC_COLOR, BLEND_SRC_ALPHA},
                 {BLEND_ONE, BLEND_ONE},
                 {BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA}};
    // The same colours as the quad's 0x80C86432 and the frame's 0xFF64B464 below, written as
    // fractions; change them together.
    const float src[4] = {200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 128 / 255.0f};
    const float dst[3] = {100 / 255.0f, 180 / 255.0f, 100 / 255.0f};
    // Works out the weight independently of the device. A factor without a case counts as 0, so a
    // new row in the table may need a new case here.
    auto factor = [&](BlendFactor blend, int channel) {
        switch (blend) {
        case BLEND_ONE:
            return 1.0f;
        case BLEND_SRC_COLOR:
            return src[channel];
        case BLEND_SRC_ALPHA:
            return src[3];
        case BLEND_INV_SRC_ALPHA:
            return 1.0f - src[3];
        default:
            return 0.0f;
        }
    };
    for (const Case& c : cases) {
        pass.blend = {true, c.source, c.destination};
        clearFrame(device, 0xFF64B464u);
        drawQuad(-8, -8, 8, 8, 10.0f, 0x80C86432u);
        uint32_t pixel = centre();
        int got[3] = {red(pixel), green(pixel), blue(pixel)};
        for (int channel = 0; channel < 3; ++channel) {
            float expected = src[channel] * factor(c.source, channel) +
                             dst[channel] * factor(c.destination, channel);
            // For source alpha with source colour, red is 200 x 128/255 + 100 x 200/255, about
            // 179. With both factors one, red adds up to 300 and is held at 255, hence the min.
            // The tolerance leaves room for rounding in the blend.
            EXPECT_NEAR(got[channel], std::min(expected, 1.0f) * 255.0f, 1.5)
                << "blend " << c.source << "/" << c.destination << ", channel " << channel;
        }
    }
}

// The colour is the texture's times the vertex colour's; the alpha the vertex colour's alone or
// the two multiplied, over a grey frame.
TEST_F(PipelineTest, ThePassCombinesTextureAndVertexColour) {
    // With a single texel the texture coordinates of the quad make no difference.
    Texture* texture = createTexture(device, 1, 1, FORMAT_A8R8G8B8);
    ASSERT_NE(texture, nullptr);
    LockedRect locked;
    ASSERT_TRUE(lockRect(texture, 0, locked));
    *static_cast<uint32_t*>(locked.bits) = 0x80FF8000u; // half-transparent orange
    // Unlocked before it is bound and drawn, so the texel written above is in place for both
    // cases.
    unlockRect(texture, 0);
    setTexture(device, texture);
    pass.blend = {true, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA};
    struct Case {
        Combine combine;
        int red; // 0x80 x 0xFF over 0x40, by the alpha
    } cases[] = {{COMBINE_VERTEX_ALPHA, 128}, {COMBINE_MODULATE, 96}};
    // Texture times vertex colour is (128, 128, 0) in both cases. The vertex alpha of 255 shows
    // that as it is; multiplied by the texture's alpha of 128 it mixes half and half with the grey
    // 64, giving 96 in red and green and 32 in blue.
    for (const Case& c : cases) {
        pass.combine = c.combine;
        clearFrame(device, 0xFF404040u);
        drawQuad(-8, -8, 8, 8, 10.0f, 0xFF80FFFFu);
        uint32_t pixel = centre();
        EXPECT_NEAR(red(pixel), c.red, 1) << "combine " << c.combine;
        EXPECT_NEAR(green(pixel), c.red, 1) << "combine " << c.combine;
        EXPECT_NEAR(blue(pixel), c.combine == COMBINE_MODULATE ? 32 : 0, 1);
    }
    // Unbound first, so that the device is not left with a released texture.
    setTexture(device, nullptr);
    releaseTexture(texture);
}

// An invisible quad in front hides a far one by its depth, unless the alpha test drops it.
TEST_F(PipelineTest, TheAlphaTestDropsOnlyFragmentsOfAlphaZero) {
    pass.blend = {true, BLEND_SRC_ALPHA, BLEND_INV_SRC_ALPHA};
    struct Case {
        bool alphaTest;
        uint32_t nearColour;
        uint32_t seen;
    } cases[] = {{false, 0x00FFFFFFu, 0xFF000000u},
                 {true, 0x00FFFFFFu, 0xFF00FF00u},
                 {true, 0x01FFFFFFu, 0xFF010101u}};
    for (const Case& c : cases) {
        pass.alphaTest = c.alphaTest;
        clearFrame(device, 0xFF000000u);
        // The near quad has to be drawn first: the case turns on whether it has left its depth
        // behind when the far one arrives. Alpha 1 passes the test, adds one level of white and
        // still hides the green.
        drawQuad(-8, -8, 8, 8, 10.0f, c.nearColour);
        drawQuad(-16, -16, 16, 16, 20.0f, 0xFF00FF00u);
        EXPECT_EQ(centre(), c.seen)
            << "alpha test " << c.alphaTest << std::hex << ", near " << c.nearColour;
    }
}

// Only setting 2 blends between texels. Settings 0 and 1, and the out-of-range 7 and -1, all pick
// the nearest one.
TEST_F(PipelineTest, FilteringSettingPicksNearestOrLinearTexels) {
    Texture* texture = createTexture(device, 2, 1, FORMAT_X8R8G8B8);
    ASSERT_NE(texture, nullptr);
    LockedRect locked;
    ASSERT_TRUE(lockRect(texture, 0, locked));
    static_cast<uint32_t*>(locked.bits)[0] = 0xFF000000u;
    static_cast<uint32_t*>(locked.bits)[1] = 0xFFFFFFFFu;
    unlockRect(texture, 0);
    struct Case {
        int32_t setting;
        bool blended;
    } cases[] = {{0, false}, {1, false}, {2, true}, {7, false}, {-1, false}};
    for (const Case& c : cases) {
        // The scene is set up again for each case because it takes the filtering setting, which
        // withSceneFilter then carries into the pass. It also brings its own camera, which is why
        // the quad below stands at z -20 rather than in front of the fixture's camera.
        setupTowerScene(screen.displayProfile(), c.setting);
        pass = withSceneFilter(Pass{});
        // Set after the scene, so the quad's corners are world coordinates whatever the scene
        // setup left behind.
        setWorldMatrix(device, matrixIdentity());
        setTexture(device, texture);
        clearFrame(device, 0xFF000000u);
        drawQuad(-6.0f, 0.0f, 6.0f, 8.0f, -20.0f, 0xFFFFFFFFu);
        std::vector<uint32_t> frame = screen.frame();
        std::set<int> levels;
        int middle = -1;
        // Searches down the middle column for the first lit row and goes 10 rows further, to
        // sample well inside the quad instead of on its edge.
        for (int y = 0; y < 480 && middle < 0; ++y) {
            if (red(frame[y * 640 + 320]) > 0) {
                middle = y + 10;
            }
        }
        // Without a lit pixel the row would be -1 and the indexing below would run outside the
        // frame.
        ASSERT_GE(middle, 0);
        for (int x = 0; x < 640; ++x) {
            levels.insert(red(frame[middle * 640 + x]));
        }
        // Nearest sampling leaves just black and white in the row, two levels, while linear
        // sampling puts a ramp of greys between them.
        EXPECT_EQ(levels.size() > 3, c.blended) << "filtering " << c.setting;
    }
    setTexture(device, nullptr);
    releaseTexture(texture);
}

TEST(Matrices, MatchTheLeftHandedRowVectorForms) {
    glm::vec3 eye(0.0f, -15.2f, -47.0f);
    glm::vec3 at(0.0f, 4.1f, 0.0f);
    Matrix view = matrixLookAtLH(eye, at, glm::vec3(0.0f, 1.0f, 0.0f));
    // The axes are built from the view direction: x is up cross z and y is z cross x. The order of
    // the operands makes the system left-handed; swapping them would mirror x.
    glm::vec3 z = glm::normalize(at - eye);
    glm::vec3 x = glm::normalize(glm::cross(glm::vec3(0.0f, 1.0f, 0.0f), z));
    glm::vec3 y = glm::cross(z, x);
    // view[row][column] reads as the classic _(row+1)(column+1).
    const float expectedView[4][4] = {{x.x, y.x, z.x, 0},
                                      {x.y, y.y, z.y, 0},
                                      {x.z, y.z, z.z, 0},
                                      {-glm::dot(x, eye), -glm::dot(y, eye), -glm::dot(z, eye), 1}};
    float yS = 1.0f / std::tan(0.7853982f / 2.0f);
    float xS = yS / (800.0f / 600.0f);
    Matrix projection = matrixPerspectiveFovLH(0.7853982f, 800.0f / 600.0f, 1.0f, 80.0f);
    // The 1 at the end of the third row carries view depth into w. Depth 1 then maps to 80/79 -
    // 80/79 = 0, and depth 80 to (80 x 80 - 80)/79 = 80, which divided by w is 1.
    const float expectedProjection[4][4] = {
        {xS, 0, 0, 0}, {0, yS, 0, 0}, {0, 0, 80.0f / 79.0f, 1}, {0, 0, -80.0f / 79.0f, 0}};
    Matrix turn = matrixRotationY(0.5f);
    const float expectedTurn[4][4] = {{std::cos(0.5f), 0, -std::sin(0.5f), 0},
                                      {0, 1, 0, 0},
                                      {std::sin(0.5f), 0, std::cos(0.5f), 0},
                                      {0, 0, 0, 1}};
    Matrix move = matrixTranslation(1.0f, 2.0f, 3.0f);
    const float expectedMove[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            EXPECT_NEAR(view[row][column], expectedView[row][column], 1e-5f);
            EXPECT_NEAR(projection[row][column], expectedProjection[row][column], 1e-5f);
            EXPECT_NEAR(turn[row][column], expectedTurn[row][column], 1e-6f);
            // A translation only copies its arguments, so no rounding is allowed for.
            EXPECT_NEAR(move[row][column], expectedMove[row][column], 0.0f);
        }
    }
}

TEST_F(PipelineTest, VertexBufferLocksHandOutWhatTheBufferHolds) {
    void* data = nullptr;
    ASSERT_TRUE(lockVertexBuffer(buffer, 0, 0, &data, VERTEX_LOCK_REWRITE));
    // Marks vertex 5, so the later locks can show that the contents outlive an unlock.
    static_cast<CubeVertex*>(data)[5].u = 0.25f;
    EXPECT_FALSE(lockVertexBuffer(buffer, 0, 0, &data)) << "already locked";
    unlockVertexBuffer(buffer);
    // The pointer starts at the offset, so vertex 5 is element 0 here.
    ASSERT_TRUE(lockVertexBuffer(buffer, 5 * sizeof(CubeVertex), sizeof(CubeVertex), &data));
    EXPECT_EQ(static_cast<CubeVertex*>(data)->u, 0.25f);
    unlockVertexBuffer(buffer);
    // A rewrite lock still shows the old contents; they are not thrown away.
    ASSERT_TRUE(lockVertexBuffer(buffer, 0, 0, &data, VERTEX_LOCK_REWRITE));
    EXPECT_EQ(static_cast<CubeVertex*>(data)[5].u, 0.25f);
    unlockVertexBuffer(buffer);
    // An offset right at the end, a size one vertex too long, and the full length starting one
    // vertex in. The last would fit by its size alone, so offset and size must be checked
    // together.
    struct Case {
        uint32_t offset;
        uint32_t size;
    } refused[] = {{64 * sizeof(CubeVertex), 0}, {0, 65 * sizeof(CubeVertex)}, {24, 64 * 24}};
    for (const Case& c : refused) {
        // Any value but null will do: it lets the check below show that a refused lock clears the
        // pointer.
        data = &data;
        EXPECT_FALSE(lockVertexBuffer(buffer, c.offset, c.size, &data)) << c.offset;
        EXPECT_EQ(data, nullptr);
    }
    EXPECT_EQ(createVertexBuffer(device, 0), nullptr);
}

// Two quads over the centre, red at vertices 0..5 and green at 6..11, drawn through indices that
// list the green one first.
TEST_F(PipelineTest, IndexedRunsDrawInTheirOrderAndAnyRunOutsideDrawsNothing) {
    // Both quads lie at the same depth, so without the depth test the one drawn last is the one
    // seen.
    pass.depthTest = false;
    applyPass(device, pass);
    CubeVertex quads[12];
    for (int q = 0; q < 2; ++q) {
        const uint32_t colour = q == 0 ? 0xFFFF0000u : 0xFF00FF00u;
        const CubeVertex quad[6] = {
            {-1, -1, 5, colour, 0, 1}, {-1, 1, 5, colour, 0, 0}, {1, -1, 5, colour, 1, 1},
            {-1, 1, 5, colour, 0, 0},  {1, 1, 5, colour, 1, 0},  {1, -1, 5, colour, 1, 1},
        };
        std::copy_n(quad, 6, quads + q * 6);
    }
    // Written without a lock of its own, unlike drawVertices; the pass was applied above because
    // nothing further down does it.
    ASSERT_TRUE(writeVertexBuffer(buffer, 0, quads, sizeof quads));
    const IndexRun greenThenRed[] = {{0, 6}, {6, 6}};
    drawTriangleRuns(device, buffer, greenThenRed, 2);
    EXPECT_EQ(centre(), 0xFF000000u) << "no indices yet";

    // Index 64 is one past the last vertex, 63. One bad index refuses the whole list and leaves
    // the buffer without indices.
    const uint16_t pastTheEnd[] = {0, 1, 64};
    EXPECT_FALSE(setVertexBufferIndices(buffer, pastTheEnd, 3));
    EXPECT_EQ(vertexBufferIndexCount(buffer), 0u);
    // Runs count positions in this list, not vertices: the run {0, 6} is the green quad and {6, 6}
    // the red one.
    const uint16_t indices[] = {6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5};
    ASSERT_TRUE(setVertexBufferIndices(buffer, indices, 12));
    EXPECT_EQ(vertexBufferIndexCount(buffer), 12u);

    // The runs are checked together before anything is drawn: {6, 9} ends at 15 of 12 indices, and
    // the valid green run in front of it stays undrawn too. The count decides how many runs are
    // used, so the second run of the third row is ignored.
    struct Case {
        IndexRun runs[2];
        uint32_t count;
        uint32_t centre;
    } cases[] = {
        {{{0, 6}, {6, 6}}, 2, 0xFFFF0000u},  // green, then red over it
        {{{6, 6}, {0, 6}}, 2, 0xFF00FF00u},  // the other way round
        {{{0, 12}, {0, 0}}, 1, 0xFFFF0000u}, // one run of both
        {{{0, 6}, {6, 9}}, 2, 0xFF000000u},  // past the indices
        {{{0, 6}, {0, 4}}, 2, 0xFF000000u},  // not whole triangles
        {{{0, 6}, {12, 0}}, 0, 0xFF000000u}, // no runs
    };
    for (const Case& c : cases) {
        clearFrame(device, 0xFF000000u);
        drawTriangleRuns(device, buffer, c.runs, c.count);
        EXPECT_EQ(centre(), c.centre) << "runs from " << c.runs[0].first << ", " << c.count;
    }

    // A write lands where it is told and never past the end or into a locked buffer.
    EXPECT_FALSE(writeVertexBuffer(buffer, 60 * sizeof(CubeVertex), quads, sizeof quads));
    void* data = nullptr;
    ASSERT_TRUE(lockVertexBuffer(buffer, 0, 0, &data));
    // The refused write would have started at vertex 60, and vertex 6 still holds the green of the
    // first write.
    EXPECT_EQ(static_cast<CubeVertex*>(data)[6].diffuse, 0xFF00FF00u);
    EXPECT_FALSE(writeVertexBuffer(buffer, 0, quads, sizeof quads)) << "locked";
    unlockVertexBuffer(buffer);
}

TEST_F(PipelineTest, SceneSamplesPixelsAtWholeScreenCoordinates) {
    // With projection and view both identity, the corners given to drawQuad are clip coordinates.
    setProjectionMatrix(device, matrixIdentity());
    // Edges a quarter pixel past pixel 10 across and row 20 down: pixel centres at whole
    // coordinates leave those out and take the next ones.
    auto ndcX = [](float x) { return 2.0f * x / 640.0f - 1.0f; };
    auto ndcY = [](float y) { return 1.0f - 2.0f * y / 480.0f; };
    // The larger row comes first because y points up in clip space; this keeps y0 below y1 and the
    // quad clockwise.
    drawQuad(ndcX(10.25f), ndcY(30.75f), ndcX(20.75f), ndcY(20.25f), 0.5f, 0xFFFFFFFFu);
    std::vector<uint32_t> frame = screen.frame();
    auto lit = [&](int x, int y) { return frame[y * 640 + x] == 0xFFFFFFFFu; };
    // Pixels 11 to 20 lie between the edges 10.25 and 20.75. With centres at half coordinates,
    // pixel 10 would sit at 10.5 and be lit, so this check and the one for row 20 tell the two
    // conventions apart.
    EXPECT_FALSE(lit(10, 25));
    EXPECT_TRUE(lit(11, 25));
    EXPECT_TRUE(lit(20, 25));
    EXPECT_FALSE(lit(21, 25));
    EXPECT_FALSE(lit(15, 20));
    EXPECT_TRUE(lit(15, 21));
    EXPECT_TRUE(lit(15, 30));
    EXPECT_FALSE(lit(15, 31));
}

TEST_F(PipelineTest, DepthRunsFromZeroToOneLikeTheClassicClipVolume) {
    // An identity projection keeps w at 1, so z reaches the clip test and the depth buffer
    // undivided.
    setProjectionMatrix(device, matrixIdentity());
    // Without a depth test: only 0 <= z <= 1 is inside the clip volume.
    pass.depthTest = false;
    const struct {
        float z;
        bool shown;
    } clipped[] = {{-0.25f, false}, {-0.01f, false}, {0.01f, true}, {0.99f, true}, {1.01f, false}};
    // A clip volume from -1 to 1 would show the two negative depths as well.
    for (const auto& c : clipped) {
        clearFrame(device, 0xFF000000u);
        drawQuad(-0.5f, -0.5f, 0.5f, 0.5f, c.z, 0xFFFFFFFFu);
        EXPECT_EQ(red(centre()) == 255, c.shown) << "z " << c.z;
    }
    // With it: the depth stored is z itself, compared with the cleared value as it is.
    pass.depthTest = true;
    const struct {
        float z;
        bool shown;
    } tested[] = {{0.3f, true}, {0.49f, true}, {0.51f, false}, {0.8f, false}};
    for (const auto& c : tested) {
        // Clearing to 0.5 puts the border between 0.49 and 0.51. Were z remapped from -1..1 to
        // 0..1, 0.3 would be stored as 0.65 and fail.
        clearFrame(device, 0xFF000000u, 0.5f);
        drawQuad(-0.5f, -0.5f, 0.5f, 0.5f, c.z, 0xFFFFFFFFu);
        EXPECT_EQ(red(centre()) == 255, c.shown) << "z " << c.z;
    }
}
