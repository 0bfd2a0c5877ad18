/*
 * Tests what one click does to a tower of coloured cubes, how a cursor position becomes a cell,
 * and how a held button charges up and turns into clicks. The tests work on shared state reached
 * through testGame(), testFrame, audioState() and particleEffects(), so fixtures reset it and
 * loops clear by hand what an earlier pass left. Typically a test loads colours, sets spirit or
 * score, clicks, and compares the result with sums written out by hand. Later tests go through the
 * replay functions, then call applyClick alone to inspect its reported outcomes, and last repeat a
 * click's random draws one by one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <vector>

#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "gameplay/click_effects.h"
#include "puzzle/click_rule.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/undo.h"
#include "puzzle/unscreened_play.h"
#include "puzzle_test_support.h"
#include "render/tower_renderer.h"

namespace {

class ClickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPuzzleState(7);
        // Colour 0 means no cube. The grid has to be filled before the next line loads it as both
        // start and target.
        fillGrid(empty, 0);
        loadTowerColours(testGame().tower, empty, empty);
    }

    // Loads a tower from rows of digits, the target left all 0.
    void load(const char* const (&rows)[TOWER_ROWS]) {
        ColourGrid start;
        gridFromRows(start, rows);
        loadTowerColours(testGame().tower, start, empty);
    }

    // Copies only the colours, not the targets or vertices, so a test can later count which cells
    // a click touched.
    void saveColours(ColourGrid& grid) const {
        for (int c = 0; c < TOWER_COLUMNS; ++c) {
            for (int r = 0; r < TOWER_ROWS; ++r) {
                grid[c][r] = testGame().tower.grid[c][r].colour;
            }
        }
    }

    // All 0 once SetUp has run; tests that don't care about the target pass it as one.
    ColourGrid empty;
    // Not used by name in the tests, which read the emitters through particleEffects().
    BurstSystems bursts;
};

struct Cell {
    int column, row;
};

// Places one colour at the given cells of an otherwise empty tower.
void placeColours(std::initializer_list<std::pair<Cell, CrystalColor>> cubes) {
    // Both grids are rebuilt on every call, so cubes from an earlier loop pass do not linger. If a
    // cell is listed twice, the later colour wins.
    ColourGrid start, target;
    fillGrid(start, 0);
    fillGrid(target, 0);
    for (const auto& [cell, colour] : cubes) {
        start[cell.column][cell.row] = colour;
    }
    loadTowerColours(testGame().tower, start, target);
}

TEST_F(ClickTest, HelpScreenExampleLowersTheCubeTwoAndItsNeighboursOne) {
    placeColours({{{3, 4}, 5}, {{3, 3}, 5}, {{3, 5}, 5}, {{2, 4}, 5}, {{4, 4}, 5}});
    // Score starts at 10 rather than 0 so that adding points can be told from overwriting the
    // score: 10 + 2 + 4 = 16.
    testGame().progress.counters.spirit = 4;
    testGame().progress.counters.score = 10;
    ColourGrid before;
    // Must be taken before the click; the count at the end compares every cell against it.
    saveColours(before);

    clickAt(3, 4, -1.0f, -4.0f);

    // The clicked cube loses 2, so 5 becomes 3, and each direct neighbour loses 1, so 5 becomes 4.
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 3);
    for (Cell n : {Cell{3, 3}, Cell{3, 5}, Cell{2, 4}, Cell{4, 4}}) {
        EXPECT_EQ(testGame().tower.grid[n.column][n.row].colour, 4) << n.column << "," << n.row;
    }
    // Spirit is paid once per click, however many cubes change.
    EXPECT_EQ(testGame().progress.counters.spirit, 3);
    EXPECT_EQ(testGame().progress.counters.score, 10 + 2 + 4 * 1);
    // Five cubes changed but the change sound is requested only once.
    EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBE_CHANGE], 1);
    EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBE_VANISH], 0);
    EXPECT_FALSE(anyDropActive(testGame().drops));
    // Neighbour bursts lie 2 units from the clicked point, with y growing upwards: above is -4 + 2
    // = -2 and below is -4 - 2 = -6.
    EXPECT_TRUE(burstAt(*particleEffects().burstCentre, PARTICLE_SPARK, -1.0f, -4.0f));
    EXPECT_TRUE(burstAt(*particleEffects().burstAbove, PARTICLE_SPARK, -1.0f, -2.0f));
    EXPECT_TRUE(burstAt(*particleEffects().burstBelow, PARTICLE_SPARK, -1.0f, -6.0f));
    EXPECT_TRUE(burstAt(*particleEffects().burstLeft, PARTICLE_SPARK, -3.0f, -4.0f));
    EXPECT_TRUE(burstAt(*particleEffects().burstRight, PARTICLE_SPARK, 1.0f, -4.0f));
    // The recoloured cubes show their new colour's atlas row.
    EXPECT_NEAR(testGame().tower.grid[3][4].vertices[7].v, 5 * 0.125f + 0.001953125f, 1e-6f);
    // Both expected atlas rows equal 8 minus the colour: colour 3 gives row 5, and this
    // neighbour's colour 4 gives row 4.
    EXPECT_NEAR(testGame().tower.grid[2][4].vertices[7].v, 4 * 0.125f + 0.001953125f, 1e-6f);
    // Nothing else in the tower changed.
    int changed = 0;
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            // The comparison adds 0 or 1, so the total is the number of changed cells: the clicked
            // one and its four neighbours.
            changed += testGame().tower.grid[c][r].colour != before[c][r];
        }
    }
    EXPECT_EQ(changed, 5);
}

TEST_F(ClickTest, DestroyedCubesScoreFiveVanishAndRequestTheirDrops) {
    struct Case {
        CrystalColor centre, neighbour;
        CrystalColor centreAfter, neighbourAfter;
        int score, vanishSounds;
        bool centreDrops, neighboursDrop;
    };
    // A cube is destroyed when its loss reaches or passes 0, so a clicked 1 ends at 0 and not at
    // -1. Destruction earns 5 in place of the usual 2 or 1. In the third case the clicked 3
    // becomes 1 for 2 points and four 1s vanish for 5 each, 22 in all.
    const Case cases[] = {
        {2, 1, 0, 0, 5 + 4 * 5, 5, true, true},
        {1, 2, 0, 1, 5 + 4 * 1, 1, true, false},
        {3, 1, 1, 0, 2 + 4 * 5, 4, false, true},
        {4, 3, 2, 2, 2 + 4 * 1, 0, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message()
                     << "centre " << test.centre << " neighbours " << test.neighbour);
        // No drop frames run in this test, so drops requested by the previous case would still be
        // active and spoil the checks below.
        resetDropSlots(testGame().drops);
        // Sound counts keep growing from case to case. This copy lets the checks look at the
        // difference made by one click.
        const AudioState before = audioState();
        placeColours({{{10, 5}, test.centre},
                      {{10, 4}, test.neighbour},
                      {{10, 6}, test.neighbour},
                      {{9, 5}, test.neighbour},
                      {{11, 5}, test.neighbour}});
        testGame().progress.counters.score = 0;
        clickAt(10, 5, 1.0f, -6.0f);

        EXPECT_EQ(testGame().tower.grid[10][5].colour, test.centreAfter);
        for (Cell n : {Cell{10, 4}, Cell{10, 6}, Cell{9, 5}, Cell{11, 5}}) {
            EXPECT_EQ(testGame().tower.grid[n.column][n.row].colour, test.neighbourAfter);
        }
        EXPECT_EQ(testGame().progress.counters.score, test.score);
        EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBE_VANISH] -
                      before.soundRequestCount[SOUND_CUBE_VANISH],
                  test.vanishSounds);
        // The change sound follows the clicked cube alone. In the second case the four neighbours
        // survive as 1s, yet no change sound is requested because the clicked cube vanished.
        EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBE_CHANGE] -
                      before.soundRequestCount[SOUND_CUBE_CHANGE],
                  test.centreDrops ? 0 : 1);
        EXPECT_EQ(testGame().drops[DROP_CENTRE].active, test.centreDrops);
        for (int slot : {DROP_ABOVE, DROP_BELOW, DROP_LEFT, DROP_RIGHT}) {
            EXPECT_EQ(testGame().drops[slot].active, test.neighboursDrop) << "slot " << slot;
        }
        if (test.neighboursDrop) {
            // Ordered like the slots: centre, above, below, left, right.
            const Cell expected[] = {{10, 5}, {10, 4}, {10, 6}, {9, 5}, {11, 5}};
            // Starts at 1 because the centre slot need not be in use here: in the third case the
            // clicked cube survives while its neighbours fall.
            for (int slot = 1; slot < DROP_SLOT_COUNT; ++slot) {
                EXPECT_EQ(testGame().drops[slot].column, expected[slot].column);
                EXPECT_EQ(testGame().drops[slot].row, expected[slot].row);
                // A click only requests the drop; nothing moves until drop frames run.
                EXPECT_EQ(testGame().drops[slot].progress, 0.0f);
            }
            EXPECT_TRUE(burstAt(*particleEffects().burstAbove, PARTICLE_SHARD, 1.0f, -4.0f));
        }
        if (test.centreDrops) {
            EXPECT_TRUE(burstAt(*particleEffects().burstCentre, PARTICLE_SHARD, 1.0f, -6.0f));
        }
    }
}

TEST_F(ClickTest, LoneCubeScoresOnlyItself) {
    // The empty cells around the cube add no points. A 5 survives as 3 and scores 2, while a 2 is
    // destroyed and scores 5.
    for (auto [colour, score] : {std::pair{5, 2}, std::pair{2, 5}}) {
        placeColours({{{12, 9}, colour}});
        testGame().progress.counters.score = 0;
        clickAt(12, 9, 0.0f, 0.0f);
        EXPECT_EQ(testGame().progress.counters.score, score) << "colour " << colour;
    }
}

TEST_F(ClickTest, TopAndBottomRowsHaveNoNeighbourBeyondTheTower) {
    // Columns stacked full: a click on row 0 or row 9 must not reach into another column.
    ColourGrid start;
    // With every cell at 6, any stray loss shows up in the sum below, wherever in the tower it
    // lands. Nothing can reach 0, so no drops mix in.
    fillGrid(start, 6);
    loadTowerColours(testGame().tower, start, empty);
    clickAt(5, 0, 0.0f, 0.0f);
    clickAt(12, 9, 0.0f, 0.0f);
    int lowered = 0;
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            lowered += 6 - testGame().tower.grid[c][r].colour;
        }
    }
    // Each click: 2 on the cube, 1 on each of its three neighbours inside the tower.
    EXPECT_EQ(lowered, 2 * (2 + 3));
    EXPECT_EQ(testGame().tower.grid[5][1].colour, 5);
    EXPECT_EQ(testGame().tower.grid[12][8].colour, 5);
}

TEST_F(ClickTest, SeamNeighboursChangeWithoutABurstAndCornersReachTheNextFace) {
    struct Case {
        int clicked, seamNeighbour, otherNeighbour;
        bool seamIsLeft;
    };
    // Columns run from 0 to 27 in a ring, so 27 is the left neighbour of 0, and 0 is the right
    // neighbour of 27.
    for (const Case& test : {Case{0, 27, 1, true}, Case{27, 0, 26, false}}) {
        SCOPED_TRACE(test.clicked);
        // The second pass expects no particles on the right, where the first pass made sparks, so
        // each pass needs its own emitters.
        BurstSystems fresh;
        resetDropSlots(testGame().drops);
        const int32_t vanishedBefore = audioState().soundRequestCount[SOUND_CUBE_VANISH];
        // The seam neighbour is a 1 and gets destroyed, while the other is a 3 and survives as 2.
        // That way the two sides differ in sound, drop and burst.
        placeColours(
            {{{test.clicked, 3}, 4}, {{test.seamNeighbour, 3}, 1}, {{test.otherNeighbour, 3}, 3}});
        clickAt(test.clicked, 3, 0.0f, -2.0f);

        EXPECT_EQ(testGame().tower.grid[test.seamNeighbour][3].colour, 0);
        EXPECT_EQ(testGame().tower.grid[test.otherNeighbour][3].colour, 2);
        // The seam neighbour was destroyed: heard and dropped, but never shown bursting.
        EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBE_VANISH] - vanishedBefore, 1);
        const int seamSlot = test.seamIsLeft ? DROP_LEFT : DROP_RIGHT;
        EXPECT_TRUE(testGame().drops[seamSlot].active);
        // The slot keeps the wrapped column number, 27 or 0, not -1 or 28.
        EXPECT_EQ(testGame().drops[seamSlot].column, test.seamNeighbour);
        ParticleSystem& seamBurst =
            test.seamIsLeft ? *particleEffects().burstLeft : *particleEffects().burstRight;
        ParticleSystem& otherBurst =
            test.seamIsLeft ? *particleEffects().burstRight : *particleEffects().burstLeft;
        EXPECT_FALSE(anyAlive(seamBurst));
        // The visible neighbour survived, so it shows sparks rather than shards, 2 units to the
        // side away from the seam.
        EXPECT_TRUE(burstAt(otherBurst, PARTICLE_SPARK, test.seamIsLeft ? 2.0f : -2.0f, -2.0f));
    }

    // A corner column's neighbours stand on two faces and both show their bursts.
    for (int corner : {7, 14, 21}) {
        BurstSystems fresh;
        // Faces share their corner columns, so column 7 ends one face and begins the next. Only
        // the step between 27 and 0 hides a burst.
        placeColours({{{corner, 2}, 5}, {{corner - 1, 2}, 5}, {{corner + 1, 2}, 5}});
        clickAt(corner, 2, 7.1f, 0.0f);
        EXPECT_EQ(testGame().tower.grid[corner - 1][2].colour, 4) << corner;
        EXPECT_EQ(testGame().tower.grid[corner + 1][2].colour, 4) << corner;
        EXPECT_TRUE(burstAt(*particleEffects().burstLeft, PARTICLE_SPARK, 5.1f, 0.0f)) << corner;
        EXPECT_TRUE(burstAt(*particleEffects().burstRight, PARTICLE_SPARK, 9.1f, 0.0f)) << corner;
    }
}

TEST_F(ClickTest, ClickStoresTheColoursBeforeItForUndo) {
    // The neighbour is a 1 that this click destroys, so the snapshot must hold a cube the tower no
    // longer has.
    placeColours({{{4, 4}, 3}, {{4, 3}, 1}});
    clickAt(4, 4, 0.0f, 0.0f);
    EXPECT_EQ(testGame().undo.undoCount, 1);
    // Snapshots are flat and stored row by row, unlike the grid, which is indexed by column first.
    // Cell (4, 4) is at 4 * 28 + 4 = 116 and cell (4, 3) at 3 * 28 + 4 = 88.
    EXPECT_EQ(testGame().undo.snapshots[0][4 * TOWER_COLUMNS + 4], 3);
    EXPECT_EQ(testGame().undo.snapshots[0][3 * TOWER_COLUMNS + 4], 1);
}

// --- picking ---------------------------------------------------------------------------------

std::optional<Cell> pick(float x, float y, int side) {
    // Only column and row are passed on. A test that needs the burst point has to call pickCell
    // itself.
    PickedCell cell;
    if (!pickCell(x, y, side, cell)) {
        return std::nullopt;
    }
    return Cell{cell.column, cell.row};
}

// The cursor fraction whose offset position is exactly the given band edge.
float cursorOnEdge(float edge) {
    // Picking adds 0.006 to the cursor. Subtracting it here is only a first guess, since rounding
    // can make the sum miss the edge by a tiny step.
    float cursor = edge - 0.006f;
    // Moves one representable float at a time towards the edge, at most 64 steps. It may give up
    // without an exact hit, so callers assert the sum before relying on it.
    for (int i = 0; i < 64 && cursor + 0.006f != edge; ++i) {
        cursor = std::nextafter(cursor, cursor + 0.006f < edge ? 1.0f : 0.0f);
    }
    return cursor;
}

TEST(Picking, BandsMapTheCursorToCellsOfTheFrontFace) {
    struct Case {
        float x, y;
        int side;
        std::optional<Cell> expected;
    };
    // The column is side * 7 + k, wrapped at 28: side 2 with k = 3 gives 17, and side 3 with k = 7
    // gives 28, which becomes 0. The x bands depend on the row: 0.319 misses the first band in row
    // 0, while 0.306 hits it in row 9.
    const Case cases[] = {
        {0.316f, 0.380f, 0, Cell{0, 0}},   // 0.322 after the offset lies in k = 0
        {0.313f, 0.380f, 0, std::nullopt}, // 0.319: left of the first band
        {0.357f, 0.380f, 0, std::nullopt}, // 0.363: the gap between k = 0 and k = 1
        {0.40f, 0.380f, 0, Cell{1, 0}},    {0.66f, 0.380f, 0, Cell{7, 0}},
        {0.33f, 0.380f, 1, Cell{7, 0}}, // face 1's k = 0 is face 0's k = 7
        {0.66f, 0.380f, 3, Cell{0, 0}}, // face 3's k = 7 is column 0, not 28
        {0.47f, 0.60f, 2, Cell{17, 4}},    {0.30f, 0.95f, 3, Cell{21, 9}},
        {0.30f, 0.993f, 0, Cell{0, 9}},   // 0.999: still the bottom row
        {0.30f, 0.995f, 0, std::nullopt}, // 1.001: below it
        {0.47f, 0.350f, 0, std::nullopt}, // 0.356: above the top row
        {0.47f, 0.407f, 0, std::nullopt}, // 0.413: between rows 0 and 1
        {0.47f, 0.643f, 0, std::nullopt}, // 0.649: between row 4 (to 0.645) and row 5 (from 0.6492)
        {0.47f, 0.6435f, 0, Cell{3, 5}},  // 0.6495
        {0.47f, 0.60f, 4, std::nullopt},  // no such face
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.x << ", " << test.y << " face " << test.side);
        const auto got = pick(test.x, test.y, test.side);
        // Has to stop the case on a mismatch, because the lines below would otherwise read an
        // expected cell that isn't there.
        ASSERT_EQ(got.has_value(), test.expected.has_value());
        if (got) {
            EXPECT_EQ(got->column, test.expected->column);
            EXPECT_EQ(got->row, test.expected->row);
        }
    }
}

TEST(Picking, BandEdgesThemselvesBelongToNoCell) {
    // Lies inside row 0, so only x decides the results for the left and right edges.
    const float y = 0.38f;
    const float left = cursorOnEdge(0.32f);
    ASSERT_EQ(left + 0.006f, 0.32f);
    // Both ends of a band are exclusive: the exact edge picks nothing, and the next float inwards
    // picks the cell.
    EXPECT_FALSE(pick(left, y, 0));
    EXPECT_TRUE(pick(std::nextafter(left, 1.0f), y, 0));
    const float right = cursorOnEdge(0.36f);
    ASSERT_EQ(right + 0.006f, 0.36f);
    EXPECT_FALSE(pick(right, y, 0));
    EXPECT_TRUE(pick(std::nextafter(right, 0.0f), y, 0));
    // The same value as `right`, whose exactness was asserted above. Here it is used for y, as the
    // upper edge of row 0, with x well inside the first band.
    const float top = cursorOnEdge(0.36f);
    EXPECT_FALSE(pick(0.34f, top, 0));
    EXPECT_TRUE(pick(0.34f, std::nextafter(top, 1.0f), 0));
}

TEST(Picking, BurstPointComesFromTheBand) {
    PickedCell cell;
    // Calls pickCell directly because pick() drops the burst point.
    ASSERT_TRUE(pickCell(0.66f, 0.95f, 0, cell));
    EXPECT_EQ(cell.burstX, 7.1f);
    EXPECT_EQ(cell.burstY, -14.5f);
    ASSERT_TRUE(pickCell(0.33f, 0.50f, 2, cell));
    EXPECT_EQ(cell.burstX, -7.3f);
    EXPECT_EQ(cell.burstY, 0.0f);
}

// --- the wand and pickAndClick ---------------------------------------------------------------

class DrillTest : public ClickTest {
  protected:
    void SetUp() override {
        ClickTest::SetUp();
        // Aiming depends on which side is in front, and that is set when the vertices are built,
        // so this must run before any aiming.
        buildTowerVertices(testGame().tower.grid, 0.0f); // the face in front: side 0
        testGame().aim = AimState{};
        resetDropSlots(testGame().drops);
        testFrame.inputState.cursorFracX = 0.47f; // column 3
        testFrame.inputState.cursorFracY = 0.60f; // row 4
        testFrame.inputState.mouse.buttons[0] = 0;
    }

    // One gameplay frame's worth of aiming: nothing runs while cubes fall.
    void frames(int count, float seconds) {
        // The length of one frame, not of the whole run.
        testFrame.frameFactor = seconds;
        for (int i = 0; i < count; ++i) {
            // Checked before each frame, so a click that starts a drop ends the aiming for the
            // rest of the loop. This fixture doesn't animate drops, so aiming then stays blocked.
            if (!anyDropActive(testGame().drops)) {
                aimAndClick(testFrame.view(), testGame());
            }
        }
    }
};

TEST_F(DrillTest, HeldButtonClicksAtEveryFullCharge) {
    placeColours({{{3, 4}, 8}});
    testGame().progress.counters.spirit = 10;
    testFrame.inputState.mouse.buttons[0] = 0x80;

    // A frame of 0.07 advances the charge by one step, and five steps make it full.
    frames(5, 0.07f);
    EXPECT_EQ(testGame().aim.frame, 5);
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 8); // charged, the click comes in the next frame
    frames(1, 0.07f);
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 6);
    // Clicks fall on frames 6, 11 and 16, because the frame that clicks also begins the next
    // charge. By frame 20 the cube has gone from 8 to 2 and spirit from 10 to 7.
    frames(14, 0.07f);
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 2);
    EXPECT_EQ(testGame().progress.counters.spirit, 7);
    // Frame 21 brings the fourth click, which takes the 2 to 0.
    frames(1, 0.07f);
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 0);
    EXPECT_TRUE(testGame().drops[DROP_CENTRE].active); // the drop now holds the controls
    // Although the button is still held, spirit stays at 6 because no aiming runs during the drop.
    frames(20, 0.07f);
    EXPECT_EQ(testGame().progress.counters.spirit, 6);
}

TEST_F(DrillTest, ChargeNeedsSpiritAndTheLastUnitStillClicks) {
    placeColours({{{3, 4}, 8}});
    // Enough for exactly one click. The charge itself costs nothing; spirit is spent when the
    // click happens.
    testGame().progress.counters.spirit = 1;
    frames(5, 0.07f);
    ASSERT_EQ(testGame().aim.frame, 5);
    testFrame.inputState.mouse.buttons[0] = 0x80;
    frames(1, 0.07f);
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 6);
    EXPECT_EQ(testGame().progress.counters.spirit, 0);
    // Without spirit the wand does not charge again, even with the button held, but it still
    // reports that it points at a cube.
    frames(20, 0.07f);
    EXPECT_EQ(testGame().aim.frame, 0);
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 6);
    EXPECT_TRUE(testGame().aim.onCube);
}

TEST_F(DrillTest, ChargedWandClicksNothingOnceTheSpiritIsGone) {
    placeColours({{{3, 4}, 8}});
    testGame().progress.counters.spirit = 3;
    frames(5, 0.07f);
    ASSERT_EQ(testGame().aim.frame, 5);
    // Spirit is checked again at the moment of the click, not just while charging. Otherwise a
    // full charge would click for free or take spirit below 0.
    testGame().progress.counters.spirit = 0; // the tower given up while the wand was charged
    testFrame.inputState.mouse.buttons[0] = 0x80;
    frames(10, 0.07f);
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 8);
    EXPECT_EQ(testGame().progress.counters.spirit, 0);
    EXPECT_EQ(testGame().progress.counters.score, 0);
    // A refused click must not leave an undo step either.
    EXPECT_EQ(testGame().undo.undoCount, 0);
}

TEST_F(DrillTest, ChargeUnwindsOffTheCubes) {
    placeColours({{{3, 4}, 8}});
    testGame().progress.counters.spirit = 5;
    struct Case {
        float x, y;
        const char* where;
    };
    // Three ways to miss a cube, all expected to unwind alike. The button stays up throughout,
    // unlike in the next test.
    for (const Case& test : {Case{0.348f, 0.60f, "a gap"}, Case{0.52f, 0.60f, "an empty cell"},
                             Case{0.1f, 0.1f, "off the tower"}}) {
        SCOPED_TRACE(test.where);
        testFrame.inputState.cursorFracX = 0.47f;
        testFrame.inputState.cursorFracY = 0.60f;
        // Every pass ends with the charge at 0, so five frames fill it again.
        frames(5, 0.07f);
        ASSERT_EQ(testGame().aim.frame, 5);
        testFrame.inputState.cursorFracX = test.x;
        testFrame.inputState.cursorFracY = test.y;
        frames(1, 0.035f);
        EXPECT_EQ(testGame().aim.frame, 5); // 3.5 hundredths: not yet a step
        // Frame times add up: 0.035 twice makes 0.07, enough for one step back from 5 to 4.
        frames(1, 0.035f);
        EXPECT_EQ(testGame().aim.frame, 4);
        EXPECT_FALSE(testGame().aim.onCube);
        // More frames than the four remaining steps need, which also shows that the charge stops
        // at 0.
        frames(10, 0.041f);
        EXPECT_EQ(testGame().aim.frame, 0);
        EXPECT_EQ(testGame().progress.counters.spirit, 5);
    }
}

TEST_F(DrillTest, FullChargeOnAnEmptyCellIsLostAtOnce) {
    placeColours({{{3, 4}, 8}});
    testGame().progress.counters.spirit = 5;
    frames(5, 0.07f);
    ASSERT_EQ(testGame().aim.frame, 5);
    testFrame.inputState.cursorFracX = 0.52f; // column 4, empty
    testFrame.inputState.mouse.buttons[0] = 0x80;
    // The frame is far too short for an unwinding step, so the fall from 5 to 0 comes from
    // pressing the button over an empty cell. No spirit is spent on it.
    frames(1, 0.001f);
    EXPECT_EQ(testGame().aim.frame, 0);
    EXPECT_FALSE(testGame().aim.onCube);
    EXPECT_EQ(testGame().progress.counters.spirit, 5);
}

TEST_F(DrillTest, FrontSideChoosesTheColumn) {
    placeColours({{{0, 4}, 8}, {{3, 4}, 8}, {{17, 4}, 8}});
    testGame().progress.counters.spirit = 5;
    // About half a turn. The cursor stays on k = 3, so it now points at column 2 * 7 + 3 = 17
    // instead of 3.
    buildTowerVertices(testGame().tower.grid, 3.142f); // side 2 in front
    ASSERT_EQ(towerBuild().frontSide, 2);
    testFrame.inputState.mouse.buttons[0] = 0x80;
    // Five frames to charge and one to click.
    frames(6, 0.07f);
    EXPECT_EQ(testGame().tower.grid[17][4].colour, 6);
    EXPECT_EQ(testGame().tower.grid[3][4].colour, 8);
}

// --- level 1 through the replay --------------------------------------------------------------

const char* const levelOneStart[TOWER_ROWS] = {
    "3000000300000030000003000000", "3000000300000030000003000000", "3000000300000030000003000000",
    "3300003330000333000033300003", "3300003330000333000033300003", "3300003330000333000033300003",
    "3330033333003333300333330033", "3330033333003333300333330033", "3333333333333333333333333333",
    "3333333333333333333333333333",
};
const char* const levelOneTarget[TOWER_ROWS] = {
    "1000000100000010000001000000", "2000000200000020000002000000", "3000000300000030000003000000",
    "3300003330000333000033300003", "3300003330000333000033300003", "3200002320000232000023200002",
    "1120021112002111200211120021", "3230032323003232300323230032", "3333333333333333333333333333",
    "3333333333333333333333333333",
};

// Twelve clicks for twelve spirit, so none may be wasted. Clicks in row 0 turn 3 over 3 into 1
// over 2. In row 6 the corner columns are lowered from both sides: clicks on 27 and 1 each take 1
// from column 0, so 3 becomes 1. No cube reaches 0, so nothing falls.
TEST_F(ClickTest, LevelOneFallsToItsTwelveClicks) {
    ColourGrid start, target;
    gridFromRows(start, levelOneStart);
    gridFromRows(target, levelOneTarget);
    loadTowerColours(testGame().tower, start, target);
    testGame().progress.counters.spirit = 12;

    const Cell clicks[] = {{0, 0}, {7, 0},  {14, 0}, {21, 0}, {1, 6},  {6, 6},
                           {8, 6}, {13, 6}, {15, 6}, {20, 6}, {22, 6}, {27, 6}};
    for (size_t i = 0; i < std::size(clicks); ++i) {
        // The tower must not match early; only the twelfth click may complete it.
        EXPECT_FALSE(towerIsComplete(testGame().tower.grid)) << "before click " << i;
        ASSERT_TRUE(playClick(testPlay(), clicks[i].column, clicks[i].row, 1.0f / 60.0f));
    }
    EXPECT_TRUE(towerIsComplete(testGame().tower.grid));
    EXPECT_EQ(testGame().progress.counters.spirit, 0);
}

TEST_F(ClickTest, ReplayRefusesEmptyAndOutsideCellsAndRunsDropsToTheEnd) {
    placeColours({{{5, 9}, 1}, {{5, 8}, 4}, {{5, 7}, 6}});
    testGame().progress.counters.spirit = 3;
    // An empty cell, a column past the last and a negative row are all refused before spirit is
    // spent or an undo step is stored.
    EXPECT_FALSE(playClick(testPlay(), 5, 6, 0.016f));
    EXPECT_FALSE(playClick(testPlay(), 28, 9, 0.016f));
    EXPECT_FALSE(playClick(testPlay(), 5, -1, 0.016f));
    EXPECT_EQ(testGame().progress.counters.spirit, 3);
    EXPECT_EQ(testGame().undo.undoCount, 0);

    // While the cubes fall no click is taken, as in play.
    ASSERT_TRUE(playClickOnly(testPlay(), 5, 9));
    EXPECT_FALSE(playClickOnly(testPlay(), 5, 8));
    EXPECT_EQ(testGame().progress.counters.spirit, 2);
    while (playDropFrame(testPlay(), 0.0f)) { // a frame time of 0 still finishes
    }
    EXPECT_FALSE(anyDropActive(testGame().drops));
    // The 1 in row 9 vanishes and the 4 above it becomes 3, then both remaining cubes move down
    // one row: 3 to row 9 and 6 to row 8.
    EXPECT_EQ(testGame().tower.grid[5][9].colour, 3);
    EXPECT_EQ(testGame().tower.grid[5][8].colour, 6);
    EXPECT_EQ(testGame().tower.grid[5][7].colour, 0);
    // The geometry must have come to rest too: vertex 0 sits 1 unit above the centre of its slot.
    EXPECT_NEAR(testGame().tower.grid[5][9].vertices[0].y, slotCentre(5, 9).y + 1.0f, 1e-4f);
}

} // namespace

namespace {

// Collects the reported outcomes in the order they arrive.
struct RecordedClick {
    CellOutcome cells[CLICK_CELL_COUNT];
    int count = 0;
};

void recordOutcome(const CellOutcome& outcome, void* context) {
    RecordedClick& record = *static_cast<RecordedClick*>(context);
    // A fatal check returns from this function, so a surplus report fails the test instead of
    // writing past the array.
    ASSERT_LT(record.count, CLICK_CELL_COUNT);
    record.cells[record.count++] = outcome;
}

// Floats are compared exactly. That works because both systems are expected to come from the same
// sequence of random draws, not from similar ones.
bool sameParticles(const ParticleSystem& a, const ParticleSystem& b) {
    if (a.count() != b.count()) {
        return false;
    }
    for (int i = 0; i < a.count(); ++i) {
        const Particle& p = a.elements()[i];
        const Particle& q = b.elements()[i];
        if (p.alive != q.alive || p.kind != q.kind || p.position.x != q.position.x ||
            p.position.y != q.position.y || p.velocity.x != q.velocity.x ||
            p.velocity.y != q.velocity.y || p.size != q.size || p.growth != q.growth ||
            p.colour != q.colour) {
            return false;
        }
    }
    return true;
}

} // namespace

TEST_F(ClickTest, RuleReportsEachChangedCellInOrderWithItsOutcome) {
    struct Expected {
        int slot, column, row;
        CrystalColor colour;
        bool destroyed, burst;
        float x, y;
        int points;
    };
    struct Case {
        int column, row;
        std::initializer_list<std::pair<Cell, CrystalColor>> cubes;
        std::vector<Expected> cells;
    };
    // Reports come in the order centre, above, below, left, right, leaving out empty and outside
    // cells. A neighbour across the seam still gets a burst position, -7.3 - 2 = -9.3 for column
    // 27, but its burst flag is false.
    const Case cases[] = {
        // Every neighbour there; the one below is destroyed.
        {3,
         4,
         {{{3, 4}, 5}, {{3, 3}, 5}, {{3, 5}, 1}, {{2, 4}, 5}, {{4, 4}, 5}},
         {{DROP_CENTRE, 3, 4, 3, false, true, -1.0f, -4.0f, 2},
          {DROP_ABOVE, 3, 3, 4, false, true, -1.0f, -2.0f, 1},
          {DROP_BELOW, 3, 5, 0, true, true, -1.0f, -6.0f, 5},
          {DROP_LEFT, 2, 4, 4, false, true, -3.0f, -4.0f, 1},
          {DROP_RIGHT, 4, 4, 4, false, true, 1.0f, -4.0f, 1}}},
        // Row 0, column 0: nothing above, the previous column is 27 across the seam; the empty
        // cell below is not reported.
        {0,
         0,
         {{{0, 0}, 2}, {{27, 0}, 3}, {{1, 0}, 1}},
         {{DROP_CENTRE, 0, 0, 0, true, true, -7.3f, 4.0f, 5},
          {DROP_LEFT, 27, 0, 2, false, false, -9.3f, 4.0f, 1},
          {DROP_RIGHT, 1, 0, 0, true, true, -5.3f, 4.0f, 5}}},
        // Row 9, column 27: nothing below; the next column is 0 across the seam.
        {27,
         9,
         {{{27, 9}, 8}, {{0, 9}, 1}},
         {{DROP_CENTRE, 27, 9, 6, false, true, 7.1f, -14.5f, 2},
          {DROP_RIGHT, 0, 9, 0, true, false, 9.1f, -14.5f, 5}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << test.column << "," << test.row);
        placeColours(test.cubes);
        // Clears the score of the previous case, so that the total can be compared with the points
        // of this click alone.
        testGame().progress.counters = GameCounters{};
        testGame().progress.counters.spirit = 5;
        const PickedCell point = burstPointOf(test.column, test.row, 0);
        RecordedClick record;
        ASSERT_TRUE(applyClick(testGame().tower.grid, testGame().undo, testGame().progress.counters,
                               point, recordOutcome, &record));
        ASSERT_EQ(record.count, static_cast<int>(test.cells.size()));
        int points = 0;
        for (int i = 0; i < record.count; ++i) {
            const CellOutcome& got = record.cells[i];
            const Expected& want = test.cells[i];
            SCOPED_TRACE(i);
            EXPECT_EQ(got.slot, want.slot);
            EXPECT_EQ(got.column, want.column);
            EXPECT_EQ(got.row, want.row);
            EXPECT_EQ(got.colour, want.colour);
            EXPECT_EQ(testGame().tower.grid[got.column][got.row].colour, want.colour);
            EXPECT_EQ(got.destroyed, want.destroyed);
            EXPECT_EQ(got.burst, want.burst);
            EXPECT_NEAR(got.burstX, want.x, 1e-5f);
            EXPECT_NEAR(got.burstY, want.y, 1e-5f);
            EXPECT_EQ(got.points, want.points);
            points += got.points;
        }
        // The points reported per cell must add up to the score, for example 2 + 1 + 5 + 1 + 1 =
        // 10 in the first case.
        EXPECT_EQ(testGame().progress.counters.score, points);
        EXPECT_EQ(testGame().progress.counters.spirit, 4);
        // The rule itself starts nothing: the caller turns outcomes into drops.
        EXPECT_FALSE(anyDropActive(testGame().drops));
    }
    // Cell (5, 5) is empty, so the click is refused and the callback does not run at all.
    RecordedClick none;
    EXPECT_FALSE(applyClick(testGame().tower.grid, testGame().undo, testGame().progress.counters,
                            {5, 5, 0.0f, 0.0f}, recordOutcome, &none));
    EXPECT_EQ(none.count, 0);
}

TEST_F(ClickTest, ClickDrawsEachCellsVariantThenItsBurstInRuleOrder) {
    // Four survivors and a destroyed cube below: variants and bursts interleave.
    placeColours({{{3, 4}, 5}, {{3, 3}, 5}, {{3, 5}, 1}, {{2, 4}, 6}, {{4, 4}, 7}});
    TowerGrid& grid = testGame().tower.grid;
    // Seeded after the tower is loaded, so random draws made while loading cannot shift the
    // sequence.
    platform::seedRandom(4242);
    ASSERT_TRUE(clickAt(3, 4, -1.0f, -4.0f));
    // One more draw after the click. It matches the hand-made sequence only if both left the
    // generator at the same point.
    const int nextAfterGame = platform::nextRandom();

    // The same draws by hand, in the order the game always took them.
    ParticleSystem centre(10), above(10), below(10), left(10), right(10);
    CubeVertex variants[5][CUBE_VERTICES] = {};
    platform::seedRandom(4242);
    // The clicked 5 is now a 3, and its variant is drawn before its burst. Swapping the two would
    // hand each the other's random numbers.
    recolorCube(3, variants[0]);
    centre.emit(PARTICLE_SPARK, -1.0f, -4.0f);
    recolorCube(4, variants[1]);
    above.emit(PARTICLE_SPARK, -1.0f, -2.0f);
    // The cube below was a 1 and is gone, so it draws no variant, only shards. This is why
    // variants[2] stays unused.
    below.emit(PARTICLE_SHARD, -1.0f, -6.0f);
    recolorCube(5, variants[3]);
    left.emit(PARTICLE_SPARK, -3.0f, -4.0f);
    recolorCube(6, variants[4]);
    right.emit(PARTICLE_SPARK, 1.0f, -4.0f);
    EXPECT_EQ(nextAfterGame, platform::nextRandom());

    // The empty entry keeps the indexes in line with `variants`; the loop below skips it.
    const Cell survivors[] = {{3, 4}, {3, 3}, {}, {2, 4}, {4, 4}};
    for (int i : {0, 1, 3, 4}) {
        for (int v = 0; v < CUBE_VERTICES; ++v) {
            const CubeVertex& got = grid[survivors[i].column][survivors[i].row].vertices[v];
            ASSERT_EQ(got.diffuse, variants[i][v].diffuse) << i;
            ASSERT_EQ(got.u, variants[i][v].u) << i;
            ASSERT_EQ(got.v, variants[i][v].v) << i;
        }
    }
    EXPECT_TRUE(sameParticles(*particleEffects().burstCentre, centre));
    EXPECT_TRUE(sameParticles(*particleEffects().burstAbove, above));
    EXPECT_TRUE(sameParticles(*particleEffects().burstBelow, below));
    EXPECT_TRUE(sameParticles(*particleEffects().burstLeft, left));
    EXPECT_TRUE(sameParticles(*particleEffects().burstRight, right));
}
