/*
 * Tests the tower's model and its pictures: the cube templates, where the cubes stand, how a tower
 * is loaded from its colour grids, and the target panels. Placed and recoloured cubes are compared
 * with the templates, each random variant being foretold by seeding the same sequence twice. The
 * loading tests share the one tower of testGame, so each fills it anew before checking. The panel
 * tests need no textures: they paint into plain memory from an atlas whose texels encode their own
 * position, which lets a tile be traced to its source.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "puzzle_test_support.h"

namespace {

// Entry 0 is unused, as a colour of 0 means an empty slot. Colours 1 and 6 share a tint, so only
// their atlas rows tell those cubes apart.
constexpr uint32_t TINTS[9] = {0,          0xBF808080, 0xBF914C93, 0xBF4B528C, 0xBF4E8B93,
                               0xBF51925D, 0xBF808080, 0xBF977D53, 0xBF975959};
constexpr uint32_t WHITE = 0xAFFFFFFF;
// Half a texel in from the edges of a 32-texel tile in a 256-texel atlas: 0.5 / 256 and 31.5 /
// 256. The inset keeps the corners off the border with the next tile.
constexpr float VMIN = 0.001953125f;
constexpr float VMAX = 0.123046875f;

// The rows are stacked in reverse order of colour, each 32 / 256 = 0.125 high: colour 8 has offset
// 0, colour 1 has 0.875. These values are exact in a float, so texture coordinates can be compared
// with EXPECT_EQ.
float rowOffset(int colour) {
    return static_cast<float>(8 - colour) * 0.125f;
}

TEST(CubeTemplates, CornersShadeFromTheColourTintToWhite) {
    buildCubeTemplates();
    // Vertices come six to a face, in the order top, front, back, left, right, bottom, so vertex
    // 24 is the first of the right face. In these cases a corner is tinted when its x and y have
    // opposite signs and white when they agree, whatever its z, so a corner has the same shade on
    // each face that meets there.
    struct Case {
        int vertex;
        float x, y, z;
        bool tinted;
    };
    // P0 and P1 of every face, then the repeated P1 and P2 of the second triangle.
    const Case cases[] = {
        {0, -1, 1, -1, true},  {1, -1, 1, 1, true},    {2, 1, 1, -1, false},
        {4, 1, 1, 1, false},   {6, -1, -1, -1, false}, {7, -1, 1, -1, true},
        {9, -1, 1, -1, true},  {10, 1, 1, -1, false},  {12, 1, -1, 1, true},
        {13, 1, 1, 1, false},  {18, -1, -1, 1, false}, {19, -1, 1, 1, true},
        {24, 1, -1, -1, true}, {25, 1, 1, -1, false},  {30, -1, -1, 1, false},
        {32, 1, -1, 1, true},  {35, 1, -1, 1, true},
    };
    for (int colour = 1; colour <= 8; ++colour) {
        for (int variant = 0; variant < 4; ++variant) {
            const CubeTemplate& cube = cubeTemplates()[colour][variant];
            for (const Case& test : cases) {
                SCOPED_TRACE(testing::Message() << "colour " << colour << " variant " << variant
                                                << " vertex " << test.vertex);
                const CubeVertex& vertex = cube.vertices[test.vertex];
                EXPECT_EQ(vertex.x, test.x);
                EXPECT_EQ(vertex.y, test.y);
                EXPECT_EQ(vertex.z, test.z);
                EXPECT_EQ(vertex.diffuse, test.tinted ? TINTS[colour] : WHITE);
            }
            for (const CubeVertex& vertex : cube.vertices) {
                EXPECT_TRUE(vertex.diffuse == TINTS[colour] || vertex.diffuse == WHITE);
            }
        }
    }
}

TEST(CubeTemplates, VariantsPickTheirTilesAndEachColourItsAtlasRowOnce) {
    buildCubeTemplates();
    buildCubeTemplates(); // a second build must not shift or recolour anything
    constexpr float A = 0.001953125f, AMAX = 0.123046875f, B = 0.126953125f, BMAX = 0.248046875f,
                    C = 0.251953125f;
    struct Case {
        int variant, vertex;
        float u, v; // v within the red row
    };
    const Case cases[] = {
        {0, 0, C, VMAX},    // top, C upright: P0 (umin, vmax)
        {0, 6, A, VMAX},    // front, A upright
        {0, 7, A, VMIN},    // front P1 (umin, vmin)
        {0, 8, AMAX, VMAX}, // front P2 (umax, vmax)
        {0, 18, B, VMAX},   // left, B upright
        {1, 6, B, VMAX},    // front, B upright
        {1, 24, A, VMAX},   // right, A upright
        {2, 0, B, VMIN},    // top, B turned: P0 (umin, vmin)
        {2, 1, BMAX, VMIN}, // top P1 (umax, vmin)
        {2, 2, B, VMAX},    // top P2 (umin, vmax)
        {2, 4, BMAX, VMAX}, // top P3 (umax, vmax)
        {2, 12, A, VMIN},   // back, A turned
        {2, 30, B, VMIN},   // bottom, B turned
        {3, 0, A, VMAX},    // top, A upright
        {3, 6, C, VMAX},    // front, C upright
        {3, 18, B, VMIN},   // left, B turned
        {3, 24, B, VMIN},   // right, B turned
        {3, 30, A, VMAX},   // bottom, A upright
    };
    for (int colour = 1; colour <= 8; ++colour) {
        for (const Case& test : cases) {
            SCOPED_TRACE(testing::Message() << "colour " << colour << " variant " << test.variant
                                            << " vertex " << test.vertex);
            const CubeVertex& vertex = cubeTemplates()[colour][test.variant].vertices[test.vertex];
            EXPECT_EQ(vertex.u, test.u);
            EXPECT_EQ(vertex.v, test.v + rowOffset(colour));
        }
    }
    // Positions are shared by all 32 templates.
    for (int colour = 1; colour <= 8; ++colour) {
        for (int variant = 0; variant < 4; ++variant) {
            for (int i = 0; i < CUBE_VERTICES; ++i) {
                EXPECT_EQ(cubeTemplates()[colour][variant].vertices[i].x,
                          cubeTemplates()[8][0].vertices[i].x);
                EXPECT_EQ(cubeTemplates()[colour][variant].vertices[i].z,
                          cubeTemplates()[8][0].vertices[i].z);
            }
        }
    }
}

TEST(CubeTemplates, EveryFaceOfEveryVariantShowsItsTileUprightOrTurned) {
    buildCubeTemplates();
    // [variant] = the faces top, front, back, left, right, bottom: tile letter, '+' upright or
    // '~' turned.
    const char* const looks[4] = {"C+A+A+B+B+C+", "C+B+B+A+A+C+", "B~A~A~C~C~B~", "A+C+C+B~B~A+"};
    const int cornerOfVertex[6] = {0, 1, 2, 1, 3, 2}; // P0 P1 P2, P1 P3 P2
    for (int colour = 1; colour <= 8; ++colour) {
        for (int variant = 0; variant < 4; ++variant) {
            for (int face = 0; face < 6; ++face) {
                const int tile = looks[variant][2 * face] - 'A';
                const bool turned = looks[variant][2 * face + 1] == '~';
                const float umin = (32 * tile + 0.5f) / 256.0f;
                const float umax = (32 * tile + 31.5f) / 256.0f;
                const float vmin = VMIN + rowOffset(colour);
                const float vmax = VMAX + rowOffset(colour);
                // upright: P0 (umin, vmax) P1 (umin, vmin) P2 (umax, vmax) P3 (umax, vmin);
                // turned:  P0 (umin, vmin) P1 (umax, vmin) P2 (umin, vmax) P3 (umax, vmax).
                const float uOf[2][4] = {{umin, umin, umax, umax}, {umin, umax, umin, umax}};
                // Indexed by turned as 0 or 1, then by corner. From P0 to P1 an upright tile
                // changes v and a turned one u; from P0 to P2 it is the other way round.
                const float vOf[2][4] = {{vmax, vmin, vmax, vmin}, {vmin, vmin, vmax, vmax}};
                for (int i = 0; i < 6; ++i) {
                    const int p = cornerOfVertex[i];
                    const CubeVertex& vertex =
                        cubeTemplates()[colour][variant].vertices[face * 6 + i];
                    EXPECT_EQ(vertex.u, uOf[turned][p])
                        << "colour " << colour << " variant " << variant << " face " << face
                        << " vertex " << i;
                    EXPECT_EQ(vertex.v, vOf[turned][p])
                        << "colour " << colour << " variant " << variant << " face " << face
                        << " vertex " << i;
                }
            }
        }
    }
}

TEST(CubeTemplates, PlaceCopiesARandomVariantWholeAndRecolourKeepsThePositions) {
    buildCubeTemplates();
    platform::seedRandom(99);
    // placeCube and recolorCube take one random value each, modulo 4, to pick a variant. Drawing
    // two by hand and seeding again foretells the variant of each call in turn.
    const int first = platform::nextRandom() % 4;
    const int second = platform::nextRandom() % 4;
    platform::seedRandom(99);

    CubeVertex vertices[CUBE_VERTICES];
    placeCube(3, vertices);
    for (int i = 0; i < CUBE_VERTICES; ++i) {
        const CubeVertex& expected = cubeTemplates()[3][first].vertices[i];
        EXPECT_EQ(vertices[i].x, expected.x);
        EXPECT_EQ(vertices[i].diffuse, expected.diffuse);
        EXPECT_EQ(vertices[i].u, expected.u);
        EXPECT_EQ(vertices[i].v, expected.v);
        vertices[i].x += 100.0f; // as if placed in the tower
    }
    // Recolouring takes tint and texture coordinates from a new template but must leave positions
    // alone: an x of -1 moved to 99 stays 99. Copying whole vertices would send the cube back to
    // the origin.
    recolorCube(6, vertices);
    for (int i = 0; i < CUBE_VERTICES; ++i) {
        const CubeVertex& expected = cubeTemplates()[6][second].vertices[i];
        EXPECT_EQ(vertices[i].x, expected.x + 100.0f);
        EXPECT_EQ(vertices[i].diffuse, expected.diffuse);
        EXPECT_EQ(vertices[i].u, expected.u);
        EXPECT_EQ(vertices[i].v, expected.v);
    }
    // No cube colour: nothing is touched.
    const CubeVertex kept = vertices[5];
    recolorCube(0, vertices);
    recolorCube(9, vertices);
    placeCube(-1, vertices);
    EXPECT_EQ(vertices[5].diffuse, kept.diffuse);
    EXPECT_EQ(vertices[5].x, kept.x);
}

TEST(TowerLayout, SlotsStandOnTheRimOfTheSquare) {
    // Columns run round the square from corner 0 through corners 7, 14 and 21. Neighbours are 2.15
    // apart, so seven steps span 15.05, from -7.525 to 7.525; rows go down by the same step, so
    // row 9 is at 5 - 9 * 2.15 = -14.35.
    struct Case {
        int column, row;
        float x, y, z;
    };
    const Case cases[] = {
        {0, 0, -7.525f, 5.0f, -7.525f}, {14, 9, 7.525f, -14.35f, 7.525f},
        {7, 0, 7.525f, 5.0f, -7.525f},  {8, 1, 7.525f, 2.85f, -5.375f},
        {13, 0, 7.525f, 5.0f, 5.375f},  {21, 0, -7.525f, 5.0f, 7.525f},
        {22, 0, -7.525f, 5.0f, 5.375f}, {27, 0, -7.525f, 5.0f, -5.375f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.column << "," << test.row);
        const CubePosition centre = slotCentre(test.column, test.row);
        EXPECT_NEAR(centre.x, test.x, 1e-5f);
        EXPECT_NEAR(centre.y, test.y, 1e-5f);
        EXPECT_NEAR(centre.z, test.z, 1e-5f);
    }
    // Once around: every column 2.15 from the next, column 27 from column 0 too.
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        const CubePosition a = slotCentre(column, 0);
        const CubePosition b = slotCentre((column + 1) % TOWER_COLUMNS, 0);
        EXPECT_NEAR(std::hypot(a.x - b.x, a.z - b.z), 2.15f, 1e-5f) << column;
    }
}

TEST(TowerLoad, CubesGoToTheirSlotsInSideRowColumnOrder) {
    buildCubeTemplates();
    ColourGrid start, target;
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            // Start colours run from 1 to 8, so no slot is empty and each cell takes a random
            // variant. Targets run from 0 to 8: column 2, row 3 starts as 6 and has target 0,
            // which is kept since the slot holds a cube.
            start[c][r] = (c + r) % 8 + 1;
            target[c][r] = (c * 3 + r) % 9;
        }
    }
    platform::seedRandom(5);
    loadTowerColours(testGame().tower, start, target);

    // The same seed again, walked side by side, row by row: each cell shows the variant drawn
    // for it.
    platform::seedRandom(5);
    // The first and third sides hold eight columns, both their corners included; the other two
    // hold the six columns between. That way each corner column is visited once, not once for each
    // side it touches.
    const int sideColumns[5] = {0, 8, 14, 22, 28};
    for (int side = 0; side < 4; ++side) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            for (int c = sideColumns[side]; c < sideColumns[side + 1]; ++c) {
                SCOPED_TRACE(testing::Message() << c << "," << r);
                // One value is drawn per cell, in this order. If loading walked the grid another
                // way or drew one value more, the cells after that point would show other
                // variants.
                const int variant = platform::nextRandom() % 4;
                const TowerCell& cell = testGame().tower.grid[c][r];
                ASSERT_EQ(cell.colour, start[c][r]);
                ASSERT_EQ(cell.target, target[c][r]);
                const CubePosition centre = slotCentre(c, r);
                for (int i = 0; i < CUBE_VERTICES; ++i) {
                    const CubeVertex& model = cubeTemplates()[cell.colour][variant].vertices[i];
                    ASSERT_EQ(cell.vertices[i].u, model.u);
                    ASSERT_EQ(cell.vertices[i].v, model.v);
                    ASSERT_EQ(cell.vertices[i].diffuse, model.diffuse);
                    ASSERT_NEAR(cell.vertices[i].x, centre.x + model.x, 1e-5f);
                    ASSERT_NEAR(cell.vertices[i].y, centre.y + model.y, 1e-5f);
                    ASSERT_NEAR(cell.vertices[i].z, centre.z + model.z, 1e-5f);
                    // The rest positions equal the placed vertices exactly, while the sum of slot
                    // centre and model corner is allowed some rounding.
                    ASSERT_EQ(testGame().tower.restPositions[c][r][i].x, cell.vertices[i].x);
                    ASSERT_EQ(testGame().tower.restPositions[c][r][i].y, cell.vertices[i].y);
                    ASSERT_EQ(testGame().tower.restPositions[c][r][i].z, cell.vertices[i].z);
                }
            }
        }
    }
}

TEST(TowerLoad, EmptyStartSlotStaysEmptyWhateverTheTargetSays) {
    buildCubeTemplates();
    ColourGrid start, target;
    fillGrid(start, 2);
    fillGrid(target, 2);
    start[4][0] = 0;
    target[4][0] = 3; // a target colour above an empty start slot
    start[9][5] = 12; // not a colour at all
    // Both kinds of unusable start colour, 0 and 12, end as an empty cell with target 0. With the
    // target kept, such a cell would not match and towerIsComplete would be false.
    loadTowerColours(testGame().tower, start, target);
    EXPECT_EQ(testGame().tower.grid[4][0].colour, 0);
    EXPECT_EQ(testGame().tower.grid[4][0].target, 0);
    EXPECT_EQ(testGame().tower.grid[9][5].colour, 0);
    EXPECT_EQ(testGame().tower.grid[9][5].target, 0);
    EXPECT_EQ(testGame().tower.grid[4][1].colour, 2);
    EXPECT_EQ(testGame().tower.grid[4][1].target, 2);
    // Its rest position is its own slot all the same.
    EXPECT_NEAR(testGame().tower.restPositions[4][0][0].x, -7.525f + 4 * 2.15f - 1.0f, 1e-5f);
    // Vertex 0 of a template is the corner (-1, 1, -1), so for column 4, row 0 the expected x is
    // -7.525 + 8.6 - 1 = 0.075 and y is 5 + 1 = 6.
    EXPECT_NEAR(testGame().tower.restPositions[4][0][0].y, 5.0f + 1.0f, 1e-5f);

    // A rebuild empties what the previous tower left.
    fillGrid(start, 0);
    // The target grid still asks for colours here, yet the tower counts as complete, because the
    // targets of empty slots are dropped and each cell then compares 0 with 0.
    loadTowerColours(testGame().tower, start, target);
    EXPECT_EQ(testGame().tower.grid[4][1].colour, 0);
    EXPECT_EQ(testGame().tower.grid[4][1].target, 0);
    EXPECT_TRUE(towerIsComplete(testGame().tower.grid));
}

TEST(TowerLoad, CompleteOnlyWhenEveryCellShowsItsTarget) {
    buildCubeTemplates();
    ColourGrid start, target;
    fillGrid(start, 3);
    fillGrid(target, 3);
    loadTowerColours(testGame().tower, start, target);
    EXPECT_TRUE(towerIsComplete(testGame().tower.grid));
    testGame().tower.grid[27][9].colour = 2;
    EXPECT_FALSE(towerIsComplete(testGame().tower.grid));
    // An emptied cell is wrong too: 0 differs from its target of 3, which stays when the colour is
    // taken away.
    testGame().tower.grid[27][9].colour = 0;
    EXPECT_FALSE(towerIsComplete(testGame().tower.grid));
}

// --- target panels -----------------------------------------------------------------------------

constexpr int tileTops[9] = {0, 430, 412, 393, 375, 357, 339, 321, 303};
// Two by two on a 256-texel grid: panels 0 and 1 stand one above the other at the left, 2 and 3 at
// the right. Each is 166 wide and 217 high, so a gap stays between them.
constexpr int panelX[4] = {0, 0, 256, 256};
constexpr int panelY[4] = {0, 256, 0, 256};
constexpr uint32_t BLANK = 0x00C0C0C0;

// Owns its pixels, while canvas is only a view into them. Moving a picture keeps the buffer, so
// one returned from a function stays usable; in a copy, canvas would still point at the pixels of
// the picture it was copied from.
struct Picture {
    std::vector<uint32_t> pixels;
    PixelCanvas canvas;

    Picture(int width, int height, int pitch) : pixels(static_cast<size_t>(pitch) * height) {
        canvas = {pixels.data(), width, height, pitch};
    }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * canvas.pitch + x]; }
};

// Every source texel tells where it came from, alpha included.
Picture makeOptionsAtlas() {
    Picture atlas(512, 512, 512);
    for (int y = 0; y < 512; ++y) {
        for (int x = 0; x < 512; ++x) {
            // The low twelve bits hold x and the bits above them y: the texel at (171, 430) is
            // 0x401AE0AB. No two texels are equal, so a match identifies the source.
            atlas.pixels[y * 512 + x] = 0x40000000u | static_cast<uint32_t>(y << 12 | x);
        }
    }
    return atlas;
}

// The default pitch is 8 pixels wider than the picture, so code that steps by width instead of
// pitch would paint askew.
Picture makeBlankCanvas(int width = 512, int height = 512, int pitch = 520) {
    Picture canvas(width, height, pitch);
    std::fill(canvas.pixels.begin(), canvas.pixels.end(), BLANK);
    return canvas;
}

// The colour tile the panel shows at column position k, row r, or 0 when it shows none.
int tileShown(const Picture& canvas, const Picture& atlas, int panel, int k, int r) {
    // Tiles are 16 by 15 and set 17 across and 18 down: panel 1, k 3, row 2 starts at (66, 314).
    // The offsets 15 and 22 are the frame's margin.
    const int left = panelX[panel] + 15 + 17 * k;
    const int top = panelY[panel] + 22 + 18 * r;
    for (int colour = 1; colour <= 8; ++colour) {
        bool same = true;
        for (int y = 0; y < 15 && same; ++y) {
            for (int x = 0; x < 16 && same; ++x) {
                same = canvas.at(left + x, top + y) == atlas.at(171 + x, tileTops[colour] + y);
            }
        }
        if (same) {
            return colour;
        }
    }
    return 0;
}

TEST(TargetPanels, MenuTowerShowsEightyBlackTilesInEachFramedPanel) {
    const Picture atlas = makeOptionsAtlas();
    Picture canvas = makeBlankCanvas();
    composeTargetPanels(canvas.canvas, atlas.canvas, menuTowerGrid);
    for (int panel = 0; panel < 4; ++panel) {
        SCOPED_TRACE(panel);
        int black = 0;
        for (int k = 0; k < 8; ++k) {
            for (int r = 0; r < 10; ++r) {
                black += tileShown(canvas, atlas, panel, k, r) == 1;
            }
        }
        EXPECT_EQ(black, 80);
        // The stone frame around the tiles: its corners and a texel between two tiles.
        EXPECT_EQ(canvas.at(panelX[panel], panelY[panel]), atlas.at(0, 295));
        // The frame starts at row 295 of the atlas, so its last texel is (165, 511), on the
        // atlas's bottom row. In the check after this, x 31 lies in the one-texel gap after the
        // first tile, which covers 15 to 30.
        EXPECT_EQ(canvas.at(panelX[panel] + 165, panelY[panel] + 216), atlas.at(165, 511));
        EXPECT_EQ(canvas.at(panelX[panel] + 31, panelY[panel] + 22), atlas.at(31, 295 + 22));
    }
    // Outside the four panels the canvas stays as it was.
    EXPECT_EQ(canvas.at(166, 0), BLANK);
    EXPECT_EQ(canvas.at(100, 217), BLANK);
    EXPECT_EQ(canvas.at(422, 473), BLANK);
    EXPECT_EQ(canvas.at(511, 511), BLANK);
}

TEST(TargetPanels, CornerColumnsAppearInTwoPanelsAndEmptyTargetsShowNoTile) {
    const Picture atlas = makeOptionsAtlas();
    Picture canvas = makeBlankCanvas();
    ColourGrid target;
    fillGrid(target, 2);
    for (int r = 0; r < TOWER_ROWS; ++r) {
        // Panel p shows the columns (7 * p + k) % 28 for k from 0 to 7. So column 7 is the last of
        // panel 0 and the first of panel 1, and column 0 returns as the last of panel 3.
        target[7][r] = 5;
        target[0][r] = 3;
        target[21][r] = 8;
    }
    target[10][0] = 0;
    target[11][0] = 9; // not a colour: no tile
    composeTargetPanels(canvas.canvas, atlas.canvas, target);

    struct Case {
        int panel, k, r, colour;
    };
    const Case cases[] = {
        {0, 7, 4, 5}, {1, 0, 4, 5}, // column 7
        {0, 0, 9, 3}, {3, 7, 9, 3}, // column 0
        {2, 7, 0, 8}, {3, 0, 0, 8}, // column 21
        {1, 3, 0, 0}, {1, 4, 0, 0}, // columns 10 and 11, row 0
        {1, 3, 1, 2}, {2, 3, 6, 2},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(tileShown(canvas, atlas, test.panel, test.k, test.r), test.colour)
            << "panel " << test.panel << " k " << test.k << " row " << test.r;
    }
    // Where no tile is painted the frame shows through.
    EXPECT_EQ(canvas.at(15 + 17 * 3 + 5, 256 + 22 + 3), atlas.at(15 + 17 * 3 + 5, 295 + 22 + 3));
}

// What a composition changed is what a tower start sends the driver: the first paints the four
// framed panels, the same targets again change nothing, another target only its tiles (a corner
// column's in two panels).
TEST(TargetPanels, SayWhichRectangleTheyChanged) {
    const Picture atlas = makeOptionsAtlas();
    Picture canvas = makeBlankCanvas();
    ColourGrid oneTile;
    ColourGrid corner;
    std::copy_n(&menuTowerGrid[0][0], TOWER_COLUMNS * TOWER_ROWS, &oneTile[0][0]);
    std::copy_n(&menuTowerGrid[0][0], TOWER_COLUMNS * TOWER_ROWS, &corner[0][0]);
    oneTile[3][5] = 2;
    // The corner case starts from a canvas that still shows oneTile's changed tile, so that one
    // turns black again as well. It lies inside the rectangle from (15, 22) to (150, 293), which
    // spans column 7's tiles in panels 0 and 1.
    corner[7][0] = 3;
    // The cases run in order on one canvas, each against what the one before it left. Right and
    // bottom lie just outside the rectangle: the single tile is (66, 112) to (82, 127).
    struct Case {
        const char* name;
        const ColourGrid* target;
        PixelRect changed;
    } cases[] = {
        {"first", &menuTowerGrid, {0, 0, 256 + 166, 256 + 217}},
        {"again", &menuTowerGrid, {}},
        {"one tile", &oneTile, {15 + 17 * 3, 22 + 18 * 5, 15 + 17 * 3 + 16, 22 + 18 * 5 + 15}},
        {"corner", &corner, {15, 22, 15 + 17 * 7 + 16, 256 + 22 + 15}},
    };
    for (const Case& test : cases) {
        const PixelRect changed = composeTargetPanels(canvas.canvas, atlas.canvas, *test.target);
        const bool empty = changed.right <= changed.left || changed.bottom <= changed.top;
        if (test.changed.right == 0) {
            EXPECT_TRUE(empty) << test.name;
            continue;
        }
        EXPECT_EQ(changed.left, test.changed.left) << test.name;
        EXPECT_EQ(changed.top, test.changed.top) << test.name;
        EXPECT_EQ(changed.right, test.changed.right) << test.name;
        EXPECT_EQ(changed.bottom, test.changed.bottom) << test.name;
    }
    EXPECT_EQ(tileShown(canvas, atlas, 0, 7, 0), 3);
    EXPECT_EQ(tileShown(canvas, atlas, 1, 0, 0), 3);
    EXPECT_EQ(tileShown(canvas, atlas, 0, 3, 5), 1);
}

TEST(TargetPanels, PicturesTooSmallForThePanelsAreLeftAlone) {
    const Picture atlas = makeOptionsAtlas();
    struct Case {
        int canvasWidth, canvasHeight, atlasHeight;
    };
    // Each case is one texel short of what is needed: 422 by 473 for the canvas, and 295 + 217 =
    // 512 rows for the atlas.
    for (const Case& test : {Case{421, 512, 512}, Case{512, 472, 512}, Case{512, 512, 511}}) {
        Picture canvas = makeBlankCanvas(test.canvasWidth, test.canvasHeight, 512);
        PixelCanvas source = atlas.canvas;
        source.height = test.atlasHeight;
        composeTargetPanels(canvas.canvas, source, menuTowerGrid);
        EXPECT_EQ(canvas.at(0, 0), BLANK);
        EXPECT_EQ(canvas.at(20, 30), BLANK);
    }
    // A canvas without a picture is given first as the source, then as the destination. The point
    // (20, 30) would lie inside the first tile, so it shows whether the first call painted.
    PixelCanvas missing;
    Picture canvas = makeBlankCanvas();
    composeTargetPanels(canvas.canvas, missing, menuTowerGrid);
    composeTargetPanels(missing, atlas.canvas, menuTowerGrid);
    EXPECT_EQ(canvas.at(20, 30), BLANK);
}

} // namespace
