// The menu's mist floor: where its strips start and how they drift and come back.

#include <gtest/gtest.h>

#include "menu/mist.h"

namespace {

const CubeVertex* strip(const CubeVertex* vertices, int layer, int index) {
    return vertices + layer * MIST_LAYER_VERTICES + index * MIST_STRIP_VERTICES;
}

// Near-edge vertices of a quad are its first, third and sixth.
bool onNearEdge(int vertex) {
    const int inQuad = vertex % 6;
    return inQuad == 0 || inQuad == 2 || inQuad == 5;
}

} // namespace

TEST(MenuMist, TheFillStacksFourLayersOfThreeStripsAtTheirStartingDepths) {
    CubeVertex mist[MIST_VERTICES];
    writeMistLayers(mist);
    const float offsets[MIST_LAYERS] = {0.0f, 20.0f, -20.0f, 0.0f};
    const float heights[MIST_LAYERS] = {-17.0f, -16.2f, -15.4f, -14.6f};
    const float lo = 0.001953125f;
    const float hi = 0.998046875f;
    for (int layer = 0; layer < MIST_LAYERS; ++layer) {
        for (int s = 0; s < MIST_STRIPS; ++s) {
            SCOPED_TRACE(testing::Message() << "layer " << layer << " strip " << s);
            const CubeVertex* v = strip(mist, layer, s);
            const float nearZ = -75.0f + 75.0f * static_cast<float>(s);
            EXPECT_EQ(v[0].z, nearZ);
            for (int i = 0; i < MIST_STRIP_VERTICES; ++i) {
                const bool right = i >= 6;
                const bool rightEdge = i % 6 == 2 || i % 6 == 4 || i % 6 == 5;
                const float left = offsets[layer] + (right ? 0.0f : -70.0f);
                EXPECT_EQ(v[i].x, rightEdge ? left + 70.0f : left) << i;
                EXPECT_EQ(v[i].y, heights[layer]) << i;
                EXPECT_EQ(v[i].z, onNearEdge(i) ? nearZ : nearZ + 75.0f) << i;
                EXPECT_EQ(v[i].diffuse, 0xCF908A90u) << i;
                EXPECT_EQ(v[i].u, rightEdge ? hi : lo) << i;
                EXPECT_EQ(v[i].v, onNearEdge(i) ? hi : lo) << i;
            }
        }
    }
}

TEST(MenuMist, AStripReachesTheResetAfterItsLayersTimeAndComesBackAtTheFarEnd) {
    CubeVertex mist[MIST_VERTICES];
    writeMistLayers(mist);
    // At 60 frames a second the first strip of layer 0 travels 75 units at 2.3 a second.
    int frames = 0;
    while (strip(mist, 0, 0)[0].z != 75.0f && frames < 10000) {
        scrollMist(mist, 1.0f / 60.0f);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0, 75.0 / 2.3, 2.0 / 60.0);
    for (int i = 0; i < MIST_STRIP_VERTICES; ++i) {
        EXPECT_EQ(strip(mist, 0, 0)[i].z, onNearEdge(i) ? 75.0f : 150.0f) << i;
    }
    // The other strips kept moving; the reset one lies behind the farthest of them.
    EXPECT_LT(strip(mist, 0, 2)[0].z, 75.0f);
    EXPECT_NEAR(strip(mist, 0, 1)[0].z, strip(mist, 0, 2)[0].z - 75.0f, 1e-2f);
}

TEST(MenuMist, AStripCarriedFarPastTheEndByALongFrameIsResetOnTheNextOne) {
    CubeVertex mist[MIST_VERTICES];
    writeMistLayers(mist);
    // 35 seconds carry every layer's first strip past -150, and none of its second.
    scrollMist(mist, 35.0f);
    // Layer 3 moved 133 units in one go, every strip at once.
    EXPECT_FLOAT_EQ(strip(mist, 3, 0)[0].z, -208.0f);
    EXPECT_FLOAT_EQ(strip(mist, 3, 2)[0].z, -58.0f);
    scrollMist(mist, 35.0f);
    for (int layer = 0; layer < MIST_LAYERS; ++layer) {
        SCOPED_TRACE(layer);
        // The first strip is put back whole and does not move in that frame.
        for (int i = 0; i < MIST_STRIP_VERTICES; ++i) {
            EXPECT_EQ(strip(mist, layer, 0)[i].z, onNearEdge(i) ? 75.0f : 150.0f) << i;
        }
        // The second strip was still above -150 and moves on.
        EXPECT_FLOAT_EQ(strip(mist, layer, 1)[0].z, -2.0f * 35.0f * mistLayerSpeeds[layer]);
    }
}
