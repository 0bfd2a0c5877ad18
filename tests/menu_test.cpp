// The title screen: the cores of its hit test, turning and fading, and the real program driven
// through it with clicks.

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/shell.h"
#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "gameplay/gameplay.h"
#include "graphics/graphics_resources.h"
#include "menu/menu.h"
#include "menu/mist.h"
#include "platform/gl/device_state.h"
#include "puzzle/levels.h"
#include "render/tower_renderer.h"
#include "tests/game_harness.h"
#include "tests/gameplay_script.h"
#include "tests/gfx_fixture.h"
#include "tests/test_kind.h"

TEST_KIND("Menu", TEST_PROGRAM);

namespace {

// Points of the 640 x 480 screen.
struct Point {
    int x;
    int y;
};
constexpr Point NEW_GAME_AT{320, 228};
constexpr Point CONTINUE_AT{320, 264};
constexpr Point EXIT_AT{320, 305};
constexpr Point OUTSIDE_AT{100, 400};

// Moves the cursor onto the point and presses the left button; the menu reads the press at the
// end of the second frame from here.
void pressAt(Frame& frame, Point at) {
    frame.moveMouse(at.x - static_cast<int>(std::lround(currentRun().inputState.cursorX)),
                    at.y - static_cast<int>(std::lround(currentRun().inputState.cursorY)));
    frame.buttonDown(SDL_BUTTON_LEFT);
}

// Red, green and blue added up over a block of the frame, given in screen fractions.
long brightness(const Frame& frame, float left, float right, float top, float bottom) {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels = frame.pixels(width, height);
    long sum = 0;
    for (int y = static_cast<int>(top * height); y < static_cast<int>(bottom * height); ++y) {
        for (int x = static_cast<int>(left * width); x < static_cast<int>(right * width); ++x) {
            uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    }
    return sum;
}

// Part of the title lettering: nothing but the backdrop and the black layer is ever drawn there.
long titleBrightness(const Frame& frame) {
    return brightness(frame, 0.05f, 0.3f, 0.08f, 0.22f);
}

} // namespace

TEST(MenuCore, TheHitBoxesAreOpenIntervalsAndOnlyTwoEntriesCanBeChosen) {
    const struct {
        float x, y;
        int32_t before, after;
    } cases[] = {
        {0.5f, 0.475f, CHOICE_NONE, CHOICE_NEW_GAME},
        {0.3901f, 0.4601f, CHOICE_NONE, CHOICE_NEW_GAME},
        {0.6099f, 0.4899f, CHOICE_EXIT, CHOICE_NEW_GAME},
        {0.39f, 0.475f, CHOICE_NONE, CHOICE_NONE},
        {0.61f, 0.475f, CHOICE_NONE, CHOICE_NONE},
        {0.5f, 0.46f, CHOICE_NONE, CHOICE_NONE},
        {0.5f, 0.49f, CHOICE_NONE, CHOICE_NONE},
        {0.5f, 0.635f, CHOICE_NONE, CHOICE_EXIT},
        {0.4501f, 0.6201f, CHOICE_NEW_GAME, CHOICE_EXIT},
        {0.5454f, 0.6499f, CHOICE_NONE, CHOICE_EXIT},
        {0.45f, 0.635f, CHOICE_NONE, CHOICE_NONE},
        {0.5455f, 0.635f, CHOICE_NONE, CHOICE_NONE},
        {0.5f, 0.62f, CHOICE_NONE, CHOICE_NONE},
        {0.5f, 0.65f, CHOICE_NONE, CHOICE_NONE},
        // CONTINUE and empty space leave the choice as it was.
        {0.5f, 0.555f, CHOICE_NONE, CHOICE_NONE},
        {0.5f, 0.555f, CHOICE_NEW_GAME, CHOICE_NEW_GAME},
        {0.1f, 0.9f, CHOICE_EXIT, CHOICE_EXIT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menuChoiceAt(c.x, c.y, c.before), c.after) << c.x << ", " << c.y;
    }
}

TEST(MenuCore, AFullTurnTakesAboutTheSameTimeAtAnyFrameRateAndRestartsAtZero) {
    const struct {
        float rate;
        double turnSeconds;
    } turns[] = {{0.1f, 62.84}, {0.01f, 628.4}}; // the tower, the mist ten times slower
    for (const auto& turn : turns) {
        for (double framesPerSecond : {24.0, 60.0, 144.0, 1000.0}) {
            SCOPED_TRACE(testing::Message() << turn.rate << " rad/s at " << framesPerSecond);
            const float seconds = static_cast<float>(1.0 / framesPerSecond);
            float angle = 0.0f;
            long frames = 0;
            float before = 0.0f;
            do {
                before = angle;
                angle = advanceMenuAngle(angle, turn.rate, seconds);
                ++frames;
            } while (angle != 0.0f && frames < 10000000);
            EXPECT_GT(before, 6.28f);
            EXPECT_NEAR(static_cast<double>(frames) / framesPerSecond, turn.turnSeconds,
                        turn.turnSeconds * 0.002 + 1.0 / framesPerSecond);
        }
    }
    // The bound itself still belongs to the turn.
    EXPECT_EQ(advanceMenuAngle(6.284f, 0.1f, 0.0f), 6.284f);
    EXPECT_EQ(advanceMenuAngle(6.28f, 0.1f, 0.05f), 0.0f);
}

TEST(MenuCore, TheBlackLayerAndTheMusicFollowTheChoice) {
    setFrameTime({1.0f / 60.0f, 60.0f, 60.0f}); // a fade step of 5
    const struct {
        const char* label;
        int32_t choice;
        bool leaving;
        int32_t alpha;
        uint32_t position;
        bool quad;
        uint32_t colour;
        int32_t alphaAfter;
        MenuMusicStep music;
        int32_t state;
    } cases[] = {
        {"fading in, the music not yet far enough", CHOICE_NONE, false, 255, 19000, true,
         0xFFFFFFFFu, 250, MENU_MUSIC_NONE, STATE_MENU},
        {"fading in, the music rising", CHOICE_NONE, false, 100, 19001, true, 0x64FFFFFFu, 95,
         MENU_MUSIC_RAMP_IN, STATE_MENU},
        {"the last fade-in step", CHOICE_NONE, false, 3, 50000, true, 0x03FFFFFFu, 0,
         MENU_MUSIC_RAMP_IN, STATE_MENU},
        {"idle: no layer, the music rising", CHOICE_NONE, false, 0, 50000, false, 0, 0,
         MENU_MUSIC_RAMP_IN, STATE_MENU},
        {"chosen: neither fade for a frame", CHOICE_NEW_GAME, false, 120, 50000, false, 0, 120,
         MENU_MUSIC_NONE, STATE_MENU},
        {"fading out from clear", CHOICE_EXIT, true, 0, 0, true, 0x00FFFFFFu, 5,
         MENU_MUSIC_RAMP_OUT, STATE_MENU},
        {"fading out", CHOICE_NEW_GAME, true, 251, 0, true, 0xFBFFFFFFu, 255, MENU_MUSIC_RAMP_OUT,
         STATE_MENU},
        {"done: black, music stopped, a new game", CHOICE_NEW_GAME, true, 252, 0, true, 0xFFFFFFFFu,
         252, MENU_MUSIC_STOP, STATE_NEW_GAME},
        {"done: black, music stopped, the end", CHOICE_EXIT, true, 255, 0, true, 0xFFFFFFFFu, 255,
         MENU_MUSIC_STOP, STATE_QUIT},
        {"done: an endless run", CHOICE_ENDLESS, true, 253, 0, true, 0xFFFFFFFFu, 253,
         MENU_MUSIC_STOP, STATE_NEW_ENDLESS},
        {"done: the tower of the day", CHOICE_DAILY, true, 252, 0, true, 0xFFFFFFFFu, 252,
         MENU_MUSIC_STOP, STATE_NEW_DAILY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const MenuFade fade = stepMenuFade(c.choice, c.leaving, c.alpha, c.position);
        EXPECT_EQ(fade.drawQuad, c.quad);
        if (c.quad) {
            EXPECT_EQ(fade.quadColour, c.colour);
        }
        EXPECT_EQ(fade.alpha, c.alphaAfter);
        EXPECT_EQ(fade.music, c.music);
        EXPECT_EQ(fade.nextState, c.state);
    }
}

TEST(Menu, AClickDuringTheFadeInIsTakenAtOnceAndTheFadeOutStartsWhereItStood) {
    GameRun run;
    run.storeSettings(0, 2, 0);
    constexpr int PRESS = 10;
    long title[5] = {};
    int32_t alpha[5] = {};
    int32_t choice[5] = {};
    bool leaving[5] = {};
    run.run([&](Frame& frame) {
        const int k = frame.number - PRESS;
        if (k >= -1 && k < 4) {
            frame.drawNext();
        }
        if (k >= 0 && k < 5) {
            title[k] = titleBrightness(frame);
            alpha[k] = menuScreen().fadeAlpha;
            choice[k] = menuScreen().menuChoice;
            leaving[k] = menuScreen().menuLeaving;
        }
        if (k == 0) {
            pressAt(frame, NEW_GAME_AT);
        }
        if (k == 1) {
            frame.buttonUp(SDL_BUTTON_LEFT);
        }
        if (k == 4) {
            frame.closeWindow();
        }
    });
    ASSERT_GT(alpha[0], 100);
    // The press is read at the end of frame k = 2, which still thinned the layer.
    EXPECT_EQ(choice[1], CHOICE_NONE);
    EXPECT_EQ(choice[2], CHOICE_NEW_GAME);
    EXPECT_LT(alpha[2], alpha[1]);
    EXPECT_FALSE(leaving[2]);
    // The frame after it draws no layer at all and leaves the alpha where it was.
    EXPECT_EQ(alpha[3], alpha[2]);
    EXPECT_TRUE(leaving[3]);
    ASSERT_GT(title[3], 0);
    EXPECT_NEAR(static_cast<double>(title[2]) / title[3], (255.0 - alpha[1]) / 255.0, 0.01);
    // The next one darkens from that alpha on.
    EXPECT_NEAR(static_cast<double>(title[4]) / title[3], (255.0 - alpha[3]) / 255.0, 0.01);
    EXPECT_GT(alpha[4], alpha[3]);
}

// A press: a click at a point, or a key (Enter or Escape) where one is named.
struct Press {
    Point at;
    int key = 0;
};

// Enter and Escape choose as clicks on NEW GAME and EXIT do.
TEST(Menu, NewGameAndExitLeadWhereTheLastChoiceBeforeTheEndOfTheFadeSays) {
    const Press ENTER{{}, SDL_SCANCODE_RETURN};
    const Press ESCAPE{{}, SDL_SCANCODE_ESCAPE};
    const struct {
        const char* label;
        std::vector<Press> presses; // at frames 70, 90, ...
        int32_t leadsTo;
    } cases[] = {
        {"NEW GAME", {{NEW_GAME_AT}}, STATE_NEW_GAME},
        {"EXIT", {{EXIT_AT}}, STATE_QUIT},
        {"NEW GAME, then EXIT while fading out", {{NEW_GAME_AT}, {EXIT_AT}}, STATE_QUIT},
        {"EXIT, then NEW GAME while fading out", {{EXIT_AT}, {NEW_GAME_AT}}, STATE_NEW_GAME},
        {"Enter", {ENTER}, STATE_NEW_GAME},
        {"keypad Enter", {{{}, SDL_SCANCODE_KP_ENTER}}, STATE_NEW_GAME},
        {"Escape", {ESCAPE}, STATE_QUIT},
        {"Escape, then Enter while fading out", {ESCAPE, ENTER}, STATE_NEW_GAME},
        {"NEW GAME, then Escape while fading out", {{NEW_GAME_AT}, ESCAPE}, STATE_QUIT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        rebuildMenu(); // as in a program just started
        GameRun run;
        run.storeSettings(0, 2, 0);
        int32_t leftTo = STATE_MENU;
        int32_t alphaAtSecondPress = -1;
        long titleWhenLeaving = -1;
        int firstChoiceFrame = 0;
        int32_t firstChoice = CHOICE_NONE;
        int code = run.run(
            [&](Frame& frame) {
                // The frame that leaves the menu is looked at: it ends the fade-out.
                if (menuScreen().menuLeaving) {
                    frame.drawNext();
                }
                const int press = (frame.number - 70) / 20;
                const bool inPresses = press < static_cast<int>(c.presses.size());
                if (frame.number >= 70 && (frame.number - 70) % 20 == 0 && inPresses) {
                    const Press& p = c.presses[press];
                    if (p.key != 0) {
                        frame.keyDown(p.key);
                    } else {
                        pressAt(frame, p.at);
                    }
                    if (press == 1) {
                        alphaAtSecondPress = menuScreen().fadeAlpha;
                    }
                }
                if (frame.number >= 71 && (frame.number - 71) % 20 == 0) {
                    frame.buttonUp(SDL_BUTTON_LEFT);
                    if (inPresses && c.presses[press].key != 0) {
                        frame.keyUp(c.presses[press].key);
                    }
                }
                if (firstChoiceFrame == 0 && menuScreen().menuChoice != CHOICE_NONE) {
                    firstChoiceFrame = frame.number;
                    firstChoice = menuScreen().menuChoice;
                }
                if (leftTo == STATE_MENU && currentRun().GameState != STATE_MENU) {
                    leftTo = currentRun().GameState;
                    titleWhenLeaving = titleBrightness(frame);
                    if (currentRun().GameState == STATE_NEW_GAME) {
                        frame.closeWindow();
                    }
                }
            },
            400);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(leftTo, c.leadsTo);
        // A press is read at the end of the second frame after it, a key as a click.
        EXPECT_EQ(firstChoiceFrame, 72);
        const Press& first = c.presses[0];
        const bool firstIsExit =
            first.key == SDL_SCANCODE_ESCAPE || (first.key == 0 && first.at.y == EXIT_AT.y);
        EXPECT_EQ(firstChoice, firstIsExit ? CHOICE_EXIT : CHOICE_NEW_GAME);
        EXPECT_EQ(titleWhenLeaving, 0);       // the last menu frame is black
        EXPECT_LT(run.framesRendered(), 400); // EXIT ends the program by itself
        EXPECT_TRUE(run.messageBoxes().empty());
        if (c.presses.size() > 1) {
            EXPECT_GT(alphaAtSecondPress, 0);
            EXPECT_LT(alphaAtSecondPress, 200);
        }
    }
}

TEST(Menu, PressingOnContinueOrBesideTheEntriesDoesNothing) {
    GameRun run;
    run.storeSettings(0, 2, 0);
    int32_t choice = -1;
    bool leaving = true;
    int32_t alpha = -1;
    run.run([&](Frame& frame) {
        if (frame.number == 20) {
            pressAt(frame, CONTINUE_AT);
        }
        if (frame.number == 40) {
            frame.buttonUp(SDL_BUTTON_LEFT); // held for twenty frames
            pressAt(frame, OUTSIDE_AT);
        }
        if (frame.number == 41) {
            frame.buttonUp(SDL_BUTTON_LEFT);
        }
        if (frame.number == 100) {
            choice = menuScreen().menuChoice;
            leaving = menuScreen().menuLeaving;
            alpha = menuScreen().fadeAlpha;
            frame.closeWindow();
        }
    });
    EXPECT_EQ(choice, CHOICE_NONE);
    EXPECT_FALSE(leaving);
    EXPECT_EQ(alpha, 0);
    EXPECT_EQ(currentRun().GameState, STATE_MENU);
}

namespace {

// The built-in pictures, with a fade quad that hides nothing.
platform::ResourceData clearFadePicture(int32_t id) {
    static const std::vector<unsigned char> clear =
        makePng(16, 16, [](int, int) { return 0x00000000u; });
    if (id == 151) {
        return {clear.data(), clear.size()};
    }
    return platform::findResource(platform::RESOURCE_PICTURE, id);
}

} // namespace

TEST(Menu, TheFirstFrameAfterTheSetUpHasNeitherTowerNorMotes) {
    setPictureSource(clearFadePicture);
    GameRun run;
    run.drawEveryFrame();
    run.storeSettings(0, 2, 0);
    long tower[3] = {};
    bool mistDrawnLast[3] = {};
    int trianglesForFrameTwo = 0;
    run.run([&](Frame& frame) {
        if (frame.number <= 3) {
            // Below the words, in front of the tower's lower rows.
            tower[frame.number - 1] = brightness(frame, 0.42f, 0.58f, 0.66f, 0.69f);
            mistDrawnLast[frame.number - 1] =
                device->state.lastDrawn == graphics().backgroundMystVB;
        }
        if (frame.number == 1) {
            trianglesForFrameTwo = towerBuild().triangleCount;
        }
        if (frame.number == 3) {
            frame.closeWindow();
        }
    });
    setPictureSource(nullptr);
    // The first frame drew the mist last: neither the tower nor the particle pass ran.
    EXPECT_TRUE(mistDrawnLast[0]);
    EXPECT_EQ(trianglesForFrameTwo, 3360);
    EXPECT_FALSE(mistDrawnLast[1]);
    // From the second frame the tower stands there, and it barely turns in a frame.
    const long appeared = std::labs(tower[1] - tower[0]);
    EXPECT_GT(appeared, 1000);
    EXPECT_LT(std::labs(tower[2] - tower[1]) * 20, appeared);
}

TEST(Menu, TheTowerAndTheMistTurnAndTheMistDriftsWithTheFrameTime) {
    for (double framesPerSecond : {30.0, 144.0}) {
        SCOPED_TRACE(framesPerSecond);
        rebuildMenu(); // as in a program just started
        GameRun run;
        run.setFrameSeconds(1.0 / framesPerSecond);
        const int frames = static_cast<int>(3 * framesPerSecond);
        float tower = 0;
        float mist = 0;
        float seconds = 0;
        CubeVertex drawn[MIST_VERTICES] = {};
        run.run([&](Frame& frame) {
            if (frame.number == frames) {
                tower = menuScreen().towerAngle;
                mist = menuScreen().mistAngle;
                seconds = frameTime().frameFactor * static_cast<float>(frames);
                void* data = nullptr;
                ASSERT_TRUE(platform::lockVertexBuffer(graphics().backgroundMystVB, 0, 0, &data));
                std::memcpy(drawn, data, sizeof drawn);
                platform::unlockVertexBuffer(graphics().backgroundMystVB);
                frame.closeWindow();
            }
        });
        ASSERT_NEAR(seconds, 3.0f, 0.01f);
        EXPECT_NEAR(tower, 0.1f * seconds, 1e-4f);
        EXPECT_NEAR(mist, 0.01f * seconds, 1e-5f);
        // What the next frame draws: every layer's first strip moved at the layer's speed.
        for (int layer = 0; layer < MIST_LAYERS; ++layer) {
            EXPECT_NEAR(drawn[layer * MIST_LAYER_VERTICES].z,
                        -75.0f - mistLayerSpeeds[layer] * seconds, 5e-3f)
                << "layer " << layer;
        }
    }
}

TEST(Menu, AGameThatEndsComesBackToAFreshMenu) {
    GameRun run;
    run.storeSettings(0, 2, 0);
    int phase = 0; // 0 menu, 1 playing, 2 back in the menu
    int backAt = 0;
    struct {
        bool ready;
        int32_t alpha;
        float cursorX, cursorY;
        int32_t choice;
        int32_t inGame;
        int32_t menuStarts;
    } first{}, later{};
    const int menuStartsBefore = audioState().musicStartCount[MUSIC_MENU];
    run.run([&](Frame& frame) {
        if (frame.number == 60) {
            pressAt(frame, NEW_GAME_AT);
        }
        if (frame.number == 61) {
            frame.buttonUp(SDL_BUTTON_LEFT);
        }
        if (phase == 0 && currentRun().GameState == STATE_PLAYING) {
            // The player holds the button down on the tower as the game ends.
            phase = 1;
            pressAt(frame, {330, 235});
            return;
        }
        if (phase == 1) {
            phase = 2;
            // The gameplay's scene as the game leaves it.
            setupTowerScene(currentRun().displayProfile, currentRun().settings.filtering);
            setScreenState(STATE_MENU);
            backAt = frame.number + 1;
            return;
        }
        if (phase == 2 && (frame.number == backAt || frame.number == backAt + 1)) {
            auto& seen = frame.number == backAt ? first : later;
            seen = {menuScreen().menuReady,
                    menuScreen().fadeAlpha,
                    currentRun().inputState.cursorX,
                    currentRun().inputState.cursorY,
                    menuScreen().menuChoice,
                    currentRun().game.progress.inGame,
                    audioState().musicStartCount[MUSIC_MENU] - menuStartsBefore};
            if (frame.number == backAt + 1) {
                frame.closeWindow();
            }
        }
    });
    ASSERT_EQ(phase, 2);
    EXPECT_TRUE(first.ready);
    EXPECT_EQ(first.inGame, 0);
    EXPECT_EQ(first.menuStarts, 2); // the menu music starts again, once
    EXPECT_EQ(later.menuStarts, 2);
    EXPECT_LT(first.alpha, 255); // fading in from black again
    EXPECT_LT(later.alpha, first.alpha);
    // The cursor is back in the corner, and the held button chose nothing where it had been.
    EXPECT_EQ(first.cursorX, 0.0f);
    EXPECT_EQ(first.cursorY, 0.0f);
    EXPECT_EQ(first.choice, CHOICE_NONE);
    EXPECT_EQ(later.choice, CHOICE_NONE);
}

// The ESC that leaves a paused game may still be held when the title screen comes: it chooses
// nothing there, and only a new press of it chooses EXIT.
TEST(Menu, AnEscapeStillHeldFromThePauseScreenChoosesNothing) {
    GameRun run;
    run.storeSettings(0, 2, 0);
    int phase = 0; // 0 menu, 1 playing, 2 paused, 3 back in the menu with ESC held
    int backAt = 0;
    int32_t choiceWhileHeld = -1;
    int32_t choiceAfterRelease = -1;
    int32_t leftTo = STATE_MENU;
    run.run(
        [&](Frame& frame) {
            if (frame.number == 60) {
                frame.keyDown(SDL_SCANCODE_RETURN);
            }
            if (frame.number == 61) {
                frame.keyUp(SDL_SCANCODE_RETURN);
            }
            if (phase == 0 && currentRun().GameState == STATE_PLAYING && frame.number > 200) {
                phase = 1;
                frame.keyDown(SDL_SCANCODE_P);
            } else if (phase == 1 && gameplayScreen().paused) {
                phase = 2;
                frame.keyUp(SDL_SCANCODE_P);
                frame.keyDown(SDL_SCANCODE_ESCAPE);
            } else if (phase == 2 && currentRun().GameState == STATE_MENU) {
                phase = 3;
                backAt = frame.number;
            } else if (phase == 3) {
                if (frame.number == backAt + 30) {
                    choiceWhileHeld = menuScreen().menuChoice;
                    frame.keyUp(SDL_SCANCODE_ESCAPE);
                }
                if (frame.number == backAt + 40) {
                    choiceAfterRelease = menuScreen().menuChoice;
                    frame.keyDown(SDL_SCANCODE_ESCAPE);
                }
                if (currentRun().GameState != STATE_MENU) {
                    leftTo = currentRun().GameState;
                }
            }
        },
        1500);
    ASSERT_EQ(phase, 3);
    EXPECT_EQ(choiceWhileHeld, CHOICE_NONE);
    EXPECT_EQ(choiceAfterRelease, CHOICE_NONE);
    EXPECT_EQ(leftTo, STATE_QUIT);
}

TEST(MenuCore, APressOfEnterOrEscapeChoosesAndNoPressKeepsTheChoice) {
    const struct {
        bool enter, escape;
        int32_t before, after;
    } cases[] = {
        {false, false, CHOICE_NONE, CHOICE_NONE},    {false, false, CHOICE_EXIT, CHOICE_EXIT},
        {true, false, CHOICE_NONE, CHOICE_NEW_GAME}, {true, false, CHOICE_EXIT, CHOICE_NEW_GAME},
        {false, true, CHOICE_NEW_GAME, CHOICE_EXIT}, {true, true, CHOICE_NONE, CHOICE_EXIT},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(menuChoiceOfKeys(c.enter, c.escape, c.before), c.after)
            << c.enter << c.escape << " from " << c.before;
    }
}

// The line of the runs below the three words: two boxes side by side, open intervals like the
// words' boxes, clear of them and on the screen, each chosen by a press in it or by its key.
TEST(MenuCore, TheLineOfTheRunsChoosesByItsBoxesAndItsKeys) {
    const MenuBox& endless = runEntryBoxes[RUN_ENTRY_ENDLESS];
    const MenuBox& daily = runEntryBoxes[RUN_ENTRY_DAILY];
    const float y = endless.top + endless.height / 2.0f;
    const struct {
        float x, y;
        int32_t before, after;
    } cases[] = {
        {endless.left + 0.001f, y, CHOICE_NONE, CHOICE_ENDLESS},
        {endless.left + endless.width - 0.001f, y, CHOICE_DAILY, CHOICE_ENDLESS},
        {endless.left, y, CHOICE_NONE, CHOICE_NONE},
        {endless.left + 0.1f, endless.top, CHOICE_NONE, CHOICE_NONE},
        {endless.left + 0.1f, endless.top + endless.height, CHOICE_NONE, CHOICE_NONE},
        {daily.left + 0.001f, y, CHOICE_ENDLESS, CHOICE_DAILY},
        {daily.left + daily.width - 0.001f, y, CHOICE_NONE, CHOICE_DAILY},
        {daily.left + daily.width, y, CHOICE_NONE, CHOICE_NONE},
        {(endless.left + endless.width + daily.left) / 2.0f, y, CHOICE_EXIT, CHOICE_EXIT},
        // The words' boxes are not the line's.
        {0.5f, 0.475f, CHOICE_NONE, CHOICE_NONE},
        {0.5f, 0.635f, CHOICE_NEW_GAME, CHOICE_NEW_GAME},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runChoiceAt(c.x, c.y, c.before), c.after) << c.x << ", " << c.y;
    }
    // Below EXIT, above the best score in the corner, inside the screen's width.
    EXPECT_GT(endless.top, 0.65f);
    EXPECT_LT(endless.top + endless.height, 0.93f);
    EXPECT_EQ(daily.top, endless.top);
    EXPECT_GT(endless.left, 0.0f);
    EXPECT_LT(endless.left + endless.width, daily.left);
    EXPECT_LT(daily.left + daily.width, 1.0f);

    const struct {
        bool endlessKey, dailyKey;
        int32_t before, after;
    } keys[] = {
        {false, false, CHOICE_NEW_GAME, CHOICE_NEW_GAME},
        {true, false, CHOICE_NONE, CHOICE_ENDLESS},
        {false, true, CHOICE_EXIT, CHOICE_DAILY},
        {true, true, CHOICE_NONE, CHOICE_DAILY},
    };
    for (const auto& k : keys) {
        EXPECT_EQ(runChoiceOfKeys(k.endlessKey, k.dailyKey, k.before), k.after)
            << k.endlessKey << k.dailyKey << " from " << k.before;
    }
}

// A click on the line of the runs leads to the run, the way a click on NEW GAME leads to a game.
TEST(Menu, AClickOnTheLineOfTheRunsStartsThatRun) {
    for (const int32_t choice : {CHOICE_ENDLESS, CHOICE_DAILY}) {
        SCOPED_TRACE(choice);
        GameRun run;
        Play play;
        play.fromTheMenu().then(untilTrue(
            [] { return currentRun().GameState == STATE_MENU && menuScreen().menuWordsShown; }));
        chooseInMenu(play, choice);
        play.then(untilInPlay()).then(act([choice] {
            EXPECT_EQ(currentRun().game.run.kind,
                      choice == CHOICE_ENDLESS ? RUN_ENDLESS : RUN_DAILY);
        }));
        play.run(run, 2000);
        EXPECT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    }
}
