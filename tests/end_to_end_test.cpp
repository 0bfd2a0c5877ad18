// The whole game as a player meets it, at each screen size: the size and "start" clicked in the
// launcher, the menu, level 1 solved by its
// proof, TOWER READY, a random next tower, three towers given up down to GAME OVER, a new game,
// the pause and help screens, and EXIT. Only real input reaches the program. A picture of every
// screen is kept under the build tree (test-output/end_to_end/WxH/) to look at after a failure.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio/audio.h"
#include "launcher/launcher_controls.h"
#include "menu/menu.h"
#include "platform/picture.h"
#include "tests/gameplay_script.h"
#include "tools/levels/level_file.h"

namespace {

struct ScreenSize {
    int32_t index;   // the stored setting
    int32_t control; // its radio in the launcher
    int width;
    int height;
};

// Moves the real pointer until a press there would choose the entry, presses and lets go, and
// waits for the menu to hand over.
PlayStep aimAtMenuEntry(int32_t choice) {
    return [choice, wait = 0](Frame& frame) mutable {
        if (menuChoiceAt(inputState.cursorFracX, inputState.cursorFracY, CHOICE_NONE) == choice) {
            return true;
        }
        if (wait > 0) {
            --wait;
            return false;
        }
        // The middles of the two hit boxes.
        const float fx = choice == CHOICE_NEW_GAME ? 0.5f : 0.4977f;
        const float fy = choice == CHOICE_NEW_GAME ? 0.475f : 0.635f;
        frame.moveMouse(static_cast<int>(std::lround(fx * screenWidth - inputState.cursorX)),
                        static_cast<int>(std::lround(fy * screenHeight - inputState.cursorY)));
        wait = 2;
        return false;
    };
}

void chooseInMenu(Play& play, int32_t choice) {
    play.then(untilTrue([] { return GameState == STATE_MENU && menuWordsShown; }))
        .then(aimAtMenuEntry(choice));
    play.then([](Frame& frame) {
        frame.buttonDown(SDL_BUTTON_LEFT);
        return true;
    });
    play.then(frames(3)).then([](Frame& frame) {
        frame.buttonUp(SDL_BUTTON_LEFT);
        return true;
    });
}

// The menu has faded in and shows its entries.
PlayStep untilMenuShown() {
    return untilTrue([] { return GameState == STATE_MENU && menuWordsShown && fadeAlpha == 0; });
}

class EndToEnd : public ::testing::TestWithParam<ScreenSize> {
  protected:
    // Writes the frame as name.png and checks that it shows something at the screen's size.
    PlayStep shot(const char* name) {
        return [this, name](Frame& frame) {
            int width = 0;
            int height = 0;
            const std::vector<uint32_t> pixels = frame.pixels(width, height);
            EXPECT_EQ(width, GetParam().width) << name;
            EXPECT_EQ(height, GetParam().height) << name;
            keep(name, pixels, width, height);
            return true;
        };
    }

    // Checks that the picture is no blank screen and writes it.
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

    void SetUp() override {
        const ScreenSize& size = GetParam();
        folder_ = std::string(LUMENSPIRE_BUILD_DIR) + "/test-output/end_to_end/" +
                  std::to_string(size.width) + "x" + std::to_string(size.height);
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }

    std::string folder_;
    std::vector<std::string> shots_;
};

TEST_P(EndToEnd, APlayerSolvesLevelOneLosesTheGameStartsAnotherAndExits) {
    const ScreenSize& size = GetParam();
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelFile(std::string(LUMENSPIRE_SOURCE_DIR) + "/data/levels/level01.txt",
                              level, error))
        << error;

    // The launcher's picture is written once the game runs: the PNG writer is not set up before.
    std::vector<uint32_t> launcherPixels;
    int launcherWidth = 0;
    int launcherHeight = 0;
    GameRun game;
    // Another size is stored, so that only the click in the launcher can choose this one.
    game.storeSettings((size.index + 1) % 3, 2, 0);
    game.setLauncherScript([&](LauncherFrame& frame) {
        if (frame.number == 1) {
            frame.press(size.control);
        } else if (frame.number == 3) {
            launcherPixels = frame.pixels(launcherWidth, launcherHeight);
            frame.press(CONTROL_START);
        }
    });
    Play play;
    play.fromTheMenu();

    // The menu, and NEW GAME.
    play.then(act([&] { keep("00_launcher", launcherPixels, launcherWidth, launcherHeight); }));
    play.then(untilMenuShown()).then(shot("01_menu"));
    chooseInMenu(play, CHOICE_NEW_GAME);

    // Level 1, solved by its proof.
    play.then(untilInPlay()).then(act([&] {
        EXPECT_EQ(screenWidth, size.width);
        EXPECT_EQ(screenHeight, size.height);
        EXPECT_EQ(gameCounters.levelNumber, 1);
        EXPECT_EQ(gameCounters.lives, 3);
        EXPECT_EQ(gameCounters.spirit, level.spirit);
        EXPECT_EQ(gameCounters.towersLeft, 20);
    }));
    play.then(shot("02_level_1"));
    clickProof(play, level.solution);

    // TOWER READY, both bonuses counted in with their sounds.
    int32_t scoreAtReady = -1;
    int32_t bonus = -1;
    int bonusSounds = 0;
    play.then(untilTrue([] { return towerFlow == FLOW_TOWER_READY; })).then(act([&] {
        EXPECT_EQ(gameCounters.lives, 3);
        EXPECT_EQ(gameCounters.towersLeft, 19);
        scoreAtReady = gameCounters.score;
        bonus = gameCounters.timeLeft + 10 * gameCounters.spirit;
        bonusSounds = soundRequestCount[SOUND_BONUS];
    }));
    play.then(untilTrue(
        [] { return flowHold > 0 && !timeBonusSoundPending && !spiritBonusSoundPending; }));
    play.then(shot("03_tower_ready")).then(act([&] {
        EXPECT_EQ(soundRequestCount[SOUND_BONUS], bonusSounds + 2);
    }));

    // The next tower, drawn at random among those not played.
    play.then(untilTrue([] { return !towerReady || towerFlow == FLOW_FADE_IN; }))
        .then(untilInPlay())
        .then(act([&] {
            EXPECT_EQ(gameCounters.score, scoreAtReady + bonus);
            EXPECT_GT(bonus, 0);
            EXPECT_NE(gameCounters.levelNumber, 1);
            EXPECT_TRUE(levelPlayed[0]);
            EXPECT_TRUE(levelPlayed[gameCounters.levelNumber - 1]);
            EXPECT_EQ(gameCounters.spirit, LevelTable[gameCounters.levelNumber - 1].spirit);
        }));
    play.then(shot("04_next_tower"));

    // Given up three times: LIFE LOST twice, then GAME OVER and the menu.
    int lifeLostSounds = 0;
    for (int lives = 2; lives >= 0; --lives) {
        play.then(untilInPlay())
            .then(act([&] { lifeLostSounds = soundRequestCount[SOUND_LIFE_LOST]; }))
            .then(keyDown(SDL_SCANCODE_ESCAPE))
            .then(frames(3))
            .then(keyUp(SDL_SCANCODE_ESCAPE));
        const int32_t flow = lives > 0 ? FLOW_LIFE_LOST : FLOW_GAME_OVER;
        play.then(untilTrue([flow] { return towerFlow == flow; })).then(act([&, lives] {
            EXPECT_EQ(gameCounters.lives, lives);
            EXPECT_EQ(soundRequestCount[SOUND_LIFE_LOST], lifeLostSounds + (lives > 0 ? 1 : 0));
        }));
        if (lives == 2) {
            play.then(untilTrue([] { return flowHold > 0; })).then(shot("05_life_lost"));
        } else if (lives == 0) {
            play.then(untilTrue([] { return flowHold > 0; })).then(shot("06_game_over"));
        }
    }
    play.then(whenLeavingPlay([] {
        EXPECT_EQ(GameState, STATE_MENU);
        EXPECT_GT(soundRequestCount[SOUND_GAME_OVER], 0);
    }));

    // A fresh game from the menu starts at level 1 again.
    play.then(untilMenuShown()).then(shot("07_menu_after_game_over"));
    chooseInMenu(play, CHOICE_NEW_GAME);
    play.then(untilInPlay()).then(act([] {
        EXPECT_EQ(gameCounters.levelNumber, 1);
        EXPECT_EQ(gameCounters.lives, 3);
        EXPECT_EQ(gameCounters.score, 0);
        EXPECT_EQ(gameCounters.towersLeft, 20);
    }));
    play.then(shot("08_new_game"));

    // The help screen, the pause screen, and ESC from the pause back to the menu.
    press(play, SDL_SCANCODE_H);
    play.then(untilTrue([] { return helpShown; })).then(shot("09_help"));
    press(play, SDL_SCANCODE_H);
    play.then(untilTrue([] { return !helpShown; }));
    press(play, SDL_SCANCODE_P);
    play.then(untilTrue([] { return paused; })).then(shot("10_paused"));
    play.then(keyDown(SDL_SCANCODE_ESCAPE)).then(whenLeavingPlay([] {
        EXPECT_EQ(GameState, STATE_MENU);
        EXPECT_EQ(gameCounters.lives, 3); // leaving from the pause costs nothing
    }));
    play.then(keyUp(SDL_SCANCODE_ESCAPE));

    // EXIT ends the program by itself.
    play.then(untilMenuShown());
    chooseInMenu(play, CHOICE_EXIT);

    const int maxFrames = 20000;
    const int code = play.run(game, maxFrames);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone() << " after "
                                 << (shots_.empty() ? "no picture" : shots_.back());
    EXPECT_EQ(code, 0);
    EXPECT_LT(game.framesRendered(), maxFrames); // the window was never closed for it
    EXPECT_EQ(game.launcherFramesShown(), 3);
    EXPECT_TRUE(game.messageBoxes().empty());
    EXPECT_EQ(shots_.size(), 11u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EndToEnd,
                         ::testing::Values(ScreenSize{0, CONTROL_SIZE_640, 640, 480},
                                           ScreenSize{1, CONTROL_SIZE_800, 800, 600},
                                           ScreenSize{2, CONTROL_SIZE_1024, 1024, 768}),
                         [](const ::testing::TestParamInfo<ScreenSize>& info) {
                             return std::to_string(info.param.width) + "x" +
                                    std::to_string(info.param.height);
                         });

} // namespace
