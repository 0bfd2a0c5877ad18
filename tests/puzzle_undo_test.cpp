/*
 * Exercises the undo feature on a small known tower: clicks destroy cubes, and releasing the right
 * mouse button takes back the newest click. A fixture lays out the same tower before a test, the
 * test plays clicks through the play helpers, and then calls undoWithFlash by hand, as a game
 * frame would, with the button state written straight into the shared test frame. Results are read
 * from the global test game: colours, cube positions, spirit, time, undo count and sounds. A press
 * must be seen by one call and the release by a later one, since a single call never sees both.
 */
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "devices/window_devices.h"
#include "gameplay/click_effects.h"
#include "gameplay/overlays.h"
#include "puzzle/levels.h"
#include "puzzle/undo.h"
#include "puzzle/unscreened_play.h"
#include "puzzle_test_support.h"

namespace {

// Strings are rows from top to bottom and characters are columns, so column 5 reads 7, 6, 1, 1, 4,
// 4 from row 4 down to row 9. The tests address cells as (column, row) and depend on this layout,
// so changing a digit here can break the expected colours far below.
class UndoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetPuzzleState(11);
        ColourGrid start, target;
        gridFromRows(start, {
                                "0000000000000000000000000000",
                                "0000000000000000000000000000",
                                "0000000000000000000000000000",
                                "0000000000000000000000000000",
                                "0000070000000000000000000000",
                                "0000060000000000000000000000",
                                "0000215000000000000000000000",
                                "0000315000000000000000000000",
                                "0000444400000000000000000000",
                                "0004444440000000000000000000",
                            });
        fillGrid(target, 0);
        loadTowerColours(testGame().tower, start, target);
        // Set after the reset so that the tests can count from round numbers: a click takes 1
        // spirit, an undo gives it back and costs 10 time.
        testGame().progress.counters.spirit = 10;
        testGame().progress.counters.timeLeft = 500;
        testFrame.inputState.mouse.buttons[1] = 0;
        // The sound counter is read as a baseline rather than assumed to be zero, so undoSounds()
        // counts only requests made since the latest SetUp.
        undoSoundsBefore = audioState().soundRequestCount[SOUND_UNDO];
    }

    static int undoSounds() {
        return audioState().soundRequestCount[SOUND_UNDO] - undoSoundsBefore;
    }
    static inline int undoSoundsBefore = 0;

    // The first call sees the button down and arms the undo if there is a click to take back; the
    // second sees it up and carries the undo out. With an empty history the pair does nothing.
    static void pressAndReleaseRight() {
        testFrame.inputState.mouse.buttons[1] = 0x80;
        undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
        testFrame.inputState.mouse.buttons[1] = 0;
        undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    }

    static void saveColours(ColourGrid& grid) {
        for (int c = 0; c < TOWER_COLUMNS; ++c) {
            for (int r = 0; r < TOWER_ROWS; ++r) {
                grid[c][r] = testGame().tower.grid[c][r].colour;
            }
        }
    }

    // A failed ASSERT leaves only this helper, so the first wrong cell is reported and the calling
    // test goes on.
    static void expectColours(const ColourGrid& grid) {
        for (int c = 0; c < TOWER_COLUMNS; ++c) {
            for (int r = 0; r < TOWER_ROWS; ++r) {
                ASSERT_EQ(testGame().tower.grid[c][r].colour, grid[c][r]) << c << "," << r;
            }
        }
    }

    // Every cube of the tower sits at its own slot.
    static void expectCubesAtRest() {
        for (int c = 0; c < TOWER_COLUMNS; ++c) {
            for (int r = 0; r < TOWER_ROWS; ++r) {
                // Colour 0 marks an empty cell, whose vertices are not held to any position.
                if (testGame().tower.grid[c][r].colour == 0) {
                    continue;
                }
                // Heights may be off by 0.0001 from the arithmetic of dropping and restoring, but
                // x must match exactly, as cubes move only vertically here.
                for (int i = 0; i < CUBE_VERTICES; ++i) {
                    ASSERT_NEAR(testGame().tower.grid[c][r].vertices[i].y,
                                testGame().tower.restPositions[c][r][i].y, 1e-4f)
                        << c << "," << r;
                    ASSERT_EQ(testGame().tower.grid[c][r].vertices[i].x,
                              testGame().tower.restPositions[c][r][i].x);
                }
            }
        }
    }

    BurstSystems bursts;
};

TEST_F(UndoTest, ThreeUndosGoBackBeforeTheFirstClickAndAFourthDoesNothing) {
    ColourGrid before;
    saveColours(before);
    ASSERT_TRUE(playClick(testPlay(), 5, 8, 0.016f));
    ASSERT_TRUE(playClick(testPlay(), 6, 8, 0.016f));
    ASSERT_TRUE(playClick(testPlay(), 4, 9, 0.016f));
    // Three clicks at 1 spirit each: 10 - 3 = 7.
    EXPECT_EQ(testGame().progress.counters.spirit, 7);

    for (int i = 0; i < 3; ++i) {
        pressAndReleaseRight();
    }
    expectColours(before);
    expectCubesAtRest();
    EXPECT_EQ(testGame().progress.counters.spirit, 10);
    // Three undos at 10 each: 500 - 30 = 470. The fourth, below, must cost nothing.
    EXPECT_EQ(testGame().progress.counters.timeLeft, 470);
    EXPECT_EQ(undoSounds(), 3);

    pressAndReleaseRight();
    EXPECT_EQ(testGame().progress.counters.spirit, 10);
    EXPECT_EQ(testGame().progress.counters.timeLeft, 470);
    EXPECT_EQ(undoSounds(), 3);
}

TEST_F(UndoTest, FourthClickLosesTheOldestAndANewClickAfterUndosStacksOnWhatIsLeft) {
    ColourGrid afterFirst, afterSecond;
    ASSERT_TRUE(playClick(testPlay(), 5, 7, 0.016f));
    saveColours(afterFirst);
    ASSERT_TRUE(playClick(testPlay(), 6, 7, 0.016f));
    saveColours(afterSecond);
    ASSERT_TRUE(playClick(testPlay(), 6, 9, 0.016f));
    ASSERT_TRUE(playClick(testPlay(), 3, 9, 0.016f));
    // The history holds three clicks, so the fourth pushes out the first. Of the four undos that
    // follow, three act and the last finds nothing, which leaves the tower as it was after the
    // first click.
    EXPECT_EQ(testGame().undo.undoCount, 3);
    for (int i = 0; i < 4; ++i) {
        pressAndReleaseRight();
    }
    expectColours(afterFirst);

    // Two steps forward again, two undos back, a new click: two undos are available.
    ASSERT_TRUE(playClick(testPlay(), 6, 7, 0.016f));
    ASSERT_TRUE(playClick(testPlay(), 6, 9, 0.016f));
    pressAndReleaseRight();
    pressAndReleaseRight();
    // Undone clicks no longer count, so the next click is counted from 0 again and not on top of
    // the two taken back.
    EXPECT_EQ(testGame().undo.undoCount, 0);
    ASSERT_TRUE(playClick(testPlay(), 7, 8, 0.016f));
    EXPECT_EQ(testGame().undo.undoCount, 1);
    // The first click is still in effect, so this one hits the 6 that fell to (5, 7), not a 1.
    ASSERT_TRUE(playClick(testPlay(), 5, 7, 0.016f));
    EXPECT_EQ(testGame().undo.undoCount, 2);
    pressAndReleaseRight();
    pressAndReleaseRight();
    expectColours(afterFirst);
    expectCubesAtRest();
}

TEST_F(UndoTest, DestroyedCubeReturnsToItsHeightAndTheDroppedCubesToTheirSlots) {
    // (5, 7) and (5, 6) are 1s: a click destroys both, and the column drops two rows.
    ColourGrid before;
    saveColours(before);
    ASSERT_TRUE(playClick(testPlay(), 5, 7, 0.02f));
    // The 6 falls from row 5 to 7 and the 7 from row 4 to 6, leaving row 4 empty. The undo must
    // lift both back and refill the two cells they had taken over.
    EXPECT_EQ(testGame().tower.grid[5][7].colour, 6);
    EXPECT_EQ(testGame().tower.grid[5][6].colour, 7);
    EXPECT_EQ(testGame().tower.grid[5][4].colour, 0);
    pressAndReleaseRight();
    expectColours(before);
    expectCubesAtRest();
    // The restored cubes show their old colours' atlas rows.
    EXPECT_NEAR(testGame().tower.grid[5][7].vertices[7].v, 7 * 0.125f + 0.001953125f, 1e-6f);
    EXPECT_NEAR(testGame().tower.grid[5][4].vertices[7].v, 1 * 0.125f + 0.001953125f, 1e-6f);
}

TEST_F(UndoTest, TimeCostStopsAtOneAndTheScoreKeepsItsPoints) {
    struct Case {
        int32_t before, after;
    };
    // The cost is 10 with a floor of 1: 25 becomes 15, 11 lands exactly on 1, and 10, 5 and 1 all
    // end at 1, never at 0 or below.
    for (const Case& test : {Case{25, 15}, Case{11, 1}, Case{10, 1}, Case{5, 1}, Case{1, 1}}) {
        // Run again by hand because the fixture does it only once per test; each pass needs the
        // full tower and 10 spirit.
        SetUp();
        ASSERT_TRUE(playClick(testPlay(), 5, 9, 0.016f));
        const int32_t score = testGame().progress.counters.score;
        // Written after the click, so that only the undo stands between this value and the
        // expected one.
        testGame().progress.counters.timeLeft = test.before;
        // Cleared first, so the 255 checked below has to come from this pass's undo.
        testFrame.overlays.undoFlashAlpha = 0;
        pressAndReleaseRight();
        EXPECT_EQ(testGame().progress.counters.timeLeft, test.after) << test.before;
        EXPECT_EQ(testGame().progress.counters.spirit, 10);
        EXPECT_EQ(testGame().progress.counters.score, score);
        EXPECT_EQ(testFrame.overlays.undoFlashAlpha, 255);
    }
}

TEST_F(UndoTest, ActsOnReleaseOnlyWhenArmedWhileSomethingCouldBeUndone) {
    ColourGrid before;
    saveColours(before);

    // Held with nothing to undo: not armed, so a click during the press and the release do
    // nothing.
    testFrame.inputState.mouse.buttons[1] = 0x80;
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    EXPECT_FALSE(testGame().undo.undoArmed);
    testFrame.inputState.mouse.buttons[1] = 0;
    // No undoWithFlash call has seen the release yet, so to the undo code this click falls within
    // the press.
    ASSERT_TRUE(playClick(testPlay(), 5, 9, 0.016f));
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    EXPECT_EQ(testGame().undo.undoCount, 1);

    // Pressed, then frames without undoStep (a turn or a drop), released: the undo comes with
    // the first call after, and only once.
    testFrame.inputState.mouse.buttons[1] = 0x80;
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    // A second call with the button still held must neither undo nor disarm.
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    EXPECT_EQ(testGame().undo.undoCount, 1);
    EXPECT_EQ(testGame().progress.counters.spirit, 9);
    testFrame.inputState.mouse.buttons[1] = 0;
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    expectColours(before);
    EXPECT_EQ(testGame().progress.counters.spirit, 10);
    EXPECT_EQ(undoSounds(), 1);
}

TEST_F(UndoTest, PressBeforeADropReleasedDuringItUndoesOnceTheCubesHaveLanded) {
    ASSERT_TRUE(playClick(testPlay(), 3, 9, 0.016f));
    ColourGrid afterFirst;
    saveColours(afterFirst);
    testFrame.inputState.mouse.buttons[1] = 0x80;
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    // Armed on the strength of the first click alone; the one taken back later is newer than the
    // press.
    ASSERT_TRUE(testGame().undo.undoArmed);

    // With the right button still down, a click destroys (5, 7) and (5, 6); the column drops,
    // and the gameplay frame runs no undoStep while it does. The button is let go mid-drop.
    ASSERT_TRUE(playClickOnly(testPlay(), 5, 7));
    ASSERT_TRUE(anyDropActive(testGame().drops));
    int frames = 0;
    while (playDropFrame(testPlay(), 0.016f)) {
        if (++frames == 3) {
            testFrame.inputState.mouse.buttons[1] = 0;
        }
    }
    // Proves the release on frame 3 came before the drop ended; a shorter drop would leave the
    // case untested.
    ASSERT_GT(frames, 3);
    EXPECT_EQ(testGame().tower.grid[5][7].colour, 6); // the 6 and 7 came down two rows
    EXPECT_EQ(undoSounds(), 0);
    // Two clicks, no undo yet: 10 - 2 = 8. The undo then brings it to 9 and the count from 2 to 1.
    EXPECT_EQ(testGame().progress.counters.spirit, 8);

    // The first undoStep after the drop takes back the click made during the press.
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    expectColours(afterFirst);
    expectCubesAtRest();
    EXPECT_EQ(testGame().progress.counters.spirit, 9);
    EXPECT_EQ(testGame().undo.undoCount, 1);
    EXPECT_EQ(undoSounds(), 1);
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    EXPECT_EQ(undoSounds(), 1);
}

TEST_F(UndoTest, TowerStartEmptiesTheHistory) {
    ASSERT_TRUE(playClick(testPlay(), 5, 9, 0.016f));
    testFrame.inputState.mouse.buttons[1] = 0x80;
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    // Emptied between press and release: the arming from the press must not survive it, so the
    // release makes no sound and the click's 1 spirit stays spent.
    resetUndoHistory(testGame().undo);
    testFrame.inputState.mouse.buttons[1] = 0;
    undoWithFlash(testFrame.overlays, testFrame.view(), testGame());
    EXPECT_EQ(undoSounds(), 0);
    EXPECT_EQ(testGame().progress.counters.spirit, 9);
}

} // namespace
