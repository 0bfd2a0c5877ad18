/*
 * Tests how cubes fall after a click destroys some: which drops run together or wait, what a
 * finished drop does to colours and geometry, and which drops make a landing sound. Tests fill the
 * start and target grids, load them, click, and then advance the drops frame by frame through
 * animateDrops. When a drop ends, the colours above the gap move down one row while the targets
 * stay in place. Landing sounds are a separate step: a finished drop leaves a pending flag, and
 * playLandingSounds turns it into a request.
 */
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "gameplay/column_drop.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle_test_support.h"

namespace {

class DropTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPuzzleState(3);
        fillGrid(start, 0);
        fillGrid(target, 0);
    }

    // Separate from SetUp because tests first edit the two grids; changes made after this call
    // don't reach the tower.
    void load() { loadTowerColours(testGame().tower, start, target); }

    // Runs frames of the given length until no drop is left; returns how many it took.
    int runDrops(float seconds) {
        testFrame.frameFactor = seconds;
        int frames = 0;
        // The limit of 1000 makes a drop that doesn't end show up as a wrong frame count instead
        // of hanging the test.
        while (anyDropActive(testGame().drops) && frames < 1000) {
            animateDrops(testFrame.frameFactor, testGame().tower.grid, testGame().drops);
            ++frames;
        }
        return frames;
    }

    // Every vertex of the cell sits exactly one whole slot's geometry at (column, row).
    static void expectAtSlot(int column, int row, int atRow) {
        for (int i = 0; i < CUBE_VERTICES; ++i) {
            EXPECT_NEAR(testGame().tower.grid[column][row].vertices[i].y,
                        testGame().tower.restPositions[column][atRow][i].y, 1e-4f)
                << column << "," << row << " vertex " << i;
        }
    }

    ColourGrid start, target;
    BurstSystems bursts;
};

TEST_F(DropTest, ClickedColumnFillsFromTheBottomUpWhileTheSidesFallTogether) {
    // Column 10: 7s with a 1 above and below a 2 at row 5; columns 9 and 11 full, 1 at row 5.
    for (int r = 0; r < TOWER_ROWS; ++r) {
        start[10][r] = 7;
        start[9][r] = 6;
        start[11][r] = 6;
        target[10][r] = r % 8 + 1;
    }
    // The click takes 2 from the middle cube and 1 from each neighbour, so these three and the 1s
    // in columns 9 and 11 all vanish and every slot is used.
    start[10][4] = 1;
    start[10][5] = 2;
    start[10][6] = 1;
    start[9][5] = 1;
    start[11][5] = 1;
    load();
    ColourGrid targetsBefore;
    // Only column 10 is copied, and only that column is read back below.
    for (int r = 0; r < TOWER_ROWS; ++r) {
        targetsBefore[10][r] = testGame().tower.grid[10][r].target;
    }

    clickAt(10, 5, 0.0f, 0.0f);
    for (int slot = 0; slot < DROP_SLOT_COUNT; ++slot) {
        ASSERT_TRUE(testGame().drops[slot].active) << slot;
    }

    // 14 x 0.1 = 1.4 per frame: every drop takes two frames.
    testFrame.frameFactor = 0.1f;
    animateDrops(testFrame.frameFactor, testGame().tower.grid, testGame().drops);
    EXPECT_TRUE(testGame().drops[DROP_CENTRE].active && testGame().drops[DROP_BELOW].active);
    EXPECT_EQ(testGame().tower.grid[10][6].colour, 0); // colours change only when a drop ends
    // Row 3 is above the gap and has moved 1.4. Row 9 is below it and must not move at all.
    EXPECT_NEAR(testGame().tower.grid[10][3].vertices[0].y,
                testGame().tower.restPositions[10][3][0].y - 1.4f, 1e-4f);
    EXPECT_NEAR(testGame().tower.grid[10][9].vertices[0].y,
                testGame().tower.restPositions[10][9][0].y, 1e-6f);
    // The second frame brings the distance to 2.8, past the 2.15 of one row, so the running drops
    // end.
    animateDrops(testFrame.frameFactor, testGame().tower.grid, testGame().drops);
    EXPECT_FALSE(testGame().drops[DROP_BELOW].active);
    EXPECT_FALSE(testGame().drops[DROP_LEFT].active);
    EXPECT_FALSE(testGame().drops[DROP_RIGHT].active);
    EXPECT_TRUE(testGame().drops[DROP_CENTRE].active);
    // The column has moved down one row, so the gaps still waiting moved with it: the centre from
    // 5 to 6 and the one above from 4 to 5.
    EXPECT_EQ(testGame().drops[DROP_CENTRE].row, 6);
    EXPECT_EQ(testGame().drops[DROP_ABOVE].row, 5);
    EXPECT_EQ(testGame().tower.grid[9][0].colour, 0);
    EXPECT_EQ(testGame().tower.grid[9][5].colour, 6);
    EXPECT_EQ(testGame().drops[DROP_CENTRE].progress, 0.0f); // waiting slots have not moved

    animateDrops(testFrame.frameFactor, testGame().tower.grid, testGame().drops);
    animateDrops(testFrame.frameFactor, testGame().tower.grid, testGame().drops);
    EXPECT_FALSE(testGame().drops[DROP_CENTRE].active);
    EXPECT_TRUE(testGame().drops[DROP_ABOVE].active);
    // After the centre drop the last gap has moved down again, from 5 to 6. All three drops of
    // this column therefore close a gap in row 6, one after another.
    EXPECT_EQ(testGame().drops[DROP_ABOVE].row, 6);
    animateDrops(testFrame.frameFactor, testGame().tower.grid, testGame().drops);
    animateDrops(testFrame.frameFactor, testGame().tower.grid, testGame().drops);
    EXPECT_FALSE(anyDropActive(testGame().drops));

    // Seven cubes remain of ten, packed at the bottom in rows 3 to 9, with the targets unchanged.
    const CrystalColor column10[TOWER_ROWS] = {0, 0, 0, 7, 7, 7, 7, 7, 7, 7};
    for (int r = 0; r < TOWER_ROWS; ++r) {
        EXPECT_EQ(testGame().tower.grid[10][r].colour, column10[r]) << "row " << r;
        EXPECT_EQ(testGame().tower.grid[10][r].target, targetsBefore[10][r]) << "row " << r;
    }
    for (int r = 3; r < TOWER_ROWS; ++r) {
        expectAtSlot(10, r, r);
    }
    expectAtSlot(9, 5, 5);
    expectAtSlot(9, 1, 1);

    // The drops below and at the clicked cube had an emptied cell above them: no landing.
    EXPECT_FALSE(testGame().drops[DROP_BELOW].landingPending);
    EXPECT_FALSE(testGame().drops[DROP_CENTRE].landingPending);
    EXPECT_TRUE(testGame().drops[DROP_ABOVE].landingPending);
    EXPECT_TRUE(testGame().drops[DROP_LEFT].landingPending);
    EXPECT_TRUE(testGame().drops[DROP_RIGHT].landingPending);
    const int landedBefore = audioState().soundRequestCount[SOUND_CUBES_LAND];
    playLandingSounds(testGame().drops);
    EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBES_LAND], landedBefore + 3);
    // The first call cleared the pending flags, so the second requests nothing more.
    playLandingSounds(testGame().drops);
    EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBES_LAND], landedBefore + 3);
}

TEST_F(DropTest, TopRowDropMovesOnlyTheEmptyCellAndLandsSilently) {
    for (int r = 0; r < TOWER_ROWS; ++r) {
        start[5][r] = 4;
    }
    start[5][0] = 2;
    load();
    const float oldY = testGame().tower.grid[5][0].vertices[0].y;
    clickAt(5, 0, 0.0f, 0.0f);
    ASSERT_TRUE(testGame().drops[DROP_CENTRE].active);

    // One frame moves 14 / 60, about 0.233. Nine frames make 2.1, just short of 2.15, so the tenth
    // ends the drop.
    EXPECT_EQ(runDrops(1.0f / 60.0f), 10); // 2.15 at 14 per second: ten frames at 60 Hz
    EXPECT_FALSE(testGame().drops[DROP_CENTRE].landingPending);
    EXPECT_EQ(testGame().tower.grid[5][0].colour, 0);
    // Lowered from 4 to 3 as the neighbour below the clicked cube; it does not fall.
    EXPECT_EQ(testGame().tower.grid[5][1].colour, 3);
    // The move ends at exactly one row, although ten frames would add up to about 2.33.
    EXPECT_NEAR(testGame().tower.grid[5][0].vertices[0].y, oldY - CUBE_PITCH, 1e-4f);
    expectAtSlot(5, 1, 1);
    const int landed = audioState().soundRequestCount[SOUND_CUBES_LAND];
    playLandingSounds(testGame().drops);
    EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBES_LAND], landed);
}

TEST_F(DropTest, LongFrameMovesExactlyOneRowAcrossTheSeam) {
    // A click on column 0 destroys its neighbour in column 27, whose cubes then fall.
    for (int r = 2; r < TOWER_ROWS; ++r) {
        start[27][r] = 3;
        target[27][r] = 3;
    }
    // Clicking (0, 6) lowers this 1 to 0 across the seam, while the 5 clicked in column 0
    // survives. The only drop is therefore in column 27.
    start[27][6] = 1;
    start[0][6] = 5;
    start[0][7] = 5;
    start[0][8] = 5;
    start[0][9] = 5;
    load();
    clickAt(0, 6, -7.3f, -8.0f);
    ASSERT_TRUE(testGame().drops[DROP_LEFT].active);
    ASSERT_EQ(testGame().drops[DROP_LEFT].column, 27);
    EXPECT_FALSE(testGame().drops[DROP_RIGHT].active);

    // Half a second at 14 per second is 7 units, more than three rows. The cubes must still move
    // just one row, or they would end up inside those below.
    EXPECT_EQ(runDrops(0.5f), 1);
    EXPECT_TRUE(testGame().drops[DROP_LEFT].landingPending);
    // Rows 2 to 5 moved down to 3 to 6, filling the gap, so the empty cell is now in row 2.
    for (int r = 3; r < TOWER_ROWS; ++r) {
        EXPECT_EQ(testGame().tower.grid[27][r].colour, 3) << r;
        expectAtSlot(27, r, r);
    }
    EXPECT_EQ(testGame().tower.grid[27][2].colour, 0);
    EXPECT_EQ(testGame().tower.grid[27][2].target, 3); // the pattern stays: this slot is now wrong
}

TEST_F(DropTest, TowerStartClearsEveryDrop) {
    for (DropSlot& drop : testGame().drops) {
        // Both flags are set by hand, because a pending landing left from an earlier tower would
        // be heard in the next one.
        drop.active = true;
        drop.landingPending = true;
    }
    resetDropSlots(testGame().drops);
    EXPECT_FALSE(anyDropActive(testGame().drops));
    const int landed = audioState().soundRequestCount[SOUND_CUBES_LAND];
    playLandingSounds(testGame().drops);
    EXPECT_EQ(audioState().soundRequestCount[SOUND_CUBES_LAND], landed);
}

} // namespace
