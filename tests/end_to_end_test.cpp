// The whole game as a player meets it, at each screen size (tests/whole_game.h): the launcher,
// the menu, level 1 by its proof, TOWER READY, a random next tower, three towers given up down to
// GAME OVER, its results, the title screen with the game's score, a new game, the help and pause
// screens, and EXIT. Only real input reaches the program. A picture of every screen is kept under
// the build tree (test-output/end_to_end/WxH/) to look at after a failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/shell.h"
#include "audio/audio.h"
#include "launcher/launcher_controls.h"
#include "menu/menu.h"
#include "platform/os/picture.h"
#include "results/results_screen.h"
#include "scores/player_scores.h"
#include "tests/test_kind.h"
#include "tests/whole_game.h"

TEST_KIND("EndToEnd", TEST_DRAWN);

namespace {

#ifdef LUMENSPIRE_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

struct ScreenSize {
    int32_t index;   // the stored setting
    int32_t control; // its radio in the launcher
    int width;
    int height;
};

void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.width << "x" << size.height;
}

class EndToEnd : public ::testing::TestWithParam<ScreenSize> {
  protected:
    void SetUp() override {
        const ScreenSize& size = GetParam();
        folder_ = std::string(LUMENSPIRE_BUILD_DIR) + "/test-output/end_to_end/" +
                  std::to_string(size.width) + "x" + std::to_string(size.height);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    // Checks that the picture is no blank screen and writes it as name.png.
    void keep(const char* name, const std::vector<uint32_t>& pixels, int width, int height) {
        ASSERT_FALSE(pixels.empty()) << name;
        size_t differing = 0;
        for (uint32_t p : pixels) {
            differing += (p & 0xFFFFFFu) != (pixels.front() & 0xFFFFFFu);
        }
        EXPECT_GT(differing, pixels.size() / 200) << name << " is a blank screen";
        const std::string path = folder_ + "/" + name + ".png";
        std::string reason;
        EXPECT_TRUE(platform::writePngFile(path.c_str(), pixels.data(), width, height, reason))
            << path << ": " << reason;
        shots_.push_back(name);
    }

    // The game's screen, at the size chosen.
    void shot(const char* name, const Frame& frame) {
        int width = 0;
        int height = 0;
        const std::vector<uint32_t> pixels = frame.pixels(width, height);
        EXPECT_EQ(width, GetParam().width) << name;
        EXPECT_EQ(height, GetParam().height) << name;
        keep(name, pixels, width, height);
    }

    std::string folder_;
    std::vector<std::string> shots_;
};

TEST_P(EndToEnd, APlayerSolvesLevelOneLosesTheGameStartsAnotherAndExits) {
    const ScreenSize& size = GetParam();
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelOne(level, error)) << error;

    int32_t scoreAtReady = -1;
    int32_t bonus = -1;
    int bonusSounds = 0;
    int lifeLostSounds = 0;
    int32_t livesLeft = 3;
    int32_t finalScore = -1;
    std::vector<GameMoment> seen;

    WholeGame whole;
    whole.sizeControl = size.control;
    whole.at = [&](GameMoment moment, Frame* frame, LauncherFrame* launcher) {
        seen.push_back(moment);
        switch (moment) {
        case MOMENT_LAUNCHER: {
            int width = 0;
            int height = 0;
            const std::vector<uint32_t> pixels = launcher->pixels(width, height);
            keep("00_launcher", pixels, width, height);
            break;
        }
        case MOMENT_MENU:
            shot("01_menu", *frame);
            break;
        case MOMENT_LEVEL_ONE:
            EXPECT_EQ(currentRun().displayProfile.screenWidth, size.width);
            EXPECT_EQ(currentRun().displayProfile.screenHeight, size.height);
            EXPECT_EQ(gameCounters().levelNumber, 1);
            EXPECT_EQ(gameCounters().lives, 3);
            EXPECT_EQ(gameCounters().spirit, level.spirit);
            EXPECT_EQ(gameCounters().towersLeft, 20);
            shot("02_level_1", *frame);
            break;
        case MOMENT_TOWER_READY:
            EXPECT_EQ(gameCounters().lives, 3);
            EXPECT_EQ(gameCounters().towersLeft, 19);
            scoreAtReady = gameCounters().score;
            bonus = gameCounters().timeLeft + 10 * gameCounters().spirit;
            bonusSounds = audioState().soundRequestCount[SOUND_BONUS];
            break;
        case MOMENT_BONUSES:
            EXPECT_EQ(audioState().soundRequestCount[SOUND_BONUS], bonusSounds + 2);
            shot("03_tower_ready", *frame);
            break;
        case MOMENT_NEXT_TOWER:
            // Both bonuses counted in; the tower drawn at random among those not played.
            EXPECT_GT(bonus, 0);
            EXPECT_EQ(gameCounters().score, scoreAtReady + bonus);
            EXPECT_NE(gameCounters().levelNumber, 1);
            EXPECT_TRUE(currentRun().game.progress.levelPlayed[0]);
            EXPECT_TRUE(currentRun().game.progress.levelPlayed[gameCounters().levelNumber - 1]);
            EXPECT_EQ(gameCounters().spirit, LevelTable[gameCounters().levelNumber - 1].spirit);
            shot("04_next_tower", *frame);
            break;
        case MOMENT_GIVING_UP:
            EXPECT_EQ(gameCounters().lives, livesLeft);
            lifeLostSounds = audioState().soundRequestCount[SOUND_LIFE_LOST];
            break;
        case MOMENT_TOWER_LOST:
            --livesLeft;
            EXPECT_EQ(gameCounters().lives, livesLeft);
            EXPECT_EQ(gameplayScreen().overlays.towerFlow,
                      livesLeft > 0 ? FLOW_LIFE_LOST : FLOW_GAME_OVER);
            EXPECT_EQ(audioState().soundRequestCount[SOUND_LIFE_LOST],
                      lifeLostSounds + (livesLeft > 0));
            break;
        case MOMENT_LIFE_LOST:
            shot("05_life_lost", *frame);
            break;
        case MOMENT_GAME_OVER:
            shot("06_game_over", *frame);
            break;
        case MOMENT_LEFT_GAME:
            EXPECT_EQ(currentRun().GameState, STATE_RESULTS);
            EXPECT_GT(audioState().soundRequestCount[SOUND_GAME_OVER], 0);
            finalScore = gameCounters().score;
            break;
        case MOMENT_RESULTS: {
            // The first game ever: the table holds it alone, marked.
            const ResultsScreen& results = resultsScreen();
            EXPECT_EQ(results.ended, GAME_LOST);
            EXPECT_EQ(results.game.score, finalScore);
            EXPECT_EQ(results.game.towersCompleted, 1);
            EXPECT_EQ(results.row, 0);
            EXPECT_EQ(results.table.count, 1);
            shot("07_results", *frame);
            break;
        }
        case MOMENT_MENU_AGAIN:
            EXPECT_EQ(menuScreen().bestScore, finalScore);
            shot("08_menu_after_game_over", *frame);
            break;
        case MOMENT_NEW_GAME:
            EXPECT_EQ(gameCounters().levelNumber, 1);
            EXPECT_EQ(gameCounters().lives, 3);
            EXPECT_EQ(gameCounters().score, 0);
            EXPECT_EQ(gameCounters().towersLeft, 20);
            shot("09_new_game", *frame);
            break;
        case MOMENT_HELP:
            shot("10_help", *frame);
            break;
        case MOMENT_PAUSED:
            shot("11_paused", *frame);
            break;
        case MOMENT_LEFT_FROM_PAUSE:
            EXPECT_EQ(currentRun().GameState, STATE_MENU);
            EXPECT_EQ(gameCounters().lives, 3); // leaving from the pause costs nothing
            break;
        case MOMENT_MENU_BEFORE_EXIT:
        case GAME_MOMENTS:
            break;
        }
    };

    GameRun game;
    // Every frame is drawn, as for a player. Under the sanitizers, whose subject is the game's
    // own code rather than the driver's, only the frames looked at are.
    game.drawEveryFrame(!kSanitized);
    // Another size is stored, so that only the click in the launcher can choose this one.
    game.storeSettings((size.index + 1) % 3, 2, 0);
    bool finished = false;
    const int maxFrames = 20000;
    const int code = playWholeGame(game, whole, level, finished, maxFrames);
    ASSERT_TRUE(finished) << "stopped after moment "
                          << (seen.empty() ? -1 : static_cast<int>(seen.back()));
    EXPECT_EQ(code, 0);
    EXPECT_LT(game.framesRendered(), maxFrames); // the window was never closed for it
    EXPECT_EQ(game.launcherFramesShown(), 3);
    EXPECT_TRUE(game.messageBoxes().empty());
    EXPECT_EQ(seen.size(), static_cast<size_t>(GAME_MOMENTS) + 4); // three give-ups, two lost
    EXPECT_EQ(shots_.size(), 12u);
    // The next start finds the game in the table: the second game, left before its first tower,
    // is not there.
    const BestScores kept = readPlayerScores();
    ASSERT_EQ(kept.count, 1);
    EXPECT_EQ(kept.rows[0].score, finalScore);
    EXPECT_EQ(kept.rows[0].towersCompleted, 1);
    RecordProperty("frames", game.framesRendered());
}

INSTANTIATE_TEST_SUITE_P(Sizes, EndToEnd,
                         ::testing::Values(ScreenSize{0, CONTROL_SIZE_640, 640, 480},
                                           ScreenSize{1, CONTROL_SIZE_800, 800, 600},
                                           ScreenSize{2, CONTROL_SIZE_1024, 1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenSize>& param) {
                             return std::to_string(param.param.width) + "x" +
                                    std::to_string(param.param.height);
                         });

} // namespace
