#include <gtest/gtest.h>

#include "graphics/graphics_resources.h"
#include "platform/vertex_buffer.h"
#include "render/tower_renderer.h"
#include "tests/gfx_fixture.h"

namespace {

// The colour of the first vertex the tower buffer holds.
uint32_t firstDiffuseInBuffer() {
    void* data = nullptr;
    if (!platform::lockVertexBuffer(graphics().towerVB, 0, 0, &data, 0)) {
        return 0;
    }
    uint32_t diffuse = static_cast<const CubeVertex*>(data)->diffuse;
    platform::unlockVertexBuffer(graphics().towerVB);
    return diffuse;
}

void paintCell(TowerCell& cell, uint32_t colour) {
    for (CubeVertex& vertex : cell.vertices) {
        vertex.diffuse = colour;
    }
}

TEST(TowerChanges, TrackedBuildsRewriteOnlyForANewBandOrAMarkedChange) {
    HeadlessScreen screen(0);
    ASSERT_TRUE(screen.ready());
    GraphicsResources own;
    own.towerVB = createDynamicBuffer(TOWER_VB_VERTICES);
    useGraphicsResources(own);
    ASSERT_NE(graphics().towerVB, nullptr);
    clearTestTower(towerGrid);
    placeTestCube(towerGrid[0][0], 0, 0, 0xFF112233u);
    towerAngle = 0.3f;

    trackTowerChanges(true);
    buildTowerVertices();
    EXPECT_EQ(towerTriangleCount, 12);
    EXPECT_EQ(firstDiffuseInBuffer(), 0xFF112233u);

    // Unreported, the change is not written and the last build's view stays.
    paintCell(towerGrid[0][0], 0xFF445566u);
    towerAngle = 0.5f; // the same band
    buildTowerVertices();
    EXPECT_EQ(towerTriangleCount, 12);
    EXPECT_EQ(firstDiffuseInBuffer(), 0xFF112233u);

    markTowerChanged();
    buildTowerVertices();
    EXPECT_EQ(firstDiffuseInBuffer(), 0xFF445566u);

    // Another band is written anew without a mark.
    paintCell(towerGrid[0][0], 0xFF778899u);
    towerAngle = 1.0f;
    buildTowerVertices();
    EXPECT_EQ(firstDiffuseInBuffer(), 0xFF778899u);

    // A cube emptied and reported leaves nothing to draw.
    towerGrid[0][0].colour = 0;
    markTowerChanged();
    buildTowerVertices();
    EXPECT_EQ(towerTriangleCount, 0);

    // Untracked, every build writes what the grid holds.
    trackTowerChanges(false);
    placeTestCube(towerGrid[0][0], 0, 0, 0xFF010203u);
    buildTowerVertices();
    EXPECT_EQ(towerTriangleCount, 12);
    paintCell(towerGrid[0][0], 0xFF0A0B0Cu);
    buildTowerVertices();
    EXPECT_EQ(firstDiffuseInBuffer(), 0xFF0A0B0Cu);

    platform::releaseVertexBuffer(graphics().towerVB);
    useGraphicsResources({});
}

} // namespace
