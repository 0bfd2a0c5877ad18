// Generated towers played in the real game by their proofs, as a quick player would click them.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

#include "generator/tower_code.h"
#include "generator/tower_generator.h"
#include "tests/gameplay_script.h"

namespace {

GeneratorJob job;

TEST(GameplayPlay, GeneratedTowersAreWonByTheirProofsWithinTheirSpiritAndTime) {
    // A tower of one face, one of four alike, and a late one with no spirit to spare.
    for (const auto& [seed, place] :
         {std::pair<uint64_t, int>{endlessSeed(3), 2}, {endlessSeed(3), 9}, {20250314, 24}}) {
        const GeneratedTower tower = generateTower(job, seed, place);
        SCOPED_TRACE(std::string("code ") + towerCode(seed, place).text);
        ASSERT_EQ(tower.outcome, GENERATOR_MADE);

        GameRun game;
        Play play;
        int32_t livesBefore = 0;
        bool ready = false;
        play.then(untilInPlay()).then(act([&] {
            changeGame([&](Game& running) {
                loadTowerColours(running.tower, tower.start, tower.target);
                running.progress.counters.spirit = tower.spirit;
                running.progress.counters.timeLeft = tower.time;
            });
            markTowerChanged();
            livesBefore = gameCounters().lives;
        }));
        clickGeneratedProof(play, tower);
        play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow != FLOW_NONE; }))
            .then(act([&] {
                ready = gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY;
                EXPECT_EQ(gameCounters().lives, livesBefore);
                EXPECT_EQ(gameCounters().spirit, tower.spirit - tower.proofLength);
                // The time the proof took a quick hand is within what the generator counted.
                EXPECT_LE(tower.time - gameCounters().timeLeft, tower.proofTicks);
            }));
        play.run(game, 20000);
        ASSERT_TRUE(play.finished())
            << "stopped at step " << play.stepsDone() << " of " << play.stepCount();
        EXPECT_TRUE(ready);
    }
}

} // namespace
