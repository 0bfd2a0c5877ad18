/*
 * Pins down the order in which the tower's cubes and faces are packed for drawing. An angle picks
 * a band, the band gives runs of columns and an order of faces, and the packer copies filled cells
 * into a flat vertex array in that order. Most tests put tagged cubes in a shared grid, pack them
 * into a shared array and read the tags back. That array is not cleared between calls, so only the
 * returned triangle count tells how much of it is current.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "graphics/graphics_resources.h"
#include "platform/gl/vertex_buffer.h"
#include "render/tower_renderer.h"
#include "tests/gfx_fixture.h"

namespace {

// Gives the next float up for values under 100, so a test can stand one step past an inclusive
// limit.
float justAbove(float value) {
    return std::nextafter(value, 100.0f);
}
// The matching step down; from 0.0 it gives the negative float nearest to zero.
float justBelow(float value) {
    return std::nextafter(value, -100.0f);
}

// Sides 0 and 2 own eight columns with both corners, sides 1 and 3 the six between: 0-7, 8-13,
// 14-21, 22-27. Each of the 28 columns thus belongs to one side.
int sideOfColumn(int column) {
    return column < 8 ? 0 : column < 14 ? 1 : column < 22 ? 2 : 3;
}

// Each vertex names its cell and face: x = column, y = row, z = face.
void placeTaggedCube(TowerCell& cell, int column, int row) {
    for (int face = 0; face < 6; ++face) {
        // All 36 vertices carry the same column and row, so reading one of them back is enough to
        // identify the cube.
        for (int i = 0; i < 6; ++i) {
            cell.vertices[face * 6 + i] = {static_cast<float>(column),
                                           static_cast<float>(row),
                                           static_cast<float>(face),
                                           0u,
                                           0.0f,
                                           0.0f};
        }
    }
    // A nonzero colour makes the cell count as filled; with colour 0 its vertices are skipped.
    cell.colour = 3;
}

TowerGrid grid;
CubeVertex written[TOWER_DRAWN_VERTICES];

struct CellAt {
    int column;
    int row;
};

// Works only on whole cubes: 12 triangles, or 36 vertices, each. A count of 24 reads the vertices
// at 0 and 36.
std::vector<CellAt> cellsWritten(int triangles) {
    std::vector<CellAt> cells;
    for (int cube = 0; cube < triangles / 12; ++cube) {
        const CubeVertex& first = written[cube * 36];
        cells.push_back({static_cast<int>(first.x), static_cast<int>(first.y)});
    }
    return cells;
}

} // namespace

// A band includes its upper limit: 1.4 is still band 2 and the next float is band 3. Outside 0 to
// 10 there is no band.
TEST(TowerDrawOrder, ChoosesTheFirstBandHoldingTheAngle) {
    struct Case {
        float angle;
        int band; // 1..11, 0 = none
    } cases[] = {
        {0.0f, 1},
        {0.9f, 1},
        {justAbove(0.9f), 2},
        {1.4f, 2},
        {justAbove(1.4f), 3},
        {1.571f, 3},
        {1.58f, 3},
        {justAbove(1.58f), 4},
        {2.5f, 5},
        {justAbove(2.5f), 6},
        {3.142f, 6},
        {4.5f, 7},
        {4.6f, 8},
        {4.7f, 9},
        {4.713f, 10},
        {4.9f, 10},
        {justAbove(4.9f), 11},
        {6.283f, 11},
        {10.0f, 11},
        {justBelow(0.0f), 0},
        {justAbove(10.0f), 0},
    };
    for (const Case& c : cases) {
        // The index counts from 0 and is -1 for no band, so adding 1 gives the table's 1 to 11, or
        // 0.
        EXPECT_EQ(drawBandIndex(c.angle) + 1, c.band) << "angle " << c.angle;
    }
}

// The thresholds are odd multiples of 0.785625 (1, 3, 5 and 7 times), and each belongs to the side
// that begins there, the reverse of the bands' inclusive upper limits. A negative angle falls back
// to side 0.
TEST(TowerDrawOrder, FrontSideFollowsTheEighthTurnThresholds) {
    struct Case {
        float angle;
        int32_t side;
    } cases[] = {
        {0.0f, 0},
        {justBelow(0.785625f), 0},
        {0.785625f, 1},
        {1.571f, 1},
        {2.356875f, 2},
        {3.142f, 2},
        {3.928125f, 3},
        {4.713f, 3},
        {justBelow(5.499375f), 3},
        {5.499375f, 0},
        {6.283f, 0},
        {justBelow(0.0f), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(frontSideOf(c.angle), c.side) << "angle " << c.angle;
    }
}

TEST(TowerDrawOrder, EveryBandDrawsEachColumnOnceStartingOppositeTheFront) {
    const float resting[4] = {0.0f, 1.571f, 3.142f, 4.713f};
    for (int s = 0; s < 4; ++s) {
        const DrawBand& band = drawBands[drawBandIndex(resting[s])];
        int front = frontSideOf(resting[s]);
        EXPECT_EQ(front, s);
        const ColumnRun& first = band.runs[0];
        // The far side has to be drawn first so nearer cubes blend over it. At angle 0 the front
        // is side 0 and the first run, 21 to 14, lies on side 2.
        EXPECT_EQ(sideOfColumn(first.first), (front + 2) % 4) << "resting angle " << resting[s];
        EXPECT_EQ(sideOfColumn(first.last), (front + 2) % 4) << "resting angle " << resting[s];
    }
    for (const DrawBand& band : drawBands) {
        int seen[28] = {};
        for (const ColumnRun& run : band.runs) {
            int step = run.last >= run.first ? 1 : -1;
            // The last column is inclusive and a run may count down to 0, so the loop stops after
            // visiting it, which also covers a run of one column.
            for (int column = run.first;; column += step) {
                ++seen[column];
                if (column == run.last) {
                    break;
                }
            }
        }
        // A count of 0 would leave a hole in the tower; a count of 2 would blend a column over
        // itself.
        for (int column = 0; column < 28; ++column) {
            EXPECT_EQ(seen[column], 1) << "band from " << band.from << ", column " << column;
        }
    }
}

TEST(TowerDrawOrder, FullTowerGivesAllTrianglesAndAnEmptyOneNone) {
    for (float angle : {0.0f, 1.571f, 3.142f, 4.713f, 6.283f, 2.0f}) {
        clearTestTower(grid);
        EXPECT_EQ(drawnTowerVertices(grid, angle, written), 0);
        for (int column = 0; column < 28; ++column) {
            for (int row = 0; row < 10; ++row) {
                placeTaggedCube(grid[column][row], column, row);
            }
        }
        int triangles = drawnTowerVertices(grid, angle, written);
        // 28 columns by 10 rows by 12 triangles.
        EXPECT_EQ(triangles, 3360) << "angle " << angle;
        // Every cube exactly once.
        int seen[28][10] = {};
        for (const CellAt& cell : cellsWritten(triangles)) {
            ++seen[cell.column][cell.row];
        }
        for (auto& column : seen) {
            for (int count : column) {
                EXPECT_EQ(count, 1);
            }
        }
    }
    // The grid is still full here; an angle without a band yields nothing whatever the grid holds.
    EXPECT_EQ(drawnTowerVertices(grid, -0.5f, written), 0);
}

TEST(TowerDrawOrder, PacksCubesRowByRowWithinEachRunPastEmptyCells) {
    clearTestTower(grid);
    // Band 1 runs 21-14, 22-27, 13-8, 0-7; (20, 0) and (13, 2) stay empty.
    placeTaggedCube(grid[14][0], 14, 0);
    // Placed after column 14 yet expected before it: the order comes from the band, not from when
    // a cell was filled.
    placeTaggedCube(grid[21][0], 21, 0);
    placeTaggedCube(grid[19][0], 19, 0);
    placeTaggedCube(grid[21][5], 21, 5);
    placeTaggedCube(grid[22][0], 22, 0);
    placeTaggedCube(grid[8][2], 8, 2);
    placeTaggedCube(grid[12][2], 12, 2);
    placeTaggedCube(grid[0][9], 0, 9);
    grid[13][2].colour = 0;
    placeTaggedCube(grid[7][9], 7, 9);
    grid[7][9].colour = 0; // vertices still there, never drawn
    int triangles = drawnTowerVertices(grid, 0.3f, written);
    // Nine cubes were placed and one was blanked. Within a run the row is the outer loop, so (14,
    // 0) comes before (21, 5), and the whole run ends before (22, 0).
    ASSERT_EQ(triangles, 8 * 12);
    std::vector<CellAt> cells = cellsWritten(triangles);
    const CellAt expected[] = {{21, 0}, {19, 0}, {14, 0}, {21, 5},
                               {22, 0}, {12, 2}, {8, 2},  {0, 9}};
    ASSERT_EQ(cells.size(), std::size(expected));
    for (size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i].column, expected[i].column) << "cube " << i;
        EXPECT_EQ(cells[i].row, expected[i].row) << "cube " << i;
    }
}

// In each of these bands face 0 comes first and face 5 last; only the four between change places.
TEST(TowerDrawOrder, CopiesTheFacesWholeInTheBandsFaceOrder) {
    struct Case {
        float angle;
        int faces[6];
    } cases[] = {
        {0.0f, {0, 2, 3, 4, 1, 5}},  {1.0f, {0, 3, 2, 1, 4, 5}}, {1.6f, {0, 1, 3, 2, 4, 5}},
        {3.0f, {0, 1, 3, 4, 2, 5}},  {4.0f, {0, 1, 4, 3, 2, 5}}, {4.55f, {0, 1, 4, 2, 3, 5}},
        {4.65f, {0, 4, 1, 2, 3, 5}}, {6.0f, {0, 2, 4, 3, 1, 5}},
    };
    clearTestTower(grid);
    // Distinct vertices, so a shifted or partial face copy shows.
    TowerCell& cell = grid[3][4];
    for (int i = 0; i < 36; ++i) {
        // x holds the vertex's own index in the source cell, so face 2 is recognised by 12 to 17.
        cell.vertices[i] = {static_cast<float>(i), 0.0f, 0.0f, 0xBF000000u + i, 0.0f, 0.0f};
    }
    cell.colour = 2;
    for (const Case& c : cases) {
        ASSERT_EQ(drawnTowerVertices(grid, c.angle, written), 12);
        for (int slot = 0; slot < 6; ++slot) {
            for (int i = 0; i < 6; ++i) {
                // At angle 0 slot 1 takes face 2, so written[6] to written[11] must read 12 to 17.
                EXPECT_EQ(written[slot * 6 + i].x, static_cast<float>(c.faces[slot] * 6 + i))
                    << "angle " << c.angle << ", face slot " << slot;
            }
        }
    }
}

TEST(TowerDrawOrder, BuildWithoutABufferWritesNothing) {
    // Hides the file's shared grid, so this test neither depends on it nor changes it.
    static TowerGrid grid;
    clearTestTower(grid);
    placeTaggedCube(grid[0][0], 0, 0);
    {
        // A build into a buffer first, so that the one without has a count to lose.
        HeadlessScreen screen(0);
        ASSERT_TRUE(screen.ready());
        GraphicsResources own;
        own.towerVB = createDynamicBuffer(TOWER_VB_VERTICES);
        useGraphicsResources(own);
        buildTowerVertices(grid, 0.0f);
        ASSERT_EQ(towerBuild().triangleCount, 12);
        // Released while the screen is still in scope, then dropped from the shared resources so
        // that the next build finds no buffer.
        platform::releaseVertexBuffer(own.towerVB);
        useGraphicsResources({});
    }
    buildTowerVertices(grid, 3.142f); // no graphics resources exist here
    // The count falls from 12 to 0 rather than keeping the earlier build's value, while the front
    // side still follows the new angle.
    EXPECT_EQ(towerBuild().triangleCount, 0);
    EXPECT_EQ(towerBuild().frontSide, 2);
}
