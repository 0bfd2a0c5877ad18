/*
 * Tests how a tower's grids, counters, flags and music are chosen. The fixture calls selectLevel
 * on the progress of one shared game that outlives each test, so marks of used levels carry over
 * until a first tower clears them; nextTower finds the chosen level from those marks. Random
 * choices are foretold by seeding, drawing by hand and seeding again. The last tests go through
 * buildTower, which puts the chosen grids into the tower's cells.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>

#include "platform/os/random.h"
#include "puzzle/levels.h"
#include "puzzle_test_support.h"

namespace {

class LevelSelectTest : public ::testing::Test {
  protected:
    // resetPuzzleState clears the counters but touches neither the used marks, inGame nor
    // firstTower, so the last two are set here to begin each test as a new game's first tower.
    void SetUp() override {
        resetPuzzleState(2024);
        testGame().progress.inGame = 1;
        testGame().progress.firstTower = true;
    }

    // How often each track was asked for since the test began.
    int menuMusic() const { return menuCues; }
    int gameMusic() const { return gameCues; }

    void select() {
        // The result says which track to start: a menu tower gives the menu's, a game's first
        // tower the game's, and a later tower neither, so both counts then stay as they are.
        const TowerMusic music = selectLevel(testGame().progress, start, target);
        menuCues += music == TOWER_MUSIC_MENU;
        gameCues += music == TOWER_MUSIC_GAME;
    }

    // The level chosen: the one newly marked as used, else level 1. Its record must be the one
    // loaded.
    int nextTower() {
        // The marks are copied first, because the choice shows only as the one that turns from
        // false to true. When level 1 is chosen though already marked, as after an earlier game or
        // with every level used, nothing turns and the default of 1 stands; the record checks
        // below then show that level 1 was loaded.
        bool before[LEVEL_COUNT];
        std::copy(std::begin(testGame().progress.levelPlayed),
                  std::end(testGame().progress.levelPlayed), before);
        select();
        int chosen = 1;
        for (int level = 1; level <= LEVEL_COUNT; ++level) {
            if (testGame().progress.levelPlayed[level - 1] && !before[level - 1]) {
                chosen = level;
            }
        }
        EXPECT_EQ(testGame().progress.counters.levelNumber, LevelTable[chosen - 1].number);
        EXPECT_EQ(testGame().progress.counters.spirit, LevelTable[chosen - 1].spirit);
        EXPECT_EQ(testGame().progress.counters.timeLeft, LevelTable[chosen - 1].time);
        return chosen;
    }

    void expectGridsOf(int level) const {
        const LevelRecord& record = LevelTable[level - 1];
        for (int c = 0; c < TOWER_COLUMNS; ++c) {
            for (int r = 0; r < TOWER_ROWS; ++r) {
                // A record keeps its cells column after column while the grids are indexed
                // [column][row]: with ten rows, column 2, row 3 is entry 23. A failed ASSERT
                // leaves this helper only, not the calling test.
                ASSERT_EQ(start[c][r], record.start[c * TOWER_ROWS + r]) << c << "," << r;
                ASSERT_EQ(target[c][r], record.target[c * TOWER_ROWS + r]) << c << "," << r;
            }
        }
    }

    static int playedCount() {
        int count = 0;
        for (bool played : testGame().progress.levelPlayed) {
            count += played;
        }
        return count;
    }

    ColourGrid start, target;
    int menuCues = 0;
    int gameCues = 0;
};

TEST_F(LevelSelectTest, FirstTowerOfAGameIsLevelOneWithFreshCounters) {
    // Each of the six counters gets a value that differs from what level 1 as a first tower sets,
    // so one left alone is noticed.
    testGame().progress.counters = {1, 2, 3, 4, 5, 6};
    testGame().progress.helpHintActive = false;
    for (bool& played : testGame().progress.levelPlayed) {
        played = true; // left over from an earlier game
    }
    EXPECT_EQ(nextTower(), 1);
    EXPECT_EQ(gameMusic(), 1);
    EXPECT_EQ(menuMusic(), 0);
    EXPECT_EQ(testGame().progress.counters.lives, 3);
    EXPECT_EQ(testGame().progress.counters.score, 0);
    EXPECT_EQ(testGame().progress.counters.towersLeft, 20);
    EXPECT_EQ(testGame().progress.counters.spirit, 12);
    EXPECT_EQ(testGame().progress.counters.timeLeft, 900);
    EXPECT_TRUE(testGame().progress.helpHintActive);
    EXPECT_FALSE(testGame().progress.firstTower);
    EXPECT_TRUE(testGame().progress.levelPlayed[0]);
    EXPECT_EQ(playedCount(), 1);
    expectGridsOf(1);
    // The grids arrive as [column][row]: row 3 of level 1 reads 3300003330...
    EXPECT_EQ(start[1][3], 3);
    EXPECT_EQ(start[2][3], 0);
    EXPECT_EQ(start[6][3], 3);
    EXPECT_EQ(target[0][0], 1);
    EXPECT_EQ(target[0][1], 2);
}

TEST_F(LevelSelectTest, LaterTowersDrawByTheProductOfTwoValuesAndNeverRepeat) {
    nextTower();
    testGame().progress.counters.lives = 2;
    testGame().progress.counters.score = 777;
    testGame().progress.counters.towersLeft = 13;

    // The same draws, made by hand from the same point of the sequence.
    const uint32_t seed = 31;
    platform::seedRandom(seed);
    bool played[LEVEL_COUNT] = {true};
    int expected = 0;
    while (expected == 0) {
        const int r1 = platform::nextRandom();
        const int r2 = platform::nextRandom();
        // The product, not a single value, picks the level: 7 and 11 give 77 % 30 + 1 = 18. A
        // level already used costs both values, and two new ones are drawn.
        const int level = (r1 * r2) % 30 + 1;
        if (!played[level - 1]) {
            expected = level;
        }
    }
    // Seeding again puts the sequence back where the hand-made draws began, so selectLevel draws
    // the same values.
    platform::seedRandom(seed);

    std::set<int> seen = {1};
    const int first = nextTower();
    EXPECT_EQ(first, expected);
    seen.insert(first);
    int last = first;
    // Towers 3 to 30 take the remaining 28 levels; with level 1 and the first draw that makes
    // thirty. The insert reports false if a level comes again.
    for (int tower = 3; tower <= LEVEL_COUNT; ++tower) {
        last = nextTower();
        EXPECT_TRUE(seen.insert(last).second) << "level " << last << " came twice";
    }
    EXPECT_EQ(seen.size(), 30u);
    EXPECT_EQ(playedCount(), 30);
    EXPECT_EQ(gameMusic(), 1); // the game music plays on from the first tower
    EXPECT_EQ(menuMusic(), 0);
    EXPECT_EQ(testGame().progress.counters.lives, 2);
    EXPECT_EQ(testGame().progress.counters.score, 777);
    EXPECT_EQ(testGame().progress.counters.towersLeft, 13);
    EXPECT_FALSE(testGame().progress.helpHintActive);
    expectGridsOf(last);
}

TEST_F(LevelSelectTest, EveryLevelUsedFallsBackToLevelOneAfterTheLastFailedDraw) {
    nextTower();
    for (bool& played : testGame().progress.levelPlayed) {
        played = true;
    }
    platform::seedRandom(77);
    // Two values for each of 5001 draws are skipped, so afterFallback is value number 10003. One
    // draw more or fewer in the failed search would leave the sequence elsewhere and the
    // comparison below would fail.
    for (int i = 0; i < 2 * 5001; ++i) {
        platform::nextRandom();
    }
    const int afterFallback = platform::nextRandom();

    platform::seedRandom(77);
    EXPECT_EQ(nextTower(), 1);
    EXPECT_EQ(platform::nextRandom(), afterFallback); // exactly 5001 draws of two values
    EXPECT_EQ(testGame().progress.counters.spirit, 12);
    expectGridsOf(1);
}

TEST_F(LevelSelectTest, MenuTowerEndsTheGameAndTheNextGameStartsAtLevelOne) {
    nextTower();
    nextTower();
    nextTower();
    // select is called directly, as nextTower compares the counters with a level's record and a
    // menu tower has none: its counters are all zero.
    testGame().progress.inGame = 0;
    select();
    EXPECT_EQ(menuMusic(), 1);
    EXPECT_EQ(gameMusic(), 1);
    EXPECT_TRUE(testGame().progress.firstTower);
    EXPECT_EQ(testGame().progress.counters.lives, 0);
    EXPECT_EQ(testGame().progress.counters.spirit, 0);
    EXPECT_EQ(testGame().progress.counters.timeLeft, 0);
    EXPECT_EQ(testGame().progress.counters.score, 0);
    EXPECT_EQ(testGame().progress.counters.towersLeft, 0);
    EXPECT_EQ(testGame().progress.counters.levelNumber, 0);
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            ASSERT_EQ(start[c][r], 1);
            ASSERT_EQ(target[c][r], 1);
        }
    }

    testGame().progress.inGame = 1;
    EXPECT_EQ(nextTower(), 1);
    EXPECT_EQ(gameMusic(), 2);
    EXPECT_EQ(playedCount(), 1);
    EXPECT_EQ(testGame().progress.counters.lives, 3);
}

// A given tower stands where a level would, with the counters and flags of a game's first or later
// tower, no towers left to count, and no draw of the random numbers a level's choice takes.
TEST_F(LevelSelectTest, AGivenTowerTakesALevelsPlaceWithoutTheLevelsDraw) {
    static ColourGrid givenStart, givenTarget;
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            // Rows 0 to 5 are empty and rows 6 to 9 take colours 1 to 5: column 0, row 6 gives 6 %
            // 5 + 1 = 2. The varied pattern helps to show a cell copied to the wrong place.
            givenStart[c][r] = r >= 6 ? (c + r) % 5 + 1 : 0;
            givenTarget[c][r] = r >= 6 ? 1 : 0;
        }
    }
    const GivenTower given{&givenStart, &givenTarget, 17, 450, 6};
    GameProgress& progress = testGame().progress;
    progress.inGame = 1;
    progress.firstTower = true;
    progress.levelPlayed[4] = true; // from a game before
    // The state is read, not drawn from, so an equal state after the call shows that no random
    // value was taken.
    const uint32_t random = platform::currentRandomState();
    EXPECT_EQ(selectGivenTower(progress, given, start, target), TOWER_MUSIC_GAME);
    EXPECT_EQ(platform::currentRandomState(), random);
    EXPECT_FALSE(progress.firstTower);
    EXPECT_TRUE(progress.helpHintActive);
    EXPECT_EQ(playedCount(), 0);
    // The bytes of the whole struct are compared, so each counter has to match: three lives, the
    // tower's own 17, 450 and 6, and zeros for the score and the towers left.
    const GameCounters first = {3, 17, 450, 0, 0, 6};
    EXPECT_EQ(std::memcmp(&progress.counters, &first, sizeof first), 0);
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            ASSERT_EQ(start[c][r], givenStart[c][r]);
            ASSERT_EQ(target[c][r], givenTarget[c][r]);
        }
    }
    // A later tower keeps the lives and the score and puts the hint away.
    progress.counters.lives = 2;
    progress.counters.score = 900;
    const GivenTower next{&givenStart, &givenTarget, 20, 510, 7};
    EXPECT_EQ(selectGivenTower(progress, next, start, target), TOWER_MUSIC_NONE);
    EXPECT_EQ(platform::currentRandomState(), random);
    EXPECT_FALSE(progress.helpHintActive);
    const GameCounters later = {2, 20, 510, 900, 0, 7};
    EXPECT_EQ(std::memcmp(&progress.counters, &later, sizeof later), 0);
}

TEST(BuildTower, MenuTowerIsAllBlackAndComplete) {
    resetPuzzleState(8);
    testGame().progress.inGame = 0;
    buildTower(testGame().tower, testGame().progress);
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            ASSERT_EQ(testGame().tower.grid[c][r].colour, 1);
            ASSERT_EQ(testGame().tower.grid[c][r].target, 1);
        }
    }
    EXPECT_TRUE(towerIsComplete(testGame().tower.grid));
    EXPECT_EQ(testGame().progress.counters.levelNumber, 0);
}

TEST(BuildTower, LevelOneStandsWithItsCubesAndTargets) {
    resetPuzzleState(8);
    testGame().progress.inGame = 1;
    testGame().progress.firstTower = true;
    buildTower(testGame().tower, testGame().progress);
    int cubes = 0;
    for (int c = 0; c < TOWER_COLUMNS; ++c) {
        for (int r = 0; r < TOWER_ROWS; ++r) {
            cubes += testGame().tower.grid[c][r].colour != 0;
        }
    }
    EXPECT_EQ(cubes, 144);
    EXPECT_EQ(testGame().tower.grid[0][0].colour, 3);
    EXPECT_EQ(testGame().tower.grid[0][0].target, 1);
    EXPECT_EQ(testGame().tower.grid[1][0].colour, 0);
    // Column 0, row 0 holds colour 3 where its target is 1, and one such cell is enough to make
    // the tower incomplete.
    EXPECT_FALSE(towerIsComplete(testGame().tower.grid));
}

} // namespace
