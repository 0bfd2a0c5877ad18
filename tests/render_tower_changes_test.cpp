#include <gtest/gtest.h>

#include "graphics/graphics_resources.h"
#include "platform/gl/vertex_buffer.h"
#include "render/tower_renderer.h"
#include "tests/gfx_fixture.h"

namespace {

// The colour of the first vertex of a cell's cube in the tower buffer.
uint32_t diffuseInBuffer(int column, int row) {
    const int cellVertices = TOWER_VB_VERTICES / TOWER_CELLS;
    void* data = nullptr;
    if (!platform::lockVertexBuffer(graphics().towerVB, 0, 0, &data)) {
        return 0;
    }
    uint32_t diffuse =
        static_cast<const CubeVertex*>(data)[(column * TOWER_ROWS + row) * cellVertices + 1]
            .diffuse;
    platform::unlockVertexBuffer(graphics().towerVB);
    return diffuse;
}

void paintCell(TowerCell& cell, uint32_t colour) {
    for (CubeVertex& vertex : cell.vertices) {
        vertex.diffuse = colour;
    }
}

TEST(TowerChanges, TrackedBuildsRewriteOnlyTheMarkedCells) {
    HeadlessScreen screen(0);
    ASSERT_TRUE(screen.ready());
    GraphicsResources own;
    own.towerVB = createDynamicBuffer(TOWER_VB_VERTICES);
    useGraphicsResources(own);
    ASSERT_NE(graphics().towerVB, nullptr);
    static TowerGrid grid;
    float angle = 0.0f;
    clearTestTower(grid);
    placeTestCube(grid[0][0], 0, 0, 0xFF112233u);
    placeTestCube(grid[20][7], 20, 7, 0xFF112233u);
    angle = 0.3f;

    trackTowerChanges(true);
    buildTowerVertices(grid, angle);
    EXPECT_EQ(towerBuild().triangleCount, 24);
    EXPECT_EQ(towerDrawRuns().count, 2);
    EXPECT_EQ(diffuseInBuffer(0, 0), 0xFF112233u);

    // Unreported, the change is not written and the last build's view stays.
    paintCell(grid[0][0], 0xFF445566u);
    paintCell(grid[20][7], 0xFF445566u);
    angle = 0.5f; // the same band
    buildTowerVertices(grid, angle);
    EXPECT_EQ(towerBuild().triangleCount, 24);
    EXPECT_EQ(diffuseInBuffer(0, 0), 0xFF112233u);

    // A marked cell is written, its unmarked neighbour in the buffer is not.
    markTowerCellChanged(0, 0);
    markTowerCellChanged(-1, 0); // outside the tower: ignored
    markTowerCellChanged(0, TOWER_ROWS);
    buildTowerVertices(grid, angle);
    EXPECT_EQ(diffuseInBuffer(0, 0), 0xFF445566u);
    EXPECT_EQ(diffuseInBuffer(20, 7), 0xFF112233u);

    // Another band takes other runs of the same vertices.
    const TowerDrawRuns before = towerDrawRuns();
    angle = 3.0f;
    buildTowerVertices(grid, angle);
    EXPECT_EQ(towerBuild().triangleCount, 24);
    EXPECT_NE(towerDrawRuns().runs[0].first, before.runs[0].first);
    EXPECT_EQ(diffuseInBuffer(20, 7), 0xFF112233u);

    // The whole tower marked is written whole.
    markTowerChanged();
    buildTowerVertices(grid, angle);
    EXPECT_EQ(diffuseInBuffer(20, 7), 0xFF445566u);

    // A cube emptied and reported leaves nothing to draw.
    grid[0][0].colour = 0;
    grid[20][7].colour = 0;
    markTowerCellChanged(0, 0);
    markTowerCellChanged(20, 7);
    buildTowerVertices(grid, angle);
    EXPECT_EQ(towerBuild().triangleCount, 0);
    EXPECT_EQ(towerDrawRuns().count, 0);

    // Untracked, every build writes what the grid holds.
    trackTowerChanges(false);
    placeTestCube(grid[0][0], 0, 0, 0xFF010203u);
    buildTowerVertices(grid, angle);
    EXPECT_EQ(towerBuild().triangleCount, 12);
    paintCell(grid[0][0], 0xFF0A0B0Cu);
    buildTowerVertices(grid, angle);
    EXPECT_EQ(diffuseInBuffer(0, 0), 0xFF0A0B0Cu);

    platform::releaseVertexBuffer(graphics().towerVB);
    useGraphicsResources({});
}

// Runs join the band's cells that follow each other in its order and hold a cube.
TEST(TowerChanges, DrawRunsSplitAtEmptyCellsOnly) {
    static TowerGrid grid;
    clearTestTower(grid);
    TowerDrawRuns runs;
    EXPECT_EQ(writeTowerDrawRuns(grid, 0.3f, runs), 0);
    EXPECT_EQ(runs.count, 0);
    for (auto& column : grid) {
        for (TowerCell& cell : column) {
            cell.colour = 1;
        }
    }
    EXPECT_EQ(writeTowerDrawRuns(grid, 0.3f, runs), 3360);
    ASSERT_EQ(runs.count, 1);
    EXPECT_EQ(runs.runs[0].first, 0u);
    EXPECT_EQ(runs.runs[0].count, 10080u); // 280 cubes of 36 vertices
    // Band 1 starts with column 21 down to 14 in row 0: its second and fourth cells emptied.
    grid[20][0].colour = 0;
    grid[18][0].colour = 0;
    EXPECT_EQ(writeTowerDrawRuns(grid, 0.3f, runs), 3336);
    ASSERT_EQ(runs.count, 3);
    const platform::IndexRun expected[] = {{0, 36}, {72, 36}, {144, 10080 - 144}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(runs.runs[i].first, expected[i].first) << "run " << i;
        EXPECT_EQ(runs.runs[i].count, expected[i].count) << "run " << i;
    }
    // In the last band the lists lie after the ten before.
    EXPECT_EQ(writeTowerDrawRuns(grid, 6.0f, runs), 3336);
    EXPECT_GE(runs.runs[0].first, 10u * TOWER_DRAWN_VERTICES);
    // Every other cell empty: the most runs there can be.
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            grid[column][row].colour = (column + row) % 2;
        }
    }
    writeTowerDrawRuns(grid, 0.3f, runs);
    EXPECT_LE(runs.count, TOWER_CELLS / 2);
    EXPECT_GT(runs.count, 100);
}

} // namespace
