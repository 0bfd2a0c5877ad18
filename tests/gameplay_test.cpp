/*
 * Plays the game frame by frame from scripts and checks counters, towers, overlays, turns, sound
 * and pixels on the way. Each test makes a GameRun and a Play and queues steps with then() and
 * helpers such as press and clickCube; the queued steps do nothing until play.run works through
 * them. A step gets the Frame and returns true when it is done, so a wait returns false until its
 * condition holds. Checks inside steps read the live state through gameplayScreen(),
 * gameCounters() and currentRun(), while values saved in locals are judged after the run, once
 * finished() shows that the script reached its end.
 */
#include <gtest/gtest.h>

#include <SDL_mixer.h>

#include <cstring>
#include <string>

#include "audio/audio.h"
#include "fx/particle_effects.h"
#include "fx/particle_system.h"
#include "graphics/graphics_resources.h"
#include "platform/gl/vertex_buffer.h"
#include "puzzle/drop_slots.h"
#include "tests/gameplay_script.h"
#include "tests/test_kind.h"
#include "tools/levels/level_file.h"

TEST_KIND("GameplayPlay", TEST_PROGRAM);

namespace {

// Twelve proof clicks against twelve spirit make the winning click also the one that spends the
// last spirit. The test then follows the payout into the next tower: what was left over at the win
// must turn up in the score there, and nothing else.
TEST(GameplayPlay, LevelOneByItsProofEndsInTowerReadyAndTheNextTowerIsDrawn) {
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelFile(std::string(LUMENSPIRE_SOURCE_DIR) + "/data/levels/level01.txt",
                              level, error))
        << error;
    ASSERT_EQ(level.solution.size(), 12u);

    GameRun game;
    Play play;
    int32_t scoreAtReady = -1, bonus = -1;
    int bonusSoundsBefore = 0;
    bool bonusesShown = false;
    play.then(untilInPlay()).then(act([&] {
        EXPECT_EQ(gameCounters().levelNumber, 1);
        EXPECT_EQ(gameCounters().spirit, 12);
        // Only the rise from here on counts, so bonus sounds asked for earlier do not upset the
        // check.
        bonusSoundsBefore = audioState().soundRequestCount[SOUND_BONUS];
    }));
    clickProof(play, level.solution);
    play.then(untilTrue([&] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }))
        .then(act([&] {
            // The last click spent the last spirit: the win check came first.
            EXPECT_EQ(gameCounters().lives, 3);
            EXPECT_EQ(gameCounters().spirit, 0);
            EXPECT_EQ(gameCounters().towersLeft, 19);
            scoreAtReady = gameCounters().score;
        }));
    play.then(untilTrue([] {
            return gameplayScreen().overlays.flowHold > 0 &&
                   gameplayScreen().overlays.flowHold < 430;
        }))
        .then(act([&] {
            // Both pending flags are down and exactly two more requests were made: one sound for
            // each bonus, neither missing nor repeated.
            bonusesShown = !gameplayScreen().overlays.timeBonusSoundPending &&
                           !gameplayScreen().overlays.spiritBonusSoundPending &&
                           audioState().soundRequestCount[SOUND_BONUS] == bonusSoundsBefore + 2;
            // timeLeft and spirit have to be read before the next tower puts its own values over
            // them. With spirit at 0 the sum is timeLeft alone, for example 40 + 10 * 0 = 40.
            bonus = gameCounters().timeLeft + 10 * gameCounters().spirit;
        }));
    // First wait for the old tower to go. It was ready too, so the wait for a ready tower in play
    // could otherwise be met before the change.
    play.then(untilTrue([] {
            return !gameplayScreen().towerReady ||
                   gameplayScreen().overlays.towerFlow == FLOW_FADE_IN;
        }))
        .then(untilTrue(
            [] { return gameplayScreen().towerReady && currentRun().GameState == STATE_PLAYING; }))
        .then(act([&] {
            EXPECT_EQ(gameCounters().score, scoreAtReady + bonus);
            EXPECT_NE(gameCounters().levelNumber, 1);
            // levelNumber counts from 1 and both arrays from 0, so level 7 is entry 6.
            EXPECT_TRUE(currentRun().game.progress.levelPlayed[gameCounters().levelNumber - 1]);
            EXPECT_EQ(gameCounters().spirit, LevelTable[gameCounters().levelNumber - 1].spirit);
            EXPECT_FALSE(currentRun().game.progress.helpHintActive);
        }));
    play.run(game, 12000);
    // A script cut short can leave bonus at -1 and bonusesShown false, so the test ends here
    // before those values are judged.
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    EXPECT_TRUE(bonusesShown);
    EXPECT_GT(bonus, 0);
}

// The tower buffer is written only where cells were marked changed; after every frame of clicks,
// drops, turns and an undo it must hold for every cube what a full build would write, and the
// draw the runs of a full build.
TEST(GameplayPlay, TheTowerBufferAlwaysHoldsWhatAFullBuildWrites) {
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelFile(std::string(LUMENSPIRE_SOURCE_DIR) + "/data/levels/level01.txt",
                              level, error))
        << error;
    GameRun game;
    Play play;
    // Static, to keep a whole tower of vertices off the stack.
    static CubeVertex expected[TOWER_VB_VERTICES];
    int framesChecked = 0, mismatches = 0, dropFrames = 0;
    // The check runs beside the script's steps, so it also sees the frames in the middle of a turn
    // or a fall. Frames outside play or before the tower is ready are passed over.
    play.everyFrame([&](Frame&) {
        if (currentRun().GameState != STATE_PLAYING || !gameplayScreen().towerReady) {
            return;
        }
        dropFrames += anyDropActive(currentRun().game.drops);
        writeTowerVertices(currentRun().game.tower.grid, expected);
        static TowerDrawRuns runs;
        const int triangles =
            writeTowerDrawRuns(currentRun().game.tower.grid, currentRun().game.towerAngle, runs);
        // The counts are compared first: && stops there when they differ, so memcmp looks only at
        // runs that both sides filled in.
        bool same =
            triangles == towerBuild().triangleCount && runs.count == towerDrawRuns().count &&
            std::memcmp(runs.runs, towerDrawRuns().runs, runs.count * sizeof(platform::IndexRun)) ==
                0;
        void* data = nullptr;
        // A failed ASSERT leaves this callback, not the test: the script goes on and the frame is
        // not counted as checked.
        ASSERT_TRUE(platform::lockVertexBuffer(graphics().towerVB, 0, sizeof expected, &data));
        // What an empty cell holds is never drawn.
        const CubeVertex* held = static_cast<const CubeVertex*>(data);
        for (int slot = 0; slot < TOWER_CELLS; ++slot) {
            // Each cell owns an equal share of the buffer and its cube starts one vertex into that
            // share. With a share of S vertices, slot 2 is compared from vertex 2 * S + 1 on.
            const int at = slot * (TOWER_VB_VERTICES / TOWER_CELLS) + 1;
            // The grid is walked as one flat array, so the nth cell in memory must own the nth
            // share of the buffer. An empty cell passes before memcmp is reached.
            same = same &&
                   ((&currentRun().game.tower.grid[0][0])[slot].colour == 0 ||
                    std::memcmp(held + at, expected + at, CUBE_VERTICES * sizeof(CubeVertex)) == 0);
        }
        platform::unlockVertexBuffer(graphics().towerVB);
        // Counted rather than asserted here, so a difference that lasts gives one failure with its
        // extent instead of one per frame.
        mismatches += !same;
        ++framesChecked;
    });
    play.then(untilInPlay());
    // Five of the twelve clicks leave the tower unfinished, so play goes on for the stack below.
    for (size_t i = 0; i < 5; ++i) {
        const LevelClick& click = level.solution[i];
        // Seven columns make a side, and a corner column is taken from the side before it. Column
        // 10 gives side 1; column 7 gives 7 / 7 = 1 and is then moved to side 0; column 0 stays on
        // side 0.
        const int side = click.column / 7 % 4;
        play.then(turnTo(click.column % 7 == 0 && click.column > 0 ? side - 1 : side));
        clickCube(play, click.column, click.row);
    }
    // A black cube under a stack: the click destroys it and the stack falls.
    static const char* const stackStart[TOWER_ROWS] = {"",     "",     "",     "",     "",
                                                       "0002", "0002", "0002", "0002", "0001"};
    // Column 3 holds four cubes in rows 5 to 8 on the black one in row 9, so a single click sets
    // four cubes falling.
    play.then(turnTo(0)).then(act([] { loadTowerRows(stackStart, stackStart); }));
    clickCube(play, 3, 9);
    play.then(untilTrue([] { return !anyDropActive(currentRun().game.drops); }))
        .then([](Frame& frame) {
            frame.buttonDown(SDL_BUTTON_RIGHT);
            return true;
        })
        .then(frames(2))
        .then([](Frame& frame) {
            frame.buttonUp(SDL_BUTTON_RIGHT);
            return true;
        })
        .then(untilTrue([] { return gameplayScreen().overlays.undoFlashAlpha == 0; }));
    play.run(game, 12000);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    // Zero mismatches would mean nothing if no frames had been compared or no cubes had fallen.
    EXPECT_GT(framesChecked, 100);
    EXPECT_GT(dropFrames, 5);
    EXPECT_EQ(mismatches, 0) << "of " << framesChecked << " frames";
}

// Both pictures are made inside one step, so no frame of the game comes between them: one is drawn
// straight after startTower, the other after the tower and particles have been built. The scene
// set in between is the same for both, so what differs comes from the build.
TEST(GameplayPlay, FirstFrameOfATowerDrawsNoCubesAndNoParticles) {
    GameRun game;
    Play play;
    std::vector<uint32_t> started, built;
    int width = 0, height = 0;
    play.then(untilInPlay()).then(frames(5)).then([&](Frame& frame) {
        // A tower start, then its frame shown without the opening fade over it.
        changeGame([](Game& playing) { startTower(frameView(), playing); });
        EXPECT_EQ(towerBuild().triangleCount, 0);
        EXPECT_EQ(particleFrame().particleTriangleCount, 0);
        // The scene is copied, changed and put back whole. With the fade left in, both pictures
        // could come out dark and alike.
        GameplayScreen scene = gameplayScreen();
        scene.overlays.fadeAlpha = 0;
        scene.overlays.towerFlow = FLOW_NONE;
        setGameplayScene(scene);
        frame.drawNext();
        drawPlayFrame(frameView());
        started = frame.pixels(width, height);
        // The next frame draws what this one built.
        fillGameplayParticles(frameTime().frameFactor);
        buildTowerVertices(currentRun().game.tower.grid, currentRun().game.towerAngle);
        EXPECT_GT(towerBuild().triangleCount, 0);
        drawPlayFrame(frameView());
        built = frame.pixels(width, height);
        return true;
    });
    play.run(game);
    ASSERT_TRUE(play.finished());
    // The loops below index both pictures with one width and height, so their sizes must agree
    // first.
    ASSERT_EQ(started.size(), built.size());
    // Any level has cubes in the tower's bands; without them the frame there is all backdrop.
    int differing = 0;
    // Only the part where the tower stands is compared: at 800 by 600, rows 216 to 599 and columns
    // 224 to 575.
    for (int y = height * 36 / 100; y < height; ++y) {
        for (int x = width * 28 / 100; x < width * 72 / 100; ++x) {
            differing += started[y * width + x] != built[y * width + x];
        }
    }
    // More than one pixel in 200 of the whole picture must differ, at 800 by 600 more than 2400,
    // so a few stray pixels are not enough.
    EXPECT_GT(differing, width * height / 200);
}

// The angle grows by one radian a second, so a quarter lasts 1.571 s whatever the frame rate. Each
// rate gets a new game, so each turn starts from angle 0.
TEST(GameplayPlay, QuarterTurnTakesItsTimeAtAnyFrameRateAndSnapsToTheQuarter) {
    for (const double fps : {30.0, 60.0, 144.0}) {
        SCOPED_TRACE(fps);
        GameRun game;
        game.setFrameSeconds(1.0 / fps);
        Play play;
        double seconds = 0.0;
        int turnFrames = 0;
        play.then(untilInPlay()).then(keyDown(SDL_SCANCODE_LEFT));
        play.then(untilTrue([] { return gameplayScreen().turnState == TURN_LEFT; }))
            .then(keyUp(SDL_SCANCODE_LEFT))
            .then([&](Frame&) {
                seconds += frameTime().frameFactor;
                ++turnFrames;
                return gameplayScreen().turnState == TURN_NONE;
            })
            .then(act([&] {
                // Exact equality works because a finished turn takes a fixed angle; a plain sum of
                // frame steps would land a little past it.
                EXPECT_EQ(currentRun().game.towerAngle, 1.571f);
                // targetSide counts from 1 and frontSide from 0, so 2 and 1 are the same side.
                EXPECT_EQ(gameplayScreen().targetSide, 2);
                EXPECT_EQ(frontSide(), 1);
                EXPECT_EQ(gameplayScreen().incomingPanel.x, 0.0f);
                EXPECT_EQ(gameplayScreen().incomingPanel.y, 0.0f);
                // The old picture slid out to the left at 270 pixels a second.
                EXPECT_NEAR(gameplayScreen().outgoingPanel.x, -270.0 * 1.571, 270.0 / fps + 1.0);
            }));
        play.run(game);
        ASSERT_TRUE(play.finished());
        // Counted from the frame after the start: the frame that ends it is the first past 1.571.
        EXPECT_NEAR(seconds + 1.0 / fps, 1.571, 1.5 / fps);
        // About 47 frames at 30 a second, 94 at 60 and 226 at 144.
        EXPECT_NEAR(turnFrames, 1.571 * fps, 2.0);
    }
}

// The turns run on from each other, so each row of the table depends on the one before: side 1 to
// 2, back to 1, on to 4 and round to 1. A new row must start from where the last one ends.
TEST(GameplayPlay, TurnsSnapByTheTableWrapAndHeldKeysKeepTurning) {
    struct Turn {
        int scancode;
        float angle;
        int32_t side;
    };
    // Right from 0 passes below 0 and wraps; left from 4.713 ends at 0, not 6.284.
    const Turn turns[] = {{SDL_SCANCODE_LEFT, 1.571f, 2},
                          {SDL_SCANCODE_RIGHT, 0.0f, 1},
                          {SDL_SCANCODE_RIGHT, 4.713f, 4},
                          {SDL_SCANCODE_LEFT, 0.0f, 1}};
    GameRun game;
    Play play;
    play.then(untilInPlay());
    for (const Turn& turn : turns) {
        // The key is let go as soon as the turn starts. Held on, it would begin another quarter
        // and the tower would not come to rest at this row's angle.
        play.then(keyDown(turn.scancode))
            .then(untilTrue([] { return gameplayScreen().turnState != TURN_NONE; }))
            .then(keyUp(turn.scancode))
            .then(frames(5))
            .then(act([] { EXPECT_EQ(soundsPlaying(SOUND_TOWER_TURN), 1); }))
            .then(untilTrue([] { return gameplayScreen().turnState == TURN_NONE; }))
            .then(act([turn] {
                // This runs inside play.run, after the loop that queued it is over, so the row was
                // captured by value.
                EXPECT_EQ(soundsPlaying(SOUND_TOWER_TURN), 0);
                EXPECT_EQ(currentRun().game.towerAngle, turn.angle);
                EXPECT_EQ(gameplayScreen().targetSide, turn.side);
                EXPECT_EQ(gameplayScreen().incomingSide, turn.side);
            }));
    }
    // Both arrows: a RIGHT turn. Held on: quarter after quarter with no frame at rest.
    bool restedWhileHeld = false;
    int quarters = 0;
    play.then([](Frame& frame) {
            frame.keyDown(SDL_SCANCODE_LEFT);
            frame.keyDown(SDL_SCANCODE_RIGHT);
            return true;
        })
        .then(untilTrue([] { return gameplayScreen().turnState != TURN_NONE; }))
        .then(act([] {
            EXPECT_EQ(gameplayScreen().turnState, TURN_RIGHT);
            // The last turn in the table ended on side 1, so a turn to the right brings in side 4.
            EXPECT_EQ(gameplayScreen().incomingSide, 4);
        }))
        .then(keyUp(SDL_SCANCODE_RIGHT))
        .then(untilTrue([] { return gameplayScreen().turnState == TURN_LEFT; }))
        .then([&, side = gameplayScreen().targetSide](Frame&) mutable {
            // One frame at TURN_NONE sets this for good, so even a single frame of rest between
            // quarters is caught. The captured side lives on between calls, which is how a change
            // of targetSide is noticed.
            restedWhileHeld = restedWhileHeld || gameplayScreen().turnState == TURN_NONE;
            if (gameplayScreen().targetSide != side) {
                side = gameplayScreen().targetSide;
                ++quarters;
            }
            return quarters == 3;
        })
        .then(keyUp(SDL_SCANCODE_LEFT));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    EXPECT_FALSE(restedWhileHeld);
}

// A zoom step is about 0.015, so the way from 0.4 to 1.0 takes (1.0 - 0.4) / 0.015 = 40 steps. The
// last step may carry the value past a bound by less than one step, so the checks take a narrow
// range and not exactly 1.0 or 0.0.
TEST(GameplayPlay, ZoomStopsAtItsBoundsAndLastsIntoLaterTowers) {
    GameRun game;
    Play play;
    float kept = 0.0f;
    int growSteps = 0;
    play.then(untilInPlay()).then(act([] { EXPECT_FLOAT_EQ(gameplayScreen().targetZoomX, 0.4f); }));
    play.then(keyDown(SDL_SCANCODE_EQUALS))
        .then([&, last = gameplayScreen().targetZoomX](Frame&) mutable {
            growSteps += gameplayScreen().targetZoomX != last;
            last = gameplayScreen().targetZoomX;
            // The limit of 45 is a way out: if the zoom creeps up in smaller steps than expected,
            // the wait still ends and the count check reports it.
            return growSteps > 45 || (growSteps > 0 && frameTime().frameFactor > 0 &&
                                      gameplayScreen().targetZoomX >= 1.0f);
        })
        .then(frames(30))
        .then(keyUp(SDL_SCANCODE_EQUALS))
        .then(act([&] {
            // The key was held for thirty more frames after the bound was reached, so these values
            // show that the zoom stopped there and did not just pass through.
            EXPECT_GE(gameplayScreen().targetZoomX, 1.0f);
            EXPECT_LT(gameplayScreen().targetZoomX, 1.0f + 0.015f);
            EXPECT_EQ(gameplayScreen().targetZoomY, gameplayScreen().targetZoomX);
            EXPECT_NEAR(growSteps, 40, 1);
        }));
    play.then(keyDown(SDL_SCANCODE_MINUS))
        .then(untilTrue([] { return gameplayScreen().targetZoomX <= 0.0f; }))
        .then(frames(30))
        .then(keyUp(SDL_SCANCODE_MINUS))
        .then(act([] {
            // The same at the lower end: the zoom may rest less than one step below 0.
            EXPECT_LE(gameplayScreen().targetZoomX, 0.0f);
            EXPECT_GT(gameplayScreen().targetZoomX, -0.015f);
        }));
    play.then(keyDown(SDL_SCANCODE_EQUALS))
        .then(frames(40))
        .then(keyUp(SDL_SCANCODE_EQUALS))
        .then(frames(5))
        .then(act([&] {
            kept = gameplayScreen().targetZoomX;
            // Moves on to the next tower without winning or losing this one.
            setScreenState(STATE_NEXT_TOWER);
        }))
        .then(untilInPlay())
        .then(act([&] {
            // Shows that the zoom had left the lower bound it was driven to before, so the
            // comparison that follows is made with a value the keys set.
            EXPECT_GT(kept, 0.1f);
            EXPECT_EQ(gameplayScreen().targetZoomX, kept);
        }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

// Help and pause each block the other's key. A key that goes down during a block is spent and does
// nothing when the block ends. The test holds P through the end of help, then H through the end of
// a pause.
TEST(GameplayPlay, PauseAndHelpBlockEachOtherAndAKeyHeldThroughABlockStaysSpent) {
    GameRun game;
    Play play;
    play.then(untilInPlay());
    press(play, SDL_SCANCODE_H);
    play.then(act([] { EXPECT_TRUE(gameplayScreen().helpShown); }));
    press(play, SDL_SCANCODE_P);
    play.then(act([] { EXPECT_FALSE(gameplayScreen().paused); }));
    // Help blocks clicks (the wand never charges) but not turning.
    play.then(aimAt(3, 8)).then(frames(40)).then(act([] {
        EXPECT_EQ(currentRun().game.aim.frame, 0);
    }));
    play.then(keyDown(SDL_SCANCODE_LEFT))
        .then(untilTrue([] { return gameplayScreen().turnState == TURN_LEFT; }))
        .then(keyUp(SDL_SCANCODE_LEFT))
        .then(untilTrue([] { return gameplayScreen().turnState == TURN_NONE; }));
    // P held down while help closes: it does not pause when the block ends.
    play.then(keyDown(SDL_SCANCODE_P)).then(frames(3));
    press(play, SDL_SCANCODE_H);
    play.then(act([] {
        EXPECT_FALSE(gameplayScreen().helpShown);
        EXPECT_FALSE(gameplayScreen().paused);
    }));
    // Letting P go ends its spent state, so the next press pauses as usual.
    play.then(keyUp(SDL_SCANCODE_P)).then(frames(3));
    press(play, SDL_SCANCODE_P);
    play.then(act([] { EXPECT_TRUE(gameplayScreen().paused); }));
    // Paused: H does nothing, no turn starts, and H held through the unpause stays spent.
    play.then(keyDown(SDL_SCANCODE_H)).then(frames(3));
    // Turning is tried here as well because it works under help but not under pause.
    play.then(keyDown(SDL_SCANCODE_RIGHT)).then(frames(5)).then(act([] {
        EXPECT_FALSE(gameplayScreen().helpShown);
        EXPECT_EQ(gameplayScreen().turnState, TURN_NONE);
    }));
    play.then(keyUp(SDL_SCANCODE_RIGHT));
    press(play, SDL_SCANCODE_P);
    play.then(act([] {
        EXPECT_FALSE(gameplayScreen().paused);
        EXPECT_FALSE(gameplayScreen().helpShown);
    }));
    play.then(keyUp(SDL_SCANCODE_H)).then(frames(3));
    // ESC in the pause screen leaves for the menu: no life lost, no overlay.
    press(play, SDL_SCANCODE_P);
    play.then(act([] {
        // Started once and still playing: neither help nor pause stopped the music or began it
        // anew.
        EXPECT_EQ(audioState().musicStartCount[MUSIC_GAME], 1);
        EXPECT_EQ(Mix_PlayingMusic(), 1);
    }));
    play.then(keyDown(SDL_SCANCODE_ESCAPE)).then(whenLeavingPlay([] {
        // These checks run as play is left. Three lives tell this way out from ESC during play,
        // which gives the tower up and costs a life.
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        EXPECT_EQ(currentRun().GameState, STATE_MENU);
        EXPECT_EQ(gameCounters().lives, 3);
        EXPECT_EQ(gameplayScreen().overlays.towerFlow, FLOW_NONE);
        EXPECT_GT(gameCounters().spirit, 0);
    }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

TEST(GameplayPlay, TheLastTowerOfAGameLeadsToTheResultsAtOnceWithNoBonus) {
    GameRun game;
    Play play;
    int32_t scoreBefore = 0;
    play.then(untilInPlay()).then(loadOneClickTower()).then(act([&] {
        // With one tower left, the coming click finishes the whole game and there is no next tower
        // to draw.
        changeGame([](Game& g) { g.progress.counters.towersLeft = 1; });
        scoreBefore = gameCounters().score;
    }));
    play.then(aimAt(3, 4)).then([](Frame& frame) {
        frame.buttonDown(SDL_BUTTON_LEFT);
        return true;
    });
    play.then(whenLeavingPlay([&] {
        EXPECT_EQ(currentRun().GameState, STATE_RESULTS);
        // No overlay and no fade: play ends without the wait that follows other towers. Had time
        // or spirit been paid out, the score below would have risen by more than 2.
        EXPECT_EQ(gameplayScreen().overlays.towerFlow, FLOW_NONE);
        EXPECT_EQ(gameplayScreen().overlays.fadeAlpha, 0);
        EXPECT_EQ(gameCounters().towersLeft, 0);
        EXPECT_EQ(gameCounters().score, scoreBefore + 2); // the click's points only
        EXPECT_EQ(Mix_PlayingMusic(), 0);
    }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

TEST(GameplayPlay, EscapeDuringTowerReadyTakesBothBonusesAndNoLife) {
    GameRun game;
    Play play;
    int32_t scoreAtReady = 0;
    play.then(untilInPlay()).then(loadOneClickTower());
    clickCube(play, 3, 4);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }))
        .then(act([&] {
            scoreAtReady = gameCounters().score;
            // There must be something to lose, or the unchanged score at the end would prove
            // nothing.
            EXPECT_GT(gameCounters().timeLeft + gameCounters().spirit, 0);
        }));
    // ESC is pressed only when the fade has reached 255, so the tower is already won and the
    // bonuses are still unpaid.
    play.then(untilTrue([] { return gameplayScreen().overlays.fadeAlpha == 255; }));
    press(play, SDL_SCANCODE_ESCAPE);
    play.then(act([] {
        EXPECT_EQ(gameCounters().spirit, 0);
        EXPECT_EQ(gameCounters().timeLeft, 0);
    }));
    play.then(untilTrue([] {
            return !gameplayScreen().towerReady ||
                   gameplayScreen().overlays.towerFlow == FLOW_FADE_IN;
        }))
        .then(act([&] {
            // Time and spirit were set to 0 without being paid into the score. The tower still
            // counts as finished, with 19 left and no life gone.
            EXPECT_EQ(gameCounters().score, scoreAtReady);
            EXPECT_EQ(gameCounters().lives, 3);
            EXPECT_EQ(gameCounters().towersLeft, 19);
        }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

TEST(GameplayPlay, ClickSpendingTheLastSpiritLosesALifeWhileTheCubesStillFall) {
    // Column 3 from the top: two cubes in rows 2 and 3, the black one to be clicked in row 4, and
    // a cube in row 5 that catches the fall. The target is empty, so the cubes left over mean that
    // the tower is not won when the spirit runs out.
    const char* const start[TOWER_ROWS] = {"",
                                           "",
                                           "0005000000000000000000000000",
                                           "0005000000000000000000000000",
                                           "0001000000000000000000000000",
                                           "0005000000000000000000000000",
                                           "",
                                           "",
                                           "",
                                           ""};
    const char* const target[TOWER_ROWS] = {"", "", "", "", "", "", "", "", "", ""};
    GameRun game;
    Play play;
    bool checked = false;
    play.then(untilInPlay()).then(act([&] {
        loadTowerRows(start, target);
        changeGame([](Game& g) { g.progress.counters.spirit = 1; });
    }));
    play.then(aimAt(3, 4)).then(clickAimed()).then(act([&] {
        // The frame of the click: the spirit is gone, the cubes above are falling.
        EXPECT_EQ(gameCounters().spirit, 0);
        EXPECT_TRUE(currentRun().game.drops[DROP_CENTRE].active);
        // The life goes at once, 3 to 2, without waiting for the cubes to land.
        EXPECT_EQ(gameplayScreen().overlays.towerFlow, FLOW_LIFE_LOST);
        EXPECT_EQ(gameCounters().lives, 2);
        checked = true;
    }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    EXPECT_TRUE(checked);
}

TEST(GameplayPlay, ClockStandsStillInTheFadesThePauseAndTheHelpScreen) {
    // enter and leave only add steps to the script. The first brings the game to where the clock
    // must stand still, the second back into play; what names the case in a failure.
    struct Case {
        const char* what;
        std::function<void(Play&)> enter;
        std::function<void(Play&)> leave;
    };
    const Case cases[] = {
        {"opening fade",
         [](Play& play) { play.then(untilTrue([] { return gameplayScreen().towerReady; })); },
         [](Play& play) { play.then(untilInPlay()); }},
        {"pause",
         [](Play& play) {
             play.then(untilInPlay());
             press(play, SDL_SCANCODE_P);
         },
         [](Play& play) { press(play, SDL_SCANCODE_P); }},
        {"help",
         [](Play& play) {
             play.then(untilInPlay());
             press(play, SDL_SCANCODE_H);
         },
         [](Play& play) { press(play, SDL_SCANCODE_H); }},
        {"closing fade",
         [](Play& play) {
             play.then(untilInPlay()).then(loadOneClickTower());
             clickCube(play, 3, 4);
             play.then(
                 untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_TOWER_READY; }));
         },
         [](Play&) {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        GameRun game;
        Play play;
        int32_t timeBefore = 0;
        float accumBefore = 0.0f;
        test.enter(play);
        play.then(act([&] {
                timeBefore = gameCounters().timeLeft;
                // timeLeft moves in whole ticks and could look still over a short wait, so
                // clockAccum must not move either.
                accumBefore = gameplayScreen().overlays.clockAccum;
            }))
            .then(frames(40))
            .then(act([&] {
                EXPECT_GT(timeBefore, 0);
                EXPECT_EQ(gameCounters().timeLeft, timeBefore);
                EXPECT_EQ(gameplayScreen().overlays.clockAccum, accumBefore);
            }));
        test.leave(play);
        // The closing fade has no way back into play on the same tower, so its clock is not
        // followed further. The name is compared as a std::string because == on two char pointers
        // compares addresses.
        if (std::string(test.what) != "closing fade") {
            // Back in play the clock ticks every 0.3 s and a bit.
            play.then(frames(60)).then(act([&] {
                // Sixty frames hold about three ticks; one more or less depends on where in a tick
                // the clock stopped.
                EXPECT_NEAR(gameCounters().timeLeft, timeBefore - 3, 1);
            }));
        }
        play.run(game);
        ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
    }
}

TEST(GameplayPlay, OpeningHelpSwitchesTheHintOffForTheGame) {
    GameRun game;
    Play play;
    play.then(untilInPlay()).then(act([] {
        EXPECT_TRUE(currentRun().game.progress.helpHintActive);
    }));
    // Wait until the hint has really been on screen, so that opening help has something to switch
    // off.
    play.then(untilTrue([] { return gameplayScreen().overlays.helpHintVisible; }));
    press(play, SDL_SCANCODE_H);
    // The second press closes help again, so the waits that follow run in open play.
    press(play, SDL_SCANCODE_H);
    play.then(frames(200)).then(act([] {
        EXPECT_FALSE(currentRun().game.progress.helpHintActive);
        // The switch belongs to the game and not to the tower, so it has to outlast the change to
        // the next one.
        setScreenState(STATE_NEXT_TOWER);
    }));
    play.then(untilInPlay()).then(frames(200)).then(act([] {
        EXPECT_FALSE(currentRun().game.progress.helpHintActive);
    }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

TEST(GameplayPlay, TowerGivenUpUnderTheHelpScreenStartsTheNextWithHelpStillShown) {
    GameRun game;
    Play play;
    play.then(untilInPlay());
    press(play, SDL_SCANCODE_H);
    // ESC gives the tower up even with help open, unlike P, which help blocks.
    press(play, SDL_SCANCODE_ESCAPE);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_LIFE_LOST; }))
        .then(untilTrue([] {
            // The first wait sees the old tower go and the next one sees the new tower come;
            // towerReady alone could still be that of the old one.
            return !gameplayScreen().towerReady ||
                   gameplayScreen().overlays.towerFlow == FLOW_FADE_IN;
        }))
        .then(untilTrue([] { return gameplayScreen().towerReady; }))
        .then(act([] {
            EXPECT_TRUE(gameplayScreen().helpShown);
            EXPECT_EQ(gameCounters().lives, 2);
            EXPECT_GT(gameCounters().spirit, 0);
        }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

TEST(GameplayPlay, RightButtonTakesTheClickBackWithASoundAndAFlashFadingTwoStepsAFrame) {
    GameRun game;
    Play play;
    int undoSounds = 0;
    int32_t flash = 0;
    play.then(untilInPlay()).then(act([&] {
        undoSounds = audioState().soundRequestCount[SOUND_UNDO];
    }));
    clickCube(play, 0, 0);
    play.then(act([] {
        // The click turned the cube from colour 3 to black, colour 1, and took the spirit from 12
        // to 11. The undo has to give back both.
        EXPECT_EQ(currentRun().game.tower.grid[0][0].colour, 1);
        EXPECT_EQ(gameCounters().spirit, 11);
    }));
    play.then([](Frame& frame) {
            frame.buttonDown(SDL_BUTTON_RIGHT);
            return true;
        })
        .then(frames(3))
        .then([](Frame& frame) {
            frame.buttonUp(SDL_BUTTON_RIGHT);
            return true;
        })
        .then(untilTrue([] { return gameplayScreen().overlays.undoFlashAlpha > 0; }))
        .then(act([&] {
            flash = gameplayScreen().overlays.undoFlashAlpha;
            EXPECT_EQ(currentRun().game.tower.grid[0][0].colour, 3);
            EXPECT_EQ(gameCounters().spirit, 12);
            // The button was down for several frames, yet it may give only one sound.
            EXPECT_EQ(audioState().soundRequestCount[SOUND_UNDO], undoSounds + 1);
        }))
        .then(act([&] {
            // This step comes one frame after flash was read, so two fade steps must lie between
            // the values. The check after it rules out a fadeStep that returns what it was given.
            EXPECT_EQ(gameplayScreen().overlays.undoFlashAlpha,
                      fadeStep(fadeStep(flash, 0, false), 0, false));
            EXPECT_LT(gameplayScreen().overlays.undoFlashAlpha, flash);
        }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

TEST(GameplayPlay, LosingTheLastLifeFadesTheMusicUnderGameOverAndLeadsToTheResults) {
    GameRun game;
    Play play;
    int32_t volumeAtFall = 0;
    play.then(untilInPlay()).then(act([] {
        // With one life left, giving up this tower with ESC takes the last one: 1 - 1 = 0.
        changeGame([](Game& g) { g.progress.counters.lives = 1; });
    }));
    press(play, SDL_SCANCODE_ESCAPE);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_GAME_OVER; }))
        .then(act([&] {
            EXPECT_EQ(gameCounters().lives, 0);
            volumeAtFall = audioState().musicVolume;
        }));
    play.then(whenLeavingPlay([&] {
        EXPECT_EQ(currentRun().GameState, STATE_RESULTS);
        // The music must have faded on the way and not just stopped, so the volume itself has to
        // be lower than when the lives ran out.
        EXPECT_LT(audioState().musicVolume, volumeAtFall);
        EXPECT_EQ(Mix_PlayingMusic(), 0);
        EXPECT_GT(audioState().soundRequestCount[SOUND_GAME_OVER], 0);
        // The last life has its own sound, which is played in place of the usual one for a lost
        // life.
        EXPECT_EQ(audioState().soundRequestCount[SOUND_LIFE_LOST], 0);
    }));
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

} // namespace
