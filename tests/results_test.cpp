// The results screen after a game: the ways into it (GAME OVER's hold, the last tower, ESC from
// the pause screen once a tower was completed), the game's row in the player's table, the new
// press that leads on, the title screen's best score, and a replay that shows the results but
// leaves the table alone. The game is played by real input through the harness.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "menu/menu.h"
#include "platform/os/picture.h"
#include "results/results_screen.h"
#include "scores/player_scores.h"
#include "tests/gameplay_script.h"
#include "tests/snapshot_run.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("Results", TEST_PROGRAM);
TEST_KIND("SnapshotResults", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

fs::path scoresFile(const GameRun& game) {
    return fs::path(game.dataFolder()) / "lumenspire" / "scores";
}

PlayStep untilResultsShown() {
    return untilTrue(
        [] { return currentRun().GameState == STATE_RESULTS && resultsScreen().fadeAlpha == 0; });
}

PlayStep untilTitleSetUp() {
    return untilTrue([] { return currentRun().GameState == STATE_MENU && menuScreen().menuReady; });
}

// The one-click tower completed, TOWER READY over, the next tower in play: one tower to the game.
void completeOneTower(Play& play) {
    play.then(untilInPlay()).then(loadOneClickTower());
    clickCube(play, 3, 4);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }));
    play.then(untilTrue([] {
        return !gameplayScreen().towerReady || gameplayScreen().overlays.towerFlow == FLOW_FADE_IN;
    }));
    play.then(untilInPlay());
}

// A number of frames in which the results stay as they are, with no fade-out begun.
PlayStep resultsHoldFor(int count) {
    return [count, seen = 0](Frame&) mutable {
        EXPECT_EQ(currentRun().GameState, STATE_RESULTS);
        EXPECT_FALSE(resultsScreen().leaving) << "frame " << seen;
        return ++seen >= count;
    };
}

TEST(Results, AGameOverTakesItsRowAndTheNextTitleScreenShowsIt) {
    GameRun game;
    Play play;
    ScoreEntry ended;
    completeOneTower(play);
    play.then(act([] { changeGame([](Game& g) { g.progress.counters.lives = 1; }); }));
    press(play, SDL_SCANCODE_ESCAPE);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_GAME_OVER; }));
    play.then(whenLeavingPlay([&] {
        EXPECT_EQ(currentRun().GameState, STATE_RESULTS);
        ended = {gameCounters().score, 1, gameCounters().levelNumber, {2026, 12, 19}};
        EXPECT_GT(ended.score, 0);
    }));
    play.then(untilResultsShown()).then(act([&] {
        const ResultsScreen& results = resultsScreen();
        EXPECT_EQ(results.ended, GAME_LOST);
        EXPECT_EQ(results.game.score, ended.score);
        EXPECT_EQ(results.game.towersCompleted, 1);
        EXPECT_EQ(results.game.lastLevel, ended.lastLevel);
        EXPECT_EQ(results.game.date.day, 19);
        EXPECT_EQ(results.row, 0);
        EXPECT_EQ(results.table.count, 1);
        // The file holds it already, as the next start reads it.
        const BestScores kept = readPlayerScores();
        ASSERT_EQ(kept.count, 1);
        EXPECT_EQ(kept.rows[0].score, ended.score);
        EXPECT_EQ(kept.rows[0].towersCompleted, 1);
        EXPECT_EQ(kept.rows[0].lastLevel, ended.lastLevel);
        EXPECT_EQ(kept.rows[0].date.year, 2026);
        EXPECT_EQ(menuScreen().bestScore, 0) << "the title screen has not been back";
    }));
    press(play, SDL_SCANCODE_RETURN);
    play.then(untilTitleSetUp()).then(act([&] {
        EXPECT_EQ(menuScreen().bestScore, ended.score);
        EXPECT_FALSE(resultsScreen().ready);
    }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    EXPECT_EQ(readFile(scoresFile(game)),
              "# Lumenspire best scores (written by the game): score, towers completed, last "
              "level, date\n" +
                  std::to_string(ended.score) + " 1 " + std::to_string(ended.lastLevel) +
                  " 2026-12-19\n");
}

TEST(Results, TheEscapeThatLeftThePauseScreenLeadsOnOnlyOncePressedAgain) {
    GameRun game;
    Play play;
    completeOneTower(play);
    press(play, SDL_SCANCODE_P);
    play.then(untilTrue([] { return gameplayScreen().paused; }));
    play.then(keyDown(SDL_SCANCODE_ESCAPE)).then(whenLeavingPlay([] {
        EXPECT_EQ(currentRun().GameState, STATE_RESULTS);
        EXPECT_EQ(gameCounters().lives, 3); // leaving from the pause costs nothing
    }));
    // Held through the whole fade-in and beyond, it leads nowhere.
    play.then(resultsHoldFor(120)).then(act([] {
        EXPECT_EQ(resultsScreen().fadeAlpha, 0);
        EXPECT_EQ(resultsScreen().ended, GAME_LEFT); // headed by words of its own, not GAME OVER
        EXPECT_EQ(resultsScreen().game.towersCompleted, 1);
        EXPECT_EQ(resultsScreen().row, 0);
    }));
    play.then(keyUp(SDL_SCANCODE_ESCAPE)).then(resultsHoldFor(5));
    play.then(keyDown(SDL_SCANCODE_ESCAPE));
    play.then(untilTrue([] { return resultsScreen().leaving; }));
    play.then(keyUp(SDL_SCANCODE_ESCAPE)).then(untilTitleSetUp());
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

TEST(Results, AGameLeftBeforeItsFirstTowerCountsForNothing) {
    GameRun game;
    Play play;
    play.then(untilInPlay()).then(act([] {
        changeGame([](Game& g) { g.progress.counters.score = 500; });
    }));
    press(play, SDL_SCANCODE_P);
    play.then(untilTrue([] { return gameplayScreen().paused; }));
    play.then(keyDown(SDL_SCANCODE_ESCAPE)).then(whenLeavingPlay([] {
        EXPECT_EQ(currentRun().GameState, STATE_MENU);
    }));
    play.then(keyUp(SDL_SCANCODE_ESCAPE)).then(untilTitleSetUp()).then(frames(5));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    EXPECT_FALSE(fs::exists(scoresFile(game)));
}

TEST(Results, TheClickThatCompletesTheLastTowerLeadsOnOnlyOnceClickedAgain) {
    GameRun game;
    Play play;
    play.then(untilInPlay()).then(loadOneClickTower()).then(act([] {
        changeGame([](Game& g) { g.progress.counters.towersLeft = 1; });
    }));
    play.then(aimAt(3, 4)).then([](Frame& frame) {
        frame.buttonDown(SDL_BUTTON_LEFT);
        return true;
    });
    play.then(whenLeavingPlay([] { EXPECT_EQ(currentRun().GameState, STATE_RESULTS); }));
    play.then(resultsHoldFor(90)).then(act([] {
        const ResultsScreen& results = resultsScreen();
        EXPECT_EQ(results.ended, GAME_WON);
        EXPECT_EQ(results.game.towersCompleted, 20);
        EXPECT_EQ(results.row, 0);
    }));
    play.then([](Frame& frame) {
        frame.buttonUp(SDL_BUTTON_LEFT);
        return true;
    });
    play.then(resultsHoldFor(5)).then([](Frame& frame) {
        frame.buttonDown(SDL_BUTTON_LEFT);
        return true;
    });
    play.then(untilTrue([] { return resultsScreen().leaving; })).then([](Frame& frame) {
        frame.buttonUp(SDL_BUTTON_LEFT);
        return true;
    });
    play.then(untilTitleSetUp());
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    const BestScores kept = readPlayerScores();
    ASSERT_EQ(kept.count, 1);
    EXPECT_EQ(kept.rows[0].towersCompleted, 20);
}

// The committed game-over demo over a table the player already has: the replay shows its results,
// with the table as it stands and no row of its own, and the file is left as it was.
TEST(Results, AReplayShowsTheResultsAndLeavesThePlayersTableAsItWas) {
    GameRun replay;
    const std::string table = "# mine\n900 3 4 2026-01-02\n20 0 1 2026-01-03\n";
    fs::create_directories(scoresFile(replay).parent_path());
    writeFile(scoresFile(replay), table);
    replay.playFrom(std::string(LUMENSPIRE_SOURCE_DIR) + "/tests/demos/game-over.demo");
    int resultsFrames = 0;
    EXPECT_EQ(replay.run(
                  [&](Frame&) {
                      if (currentRun().GameState == STATE_RESULTS && resultsScreen().ready) {
                          ++resultsFrames;
                          EXPECT_EQ(resultsScreen().row, -1);
                          EXPECT_EQ(resultsScreen().table.count, 2);
                      }
                  },
                  20000),
              0);
    EXPECT_EQ(replay.demoMessages(), "");
    EXPECT_GT(resultsFrames, 30);
    EXPECT_EQ(readFile(scoresFile(replay)), table);
}

TEST(ResultsRules, APressIsAnInputThatWentDownSinceTheFrameBefore) {
    const struct {
        LeadOnInput before, now;
        bool pressed;
    } cases[] = {
        {{}, {}, false},
        {{}, {true, false, false}, true},
        {{}, {false, true, false}, true},
        {{}, {false, false, true}, true},
        {{true, true, true}, {true, true, true}, false}, // held from the screen before
        {{true, false, false}, {true, true, false}, true},
        {{false, true, false}, {false, false, false}, false}, // a release is no press
    };
    for (const auto& c : cases) {
        LeadOnInput held = c.before;
        EXPECT_EQ(leadOnPressed(c.now, held), c.pressed);
        EXPECT_EQ(held.button, c.now.button);
        EXPECT_EQ(held.enter, c.now.enter);
        EXPECT_EQ(held.escape, c.now.escape);
    }
}

TEST(ResultsRules, TheScreenFadesInUntilAPressAndOutAfterItThenHandsOver) {
    setFrameTime({1.0f / 60.0f, 60.0f, 60.0f}); // a fade step of 5
    const struct {
        bool leaving;
        int32_t alpha;
        bool drawQuad;
        uint32_t colour;
        int32_t next;
        bool handOver;
    } cases[] = {
        {false, 255, true, 0xFFFFFFFFu, 250, false},
        {false, 3, true, 0x03FFFFFFu, 0, false},
        {false, 0, false, 0, 0, false},
        {true, 0, true, 0x00FFFFFFu, 5, false},
        {true, 251, true, 0xFBFFFFFFu, 255, false},
        {true, 252, true, 0xFFFFFFFFu, 252, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.leaving) + " " + std::to_string(c.alpha));
        const BlackLayer fade = stepResultsFade(c.leaving, c.alpha);
        EXPECT_EQ(fade.drawQuad, c.drawQuad);
        if (c.drawQuad) {
            EXPECT_EQ(fade.quadColour, c.colour);
        }
        EXPECT_EQ(fade.alpha, c.next);
        EXPECT_EQ(fade.black, c.handOver);
    }
}

// The rows of the picture where two snapshots differ: first and last, -1 when none do.
struct Difference {
    int top = -1;
    int bottom = -1;
    int left = -1;
};

Difference differenceOf(const platform::Picture& a, const platform::Picture& b) {
    Difference d;
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const size_t at = static_cast<size_t>(y) * a.width + x;
            if (a.pixels[at] != b.pixels[at]) {
                d.top = d.top < 0 ? y : d.top;
                d.bottom = y;
                d.left = d.left < 0 || x < d.left ? x : d.left;
            }
        }
    }
    return d;
}

platform::Picture snapshotPicture(const fs::path& folder, const std::string& arguments) {
    platform::Picture picture;
    EXPECT_EQ(snapshotIn(folder, arguments + " --out shot.png"), 0) << arguments;
    const std::string png = readFile(folder / "shot.png");
    EXPECT_TRUE(platform::decodePicture(png.data(), png.size(), picture)) << arguments;
    return picture;
}

TEST(SnapshotResults, TheGamesRowIsMarkedAndAWonOrLeftGameHasItsOwnHeading) {
    TempFolder folder;
    const std::string table =
        " --scene results --size 800x600 --table 15210/12/4/2026-11-02,9870/6/11/2026-10-18";
    const platform::Picture marked = snapshotPicture(folder.path(), table + " --game 12040/7/19");
    const platform::Picture replayed =
        snapshotPicture(folder.path(), table + " --game 12040/7/19 --replay 1");
    const platform::Picture won = snapshotPicture(folder.path(), table + " --game 12040/20/19");
    const platform::Picture left =
        snapshotPicture(folder.path(), table + " --game 12040/7/19 --left 1");
    ASSERT_EQ(marked.width, 800);
    // Without its row the game shows in its own line alone: the table below differs from the
    // marked second row on.
    const Difference row = differenceOf(marked, replayed);
    EXPECT_GE(row.top, static_cast<int>((0.545f + 0.034f) * 600) - 4);
    EXPECT_LT(row.top, static_cast<int>((0.545f + 2 * 0.034f) * 600));
    EXPECT_LT(row.bottom, static_cast<int>(0.89f * 600));
    // Won: the heading, the towers of the game's line and of its row, nothing else.
    const Difference heading = differenceOf(marked, won);
    EXPECT_GE(heading.top, static_cast<int>(0.3f * 600));
    EXPECT_LT(heading.top, static_cast<int>(0.34f * 600));
    EXPECT_LT(heading.bottom, static_cast<int>(0.65f * 600));
    // Left from the pause: the heading alone, in words of its own.
    const Difference leftHeading = differenceOf(marked, left);
    EXPECT_GE(leftHeading.top, static_cast<int>(0.3f * 600));
    EXPECT_LT(leftHeading.bottom, static_cast<int>(0.385f * 600));
    EXPECT_NE(differenceOf(won, left).top, -1);
    // A table of nothing but the game marks it first; a bad table is refused.
    EXPECT_EQ(snapshotIn(folder.path(), "--scene results --size 640x480 --out shot.png"), 0);
    EXPECT_EQ(snapshotIn(folder.path(), "--scene results --size 640x480 --table 5/1/1/2026-01-01,"
                                        "9/1/1/2026-01-01 --out shot.png"),
              2);
}

// A run of generated towers: its own heading, and its game line above its last tower's code, all
// above the table, which is drawn as for a game; a code's tower complete has the heading of its
// own. The code is in the game's lettering, so it changes where the code line stands.
TEST(SnapshotResults, ARunShowsItsHeadingAndItsLastTowersCodeAboveTheTable) {
    TempFolder folder;
    const std::string table =
        " --scene results --size 800x600 --table 15210/12/4/2026-11-02,9870/6/11/2026-10-18"
        " --game 12040/7/19";
    const platform::Picture game = snapshotPicture(folder.path(), table);
    const platform::Picture endless =
        snapshotPicture(folder.path(), table + " --run endless --code 5HARAK29A");
    const platform::Picture otherCode =
        snapshotPicture(folder.path(), table + " --run endless --code 5HARCY27J");
    const platform::Picture daily =
        snapshotPicture(folder.path(), table + " --run daily --code 5HARAK29A");
    const Difference run = differenceOf(game, endless);
    EXPECT_GE(run.top, static_cast<int>(0.3f * 600));
    EXPECT_LT(run.bottom, static_cast<int>(0.44f * 600));
    const Difference code = differenceOf(endless, otherCode);
    EXPECT_GE(code.top, static_cast<int>(0.401f * 600));
    EXPECT_LT(code.bottom, static_cast<int>((0.401f + 0.03f) * 600));
    EXPECT_GE(code.left, 400); // the label stands as it was, left of the middle
    const Difference heading = differenceOf(endless, daily);
    EXPECT_GE(heading.top, static_cast<int>(0.3f * 600));
    EXPECT_LT(heading.bottom, static_cast<int>(0.36f * 600));
    // A code's one tower complete, over the runs' table.
    const std::string runs =
        " --scene results --size 800x600 --table 31000/40/44/2026-11-02 --game 900/1/6";
    const Difference complete =
        differenceOf(snapshotPicture(folder.path(), runs + " --run code --code 5HARCY27J"),
                     snapshotPicture(folder.path(), runs + " --run endless --code 5HARCY27J"));
    EXPECT_GE(complete.top, static_cast<int>(0.3f * 600));
    EXPECT_LT(complete.bottom, static_cast<int>(0.36f * 600));
    // A run without its code, a code of no tower and a run's row in a game's table are refused.
    for (const char* bad : {" --run endless", " --code 5HARAK29A", " --run endless --code 5HARAK2",
                            " --game 12040/40/44"}) {
        EXPECT_EQ(snapshotIn(folder.path(), "--scene results --size 640x480" + std::string(bad) +
                                                " --out shot.png"),
                  2)
            << bad;
    }
}

TEST(SnapshotResults, TheTitleScreenShowsTheBestScoreInItsCornerOnly) {
    TempFolder folder;
    const std::string menu = " --scene menu --size 1024x768 --time 3";
    const platform::Picture plain = snapshotPicture(folder.path(), menu);
    const platform::Picture best = snapshotPicture(folder.path(), menu + " --best 31800");
    const Difference corner = differenceOf(plain, best);
    EXPECT_GE(corner.top, static_cast<int>(0.93f * 768));
    EXPECT_GE(corner.left, static_cast<int>(0.72f * 1024));
    // The table it showed was the tool's own: the one its caller's data folder would hold is not
    // there.
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(fs::exists(fs::path(data) / "lumenspire"));
}

} // namespace
