// The digest of the game state: equal states agree, and a change to any part of the state that
// later frames are made from changes it.

#include "app/game_digest.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

// Shared by all samples, which hold only a pointer to it: a change here shows in the digest of
// every later sample until it is undone.
TowerGrid grid;

GameStateSample sample() {
    GameStateSample s;
    s.grid = &grid;
    // In order: lives, spirit, time left, score, towers left and level, as the cases below change
    // them. towerFlow keeps its default of 0.
    s.counters = {3, 40, 120, 500, 19, 7};
    s.gameState = 30000;
    s.towerAngle = 1.571f;
    s.cursorX = 100.0f;
    s.cursorY = 200.0f;
    s.randomState = 12345;
    return s;
}

} // namespace

TEST(GameDigest, AnyChangeToTheStateChangesTheDigest) {
    grid[3][4].colour = 5;
    grid[3][4].target = 2;
    const uint64_t base = digestGameState(sample());
    EXPECT_EQ(digestGameState(sample()), base);
    // The cubes' vertices are drawn from the colours, not part of the state a replay checks.
    grid[0][0].vertices[0].x = 9.0f;
    EXPECT_EQ(digestGameState(sample()), base);

    // Each case alters one value and has to move the digest away from base. The two cube cases
    // ignore the sample and write to the shared grid.
    const struct {
        const char* label;
        std::function<void(GameStateSample&)> change;
    } cases[] = {
        {"a cube's colour", [](GameStateSample&) { grid[27][9].colour = 1; }},
        {"a cube's target", [](GameStateSample&) { grid[0][0].target = 8; }},
        {"lives", [](GameStateSample& s) { s.counters.lives = 2; }},
        {"spirit", [](GameStateSample& s) { s.counters.spirit = 39; }},
        {"time", [](GameStateSample& s) { s.counters.timeLeft = 119; }},
        {"score", [](GameStateSample& s) { s.counters.score = 510; }},
        {"towers left", [](GameStateSample& s) { s.counters.towersLeft = 18; }},
        {"level", [](GameStateSample& s) { s.counters.levelNumber = 8; }},
        {"screen state", [](GameStateSample& s) { s.gameState = 10000; }},
        {"tower flow", [](GameStateSample& s) { s.towerFlow = 4; }},
        {"tower angle by one bit", [](GameStateSample& s) { s.towerAngle = 1.5710001f; }},
        {"cursor x", [](GameStateSample& s) { s.cursorX = 101.0f; }},
        {"cursor y", [](GameStateSample& s) { s.cursorY = 199.0f; }},
        {"random generator", [](GameStateSample& s) { s.randomState = 12346; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only these two cells are saved and put back, so a case that writes to another cell has
        // to add it here.
        const TowerCell saved27 = grid[27][9];
        const TowerCell saved0 = grid[0][0];
        GameStateSample changed = sample();
        c.change(changed);
        EXPECT_NE(digestGameState(changed), base);
        grid[27][9] = saved27;
        grid[0][0] = saved0;
        // Shows that the next case starts from the same state; a leftover change would let it pass
        // without having any effect itself.
        EXPECT_EQ(digestGameState(sample()), base);
    }
}

// A run of generated towers adds its kind, seed, place and towers completed; a game of the levels
// digests as it did before runs were, whatever the unused fields hold.
TEST(GameDigest, ARunOfGeneratedTowersAddsItsSeedAndPlaceAndAGameOfTheLevelsNothing) {
    const uint64_t levels = digestGameState(sample());
    GameStateSample unused = sample();
    unused.run = {RUN_LEVELS, 99, 7, 3};
    EXPECT_EQ(digestGameState(unused), levels);

    GameStateSample endless = sample();
    endless.run = {RUN_ENDLESS, 0x123456789ull, 4, 2};
    const uint64_t run = digestGameState(endless);
    EXPECT_NE(run, levels);
    const struct {
        const char* label;
        TowerRun run;
    } cases[] = {
        {"kind", {RUN_DAILY, 0x123456789ull, 4, 2}},
        {"seed's low half", {RUN_ENDLESS, 0x123456788ull, 4, 2}},
        {"seed's high half", {RUN_ENDLESS, 0x223456789ull, 4, 2}},
        {"place", {RUN_ENDLESS, 0x123456789ull, 5, 2}},
        {"towers completed", {RUN_ENDLESS, 0x123456789ull, 4, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        GameStateSample changed = sample();
        changed.run = c.run;
        EXPECT_NE(digestGameState(changed), run);
    }
}
