// Runs of generated towers in the real program, played through the harness by real input: an
// endless run from the title screen through its towers' proofs to its results and its own table,
// the tower of the day from the title screen and from the command line, a tower played from its
// code, and the frames of a run allocating nothing.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "gameplay/run_towers.h"
#include "generator/tower_code.h"
#include "generator/tower_generator.h"
#include "results/results_screen.h"
#include "scores/player_scores.h"
#include "tests/allocation_count.h"
#include "tests/gameplay_script.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("TowerRuns", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

const TowerRun& runInPlay() {
    return currentRun().game.run;
}

// The tower in play, as its tower start left it, is the one the generator makes for the run's
// seed and place: both grids, the allowances and the number the HUD shows.
void expectTheRunsTower() {
    static GeneratorJob job;
    const TowerRun& run = runInPlay();
    const GeneratedTower& made = generateTower(job, run.seed, run.place);
    ASSERT_EQ(made.outcome, GENERATOR_MADE);
    const Game& game = currentRun().game;
    int differing = 0;
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            const TowerCell& cell = game.tower.grid[column][row];
            differing += cell.colour != made.start[column][row] ||
                         cell.target != (made.start[column][row] ? made.target[column][row] : 0);
        }
    }
    EXPECT_EQ(differing, 0) << "place " << run.place;
    EXPECT_EQ(gameCounters().spirit, made.spirit);
    EXPECT_EQ(gameCounters().timeLeft, made.time);
    EXPECT_EQ(gameCounters().levelNumber, run.place);
}

// The tower in play won by the proof it was made with.
void winTheTowerInPlay(Play& play) {
    play.then(stepsMadeThen([](Play& proof) { clickGeneratedProof(proof, runTowerInPlay()); }));
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }));
}

// ESC held until the tower is given up.
void giveUpTheTowerInPlay(Play& play) {
    play.then(frames(5));
    press(play, SDL_SCANCODE_ESCAPE);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow != FLOW_NONE; }));
}

PlayStep untilTitleShown() {
    return untilTrue([] {
        return currentRun().GameState == STATE_MENU && menuScreen().menuReady &&
               menuScreen().menuWordsShown;
    });
}

PlayStep untilResultsShown() {
    return untilTrue(
        [] { return currentRun().GameState == STATE_RESULTS && resultsScreen().fadeAlpha == 0; });
}

// The frame after this one is drawn, and its pixels looked at in the step after.
void lookAtTheNextFrame(Play& play, std::function<void(const Frame&)> look) {
    play.then([](Frame& frame) {
        frame.drawNext();
        return true;
    });
    play.then([look = std::move(look)](Frame& frame) {
        look(frame);
        return true;
    });
}

// How many pixels of a band of the frame (fractions of its height, across its middle half) are
// not black.
int litPixels(const Frame& frame, float top, float bottom) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = frame.pixels(width, height);
    int lit = 0;
    for (int y = static_cast<int>(top * height); y < static_cast<int>(bottom * height); ++y) {
        for (int x = width / 4; x < 3 * width / 4; ++x) {
            lit += (pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFFu) != 0;
        }
    }
    return lit;
}

std::string readIfThere(const fs::path& file) {
    return fs::exists(file) ? readFile(file) : std::string();
}

// The run the command line asks for.
TowerRun startOf(std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "lumenspire");
    const CommandLine line = parseCommandLine(static_cast<int>(arguments.size()), arguments.data());
    EXPECT_EQ(line.action, COMMAND_RUN) << line.problem;
    return line.start;
}

} // namespace

TEST(TowerRuns, AnEndlessRunFromTheTitleScreenIsPlayedByItsProofsToItsResultsAndItsOwnTable) {
    GameRun game;
    Play play;
    play.fromTheMenu().then(untilTitleShown());
    press(play, SDL_SCANCODE_E);
    play.then(untilInPlay()).then(act([] {
        EXPECT_EQ(runInPlay().kind, RUN_ENDLESS);
        EXPECT_EQ(runInPlay().place, 1);
        EXPECT_EQ(gameCounters().lives, 3);
        EXPECT_EQ(gameCounters().score, 0);
        // The HUD's towers count up from none in a run.
        EXPECT_EQ(hudCounters(currentRun().game).towersLeft, 0);
        EXPECT_EQ(std::string(towerCode(runInPlay().seed, 1).text).size(), 9u);
        expectTheRunsTower();
    }));
    int32_t scoreBefore = 0;
    for (int tower = 1; tower <= 2; ++tower) {
        winTheTowerInPlay(play);
        play.then(act([tower] {
            EXPECT_EQ(runInPlay().towersCompleted, tower);
            EXPECT_EQ(hudCounters(currentRun().game).towersLeft, tower);
        }));
        // The next tower was made while this one was played and its TOWER READY held.
        play.then(whenLeavingPlay([tower] {
            EXPECT_EQ(currentRun().GameState, STATE_NEXT_TOWER);
            EXPECT_EQ(runInPlay().place, tower + 1);
            const TowerAhead ahead = towerAhead();
            EXPECT_EQ(ahead.seed, runInPlay().seed);
            EXPECT_EQ(ahead.place, tower + 1);
            EXPECT_TRUE(ahead.made);
        }));
        play.then(untilInPlay()).then(act([&scoreBefore] {
            expectTheRunsTower();
            EXPECT_GT(gameCounters().score, scoreBefore); // the clicks and the bonuses
            scoreBefore = gameCounters().score;
            EXPECT_EQ(gameCounters().lives, 3);
        }));
    }
    // The pause names the tower's code, under PAUSE, in the game's lettering.
    press(play, SDL_SCANCODE_P);
    play.then(untilTrue([] { return gameplayScreen().paused; }));
    lookAtTheNextFrame(play, [](const Frame& frame) {
        EXPECT_GT(litPixels(frame, 0.615f, 0.66f), 200);
        EXPECT_EQ(litPixels(frame, 0.67f, 0.9f), 0);
    });
    press(play, SDL_SCANCODE_P);
    // Lost towers move the run on to the next place as well.
    for (int lost = 1; lost <= 3; ++lost) {
        giveUpTheTowerInPlay(play);
        play.then(whenLeavingPlay([lost] {
            EXPECT_EQ(currentRun().GameState, lost < 3 ? STATE_NEXT_TOWER : STATE_RESULTS);
            EXPECT_EQ(runInPlay().place, lost < 3 ? 3 + lost : 5);
        }));
        if (lost < 3) {
            play.then(untilInPlay()).then(act([] { expectTheRunsTower(); }));
        }
    }
    std::string endlessRow;
    play.then(untilResultsShown()).then(act([&] {
        const ResultsScreen& results = resultsScreen();
        EXPECT_EQ(results.run.run, RUN_ENDLESS);
        EXPECT_EQ(results.ended, GAME_LOST); // its lives gone
        EXPECT_EQ(results.game.score, gameCounters().score);
        EXPECT_EQ(results.game.towersCompleted, 2);
        EXPECT_EQ(results.game.lastLevel, 5);
        EXPECT_STREQ(results.run.code.text, towerCode(runInPlay().seed, 5).text);
        EXPECT_EQ(results.row, 0);
        EXPECT_EQ(results.table.count, 1);
        endlessRow = std::to_string(results.game.score) + " 2 5 2026-12-19\n";
    }));
    press(play, SDL_SCANCODE_RETURN);
    play.then(untilTitleShown()).then(act([] { EXPECT_EQ(menuScreen().bestScore, 0); }));
    play.run(game, 30000);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone() << " of "
                                 << play.stepCount();
    // The run's table is its own, beside the levels' table, which it leaves alone.
    const fs::path data = fs::path(game.dataFolder()) / "lumenspire";
    EXPECT_EQ(readIfThere(data / "endless-scores"),
              "# Lumenspire best scores of endless towers (written by the game): score, towers "
              "completed, last place, date\n" +
                  endlessRow);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(data)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"endless-scores", "endless-scores.lock"}));
}

TEST(TowerRuns, TheTowerOfTheDayIsTheRunOfTheLocalDateFromTheTitleScreenAndTheCommandLine) {
    const struct {
        const char* how;
        int32_t year, month, day;
        uint64_t seed;
    } cases[] = {{"T on the title screen", 2027, 3, 1, 20270301},
                 {"--daily", 2026, 12, 19, 20261219}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        const bool commandLine = c.how[0] == '-';
        GameRun game;
        game.setDate(c.year, c.month, c.day);
        Play play;
        if (commandLine) {
            game.startWith(startOf({c.how}));
            // The run begins without the title screen.
            play.everyFrame([](Frame&) { EXPECT_NE(currentRun().screenShown, STATE_MENU); });
        } else {
            play.then(untilTitleShown());
            press(play, SDL_SCANCODE_T);
        }
        play.fromTheMenu(); // the program starts its own way: the title screen, or the run
        play.then(untilInPlay()).then(act([&] {
            EXPECT_EQ(runInPlay().kind, RUN_DAILY);
            EXPECT_EQ(runInPlay().seed, c.seed);
            EXPECT_EQ(runInPlay().place, 1);
            expectTheRunsTower();
        }));
        play.run(game, 3000);
        EXPECT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    }
}

TEST(TowerRuns, ACodesTowerIsPlayedFromTheCommandLineAgainAfterALifeLostAndKeptOutOfTheTables) {
    const uint64_t seed = endlessSeed(77);
    const std::string code = towerCode(seed, 6).text;
    // Typed as a player might: small letters, a dash in the middle.
    std::string typed;
    for (size_t i = 0; i < code.size(); ++i) {
        typed += static_cast<char>(std::tolower(static_cast<unsigned char>(code[i])));
        typed += i == 3 ? "-" : "";
    }
    GameRun game;
    game.startWith(startOf({"--tower", typed.c_str()}));
    Play play;
    play.fromTheMenu();
    play.then(untilInPlay()).then(act([&] {
        EXPECT_EQ(runInPlay().kind, RUN_CODE);
        EXPECT_EQ(runInPlay().seed, seed);
        EXPECT_EQ(runInPlay().place, 6);
        expectTheRunsTower();
    }));
    giveUpTheTowerInPlay(play);
    play.then(untilInPlay()).then(act([] {
        EXPECT_EQ(gameCounters().lives, 2);
        EXPECT_EQ(runInPlay().place, 6); // the same tower again
        expectTheRunsTower();
    }));
    winTheTowerInPlay(play);
    play.then(whenLeavingPlay([] { EXPECT_EQ(currentRun().GameState, STATE_RESULTS); }));
    play.then(untilResultsShown()).then(act([&] {
        const ResultsScreen& results = resultsScreen();
        EXPECT_EQ(results.run.run, RUN_CODE);
        EXPECT_EQ(results.ended, GAME_WON);
        EXPECT_EQ(results.run.code.text, code);
        EXPECT_EQ(results.game.towersCompleted, 1);
        EXPECT_EQ(results.game.lastLevel, 6);
        EXPECT_GT(results.game.score, 0);
        EXPECT_EQ(results.row, -1);
    }));
    play.run(game, 20000);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone() << " of "
                                 << play.stepCount();
    EXPECT_FALSE(fs::exists(fs::path(game.dataFolder()) / "lumenspire"));
}

TEST(TowerRuns, TheFramesOfARunAllocateNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    // The next tower made a slice a frame, a tower given up, the tower start that takes the one
    // made, and the pause with its code: every frame drawn.
    GameRun game;
    game.drawEveryFrame();
    game.startWith({RUN_ENDLESS});
    AllocationCount* count = nullptr;
    long made = -1;
    Play play;
    play.fromTheMenu();
    play.then(untilInPlay()).then(act([&] { count = new AllocationCount; }));
    giveUpTheTowerInPlay(play);
    play.then(untilInPlay()).then(act([] { EXPECT_EQ(runInPlay().place, 2); }));
    press(play, SDL_SCANCODE_P);
    play.then(frames(10)).then(act([&] {
        made = count->allocationsMade();
        delete count;
    }));
    play.run(game, 3000);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    EXPECT_EQ(made, 0);
}
