// The menu's music through the real program and the mixer: silent until the decoder has read far
// enough, rising while the menu idles, falling while it fades out, stopped at the end.

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>

#include "app/shell.h"
#include "audio/audio.h"
#include "devices/window_devices.h"
#include "menu/menu.h"
#include "tests/game_harness.h"
#include "tests/test_kind.h"

TEST_KIND("MenuMusic", TEST_PROGRAM);

TEST(MenuMusic, RisesOneEverySixFramesWhileIdleFallsOneEveryTwoWhileLeavingThenStops) {
    GameRun run;
    run.storeSettings(0, 2, 0);
    constexpr int IDLE_FRAMES = 180;
    int passedAt = 0; // the frame after which the decoder was past the mark
    int pressAt = 0;
    int32_t volumeAtMark = -1;
    int32_t volumeBeforePress = -1;
    int32_t volumeWhenChosen = -1;
    int32_t volumeAfterChosenFrame = -1;
    int32_t volumeAtEnd = -1;
    int leavingFrames = 0;
    bool playingAtEnd = true;
    int32_t leftTo = STATE_MENU;
    run.run(
        [&](Frame& frame) {
            if (passedAt == 0) {
                // The stream decodes in real time; give it some between frames.
                if (musicFilePosition() > 19000) {
                    passedAt = frame.number;
                    volumeAtMark = audioState().musicVolume;
                } else {
                    SDL_Delay(5);
                }
                return;
            }
            if (frame.number == passedAt + 1 + IDLE_FRAMES) {
                volumeBeforePress = audioState().musicVolume;
                pressAt = frame.number;
                frame.moveMouse(
                    320 - static_cast<int>(std::lround(currentRun().inputState.cursorX)),
                    228 - static_cast<int>(std::lround(currentRun().inputState.cursorY)));
                frame.buttonDown(SDL_BUTTON_LEFT);
            }
            if (pressAt && frame.number == pressAt + 1) {
                frame.buttonUp(SDL_BUTTON_LEFT);
            }
            if (pressAt && frame.number == pressAt + 2) {
                volumeWhenChosen = audioState().musicVolume; // read at the end of this frame
            }
            if (pressAt && frame.number == pressAt + 3) {
                volumeAfterChosenFrame = audioState().musicVolume;
            }
            if (menuScreen().menuLeaving && currentRun().GameState == STATE_MENU &&
                frame.number > pressAt + 3) {
                ++leavingFrames;
            }
            if (currentRun().GameState != STATE_MENU && leftTo == STATE_MENU) {
                leftTo = currentRun().GameState;
                volumeAtEnd = audioState().musicVolume;
                playingAtEnd = Mix_PlayingMusic() != 0;
                frame.closeWindow();
            }
        },
        3000);
    ASSERT_GT(passedAt, 0) << "the menu music never got past 19000 bytes";
    EXPECT_EQ(leftTo, STATE_NEW_GAME);
    // Idle: one step up every sixth frame (the frame that saw the mark may add one more).
    EXPECT_NEAR(volumeBeforePress - volumeAtMark, IDLE_FRAMES / 6, 1);
    // The frame with the choice made but the fade-out not yet begun moves nothing.
    EXPECT_EQ(volumeAfterChosenFrame, volumeWhenChosen);
    // Leaving: one step down every second frame, then the music stops where it stands.
    ASSERT_GT(leavingFrames, 40);
    EXPECT_NEAR(volumeAfterChosenFrame - volumeAtEnd, (leavingFrames + 1) / 2, 1);
    EXPECT_GT(volumeAtEnd, 0);
    EXPECT_FALSE(playingAtEnd);
}
