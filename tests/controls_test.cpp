// The controls added beside the described ones, through the real program: a whole game by the
// keyboard alone and its demo, the wheel's quarter turns, and the help screen's two pages.

#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "gameplay/overlays.h"
#include "platform/os/picture.h"
#include "scores/player_scores.h"
#include "tests/child_process.h"
#include "tests/demo_scripts.h"
#include "tests/gameplay_script.h"
#include "tests/recorded_ending.h"
#include "tests/snapshot_run.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("KeyboardPlay", TEST_PROGRAM);
TEST_KIND("WheelTurns", TEST_PROGRAM);
TEST_KIND("HelpPages", TEST_PROGRAM);

namespace {

const DemoScript* scriptNamed(const std::string& name) {
    for (int i = 0; i < demoScriptCount; ++i) {
        if (name == demoScripts[i].name) {
            return &demoScripts[i];
        }
    }
    return nullptr;
}

} // namespace

// The launcher answered with Enter, then the game of the "keyboard" demo: NEW GAME by Enter,
// level 1 by its proof stepping the aim with W, A, S and D and clicking with Space, a click on
// the next tower taken back by Backspace, three towers given up to GAME OVER, the results left by
// Enter and EXIT by Escape. Each step waits for what its keys must have done, so the game only
// finishes if every press did. The recording then replays to the same end.
TEST(KeyboardPlay, AWholeGameByTheKeyboardAloneReplaysAsItWasPlayed) {
    const DemoScript* script = scriptNamed("keyboard");
    ASSERT_NE(script, nullptr);
    TempFolder folder;
    const std::string demo = (folder.path() / "keyboard.demo").string();
    const std::string ending = demo + ".ending";
    const int code = runInChildProcess([&] {
        GameRun game;
        game.setLauncherScript([](LauncherFrame& frame) {
            if (frame.number == 1) {
                frame.keyDown(SDL_SCANCODE_RETURN);
            }
        });
        std::string problem;
        ASSERT_TRUE(recordDemoScript(*script, game, demo, problem)) << problem;
        EXPECT_EQ(game.launcherFramesShown(), 1);
        const BestScores kept = readPlayerScores();
        ASSERT_EQ(kept.count, 1);
        EXPECT_EQ(kept.rows[0].towersCompleted, 1) << "level 1, solved by the keys";
        keepRecordedEnding(ending, game);
    });
    ASSERT_EQ(code, 0) << "the game by the keyboard did not go as its steps meant";
    expectReplayEndsAsRecorded(demo, ending, 20000);
    EXPECT_GT(demoReport().checksInStep, 20u);
    std::string problem;
    EXPECT_TRUE(demoScriptEndingHolds(*script, problem)) << problem;
}

// Away from the player is LEFT, towards is RIGHT; notches given faster than the turns run wait
// their turn, three at most, and the pause takes none.
TEST(WheelTurns, EachNotchTurnsTheTowerAQuarterEitherWay) {
    GameRun game;
    Play play;
    int turnsStarted = 0;
    float lastProgress = 0.0f;
    int32_t lastTurn = TURN_NONE;
    play.everyFrame([&](Frame&) {
        const GameplayScreen& shown = gameplayScreen();
        if (shown.turnState != TURN_NONE &&
            (lastTurn == TURN_NONE || shown.turnProgress < lastProgress)) {
            ++turnsStarted;
        }
        lastTurn = shown.turnState;
        lastProgress = shown.turnProgress;
    });
    const auto wheel = [&](int notches) {
        return [notches](Frame& frame) {
            frame.turnWheel(notches);
            return true;
        };
    };
    const auto untilStill = [] {
        return untilTrue([quiet = 0]() mutable {
            quiet = gameplayScreen().turnState == TURN_NONE ? quiet + 1 : 0;
            return quiet > 5;
        });
    };
    struct Turn {
        int notches;
        int turns;      // quarter turns that follow
        int32_t first;  // the first one's way
        int32_t side;   // the target picture's side once they are done
        int32_t facing; // the face in front then
    };
    const Turn turns[] = {
        {1, 1, TURN_LEFT, 2, 1}, {-1, 1, TURN_RIGHT, 1, 0}, {-1, 1, TURN_RIGHT, 4, 3},
        {2, 2, TURN_LEFT, 2, 1}, {6, 3, TURN_LEFT, 1, 0},
    };
    play.then(untilInPlay());
    for (const Turn& t : turns) {
        play.then(act([&turnsStarted] { turnsStarted = 0; }))
            .then(wheel(t.notches))
            .then(untilTrue([] { return gameplayScreen().turnState != TURN_NONE; }))
            .then(act([&t] { EXPECT_EQ(gameplayScreen().turnState, t.first) << t.notches; }))
            .then(untilStill())
            .then(act([&t, &turnsStarted] {
                EXPECT_EQ(turnsStarted, t.turns) << t.notches;
                EXPECT_EQ(gameplayScreen().targetSide, t.side) << t.notches;
                EXPECT_EQ(frontSide(), t.facing) << t.notches;
            }));
    }
    // Paused, a notch is no turn, then or later.
    press(play, SDL_SCANCODE_P);
    play.then(untilTrue([] { return gameplayScreen().paused; })).then(wheel(1)).then(frames(5));
    press(play, SDL_SCANCODE_P);
    play.then(untilTrue([] { return !gameplayScreen().paused; })).then(frames(30)).then(act([] {
        EXPECT_EQ(gameplayScreen().turnState, TURN_NONE);
        EXPECT_EQ(gameplayScreen().targetSide, 1);
    }));
    EXPECT_EQ(play.run(game), 0);
    EXPECT_TRUE(play.finished()) << play.stepsDone() << " of " << play.stepCount();
}

namespace {

struct ScreenSize {
    int32_t index; // the stored setting
    const char* name;
};

void PrintTo(const ScreenSize& size, std::ostream* out) {
    *out << size.name;
}

// The share of the frame's pixels that are the page's: the page covers the screen, bar a column
// or two at the edge at some sizes.
double shareOfPage(const Frame& frame, const platform::Picture& page) {
    int width = 0, height = 0;
    const std::vector<uint32_t> pixels = frame.pixels(width, height);
    if (width != page.width || height != page.height || pixels.size() != page.pixels.size()) {
        ADD_FAILURE() << "the frame is " << width << "x" << height << ", the page " << page.width
                      << "x" << page.height;
        return 0.0;
    }
    size_t same = 0;
    for (size_t i = 0; i < pixels.size(); ++i) {
        same += (pixels[i] & 0xFFFFFFu) == (page.pixels[i] & 0xFFFFFFu);
    }
    return static_cast<double>(same) / static_cast<double>(pixels.size());
}

class HelpPages : public ::testing::TestWithParam<ScreenSize> {};

} // namespace

TEST_P(HelpPages, TabTurnsThePageAndHAndEscapeActAsEverFromEither) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const platform::Picture first =
        snapshotHelpPage(folder, GetParam().name, HELP_PAGE_INSTRUCTIONS);
    const platform::Picture second = snapshotHelpPage(folder, GetParam().name, HELP_PAGE_CONTROLS);
    ASSERT_FALSE(first.pixels.empty());
    ASSERT_FALSE(second.pixels.empty());

    GameRun game;
    game.storeSettings(GetParam().index, 2, 0);
    Play play;
    const auto shownPage = [](bool shown, int32_t page) {
        return untilTrue([shown, page] {
            return gameplayScreen().helpShown == shown &&
                   (!shown || gameplayScreen().helpPage == page);
        });
    };
    // The page on show is drawn, then its picture is compared with the snapshot tool's.
    const auto looksLike = [](const platform::Picture& page, const char* what) {
        return [&page, what, drawing = false](Frame& frame) mutable {
            if (!drawing) {
                frame.drawNext();
                drawing = true;
                return false;
            }
            EXPECT_GT(shareOfPage(frame, page), 0.99) << what;
            return true;
        };
    };
    play.then(untilInPlay());
    press(play, SDL_SCANCODE_H);
    play.then(shownPage(true, HELP_PAGE_INSTRUCTIONS)).then(looksLike(first, "H: the first"));
    // Alt+Tab is the desktop's: the page stays.
    play.then([](Frame& frame) {
            frame.keyDown(SDL_SCANCODE_TAB, KMOD_LALT);
            return true;
        })
        .then(frames(3))
        .then(keyUp(SDL_SCANCODE_TAB))
        .then(frames(3))
        .then(act([] { EXPECT_EQ(gameplayScreen().helpPage, HELP_PAGE_INSTRUCTIONS); }));
    press(play, SDL_SCANCODE_TAB);
    play.then(shownPage(true, HELP_PAGE_CONTROLS)).then(looksLike(second, "Tab: the second"));
    press(play, SDL_SCANCODE_TAB);
    play.then(shownPage(true, HELP_PAGE_INSTRUCTIONS)).then(looksLike(first, "Tab: back"));
    press(play, SDL_SCANCODE_TAB);
    play.then(shownPage(true, HELP_PAGE_CONTROLS));
    press(play, SDL_SCANCODE_H); // closes from the second page
    play.then(shownPage(false, 0));
    press(play, SDL_SCANCODE_TAB);
    play.then(act([] { EXPECT_FALSE(gameplayScreen().helpShown) << "Tab opens nothing"; }));
    press(play, SDL_SCANCODE_H); // opens on the first page
    play.then(shownPage(true, HELP_PAGE_INSTRUCTIONS));
    press(play, SDL_SCANCODE_H); // closes from the first
    play.then(shownPage(false, 0));
    // ESC gives the tower up from the second page, and from the first on the next tower, over
    // which the help screen stays as it was.
    press(play, SDL_SCANCODE_H);
    press(play, SDL_SCANCODE_TAB);
    play.then(shownPage(true, HELP_PAGE_CONTROLS));
    press(play, SDL_SCANCODE_ESCAPE);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_LIFE_LOST; }))
        .then(act([] { EXPECT_EQ(gameCounters().lives, 2); }))
        .then(untilInPlay())
        .then(shownPage(true, HELP_PAGE_CONTROLS));
    press(play, SDL_SCANCODE_TAB);
    play.then(shownPage(true, HELP_PAGE_INSTRUCTIONS));
    press(play, SDL_SCANCODE_ESCAPE);
    play.then(untilTrue([] { return gameplayScreen().overlays.towerFlow == FLOW_LIFE_LOST; }))
        .then(act([] {
            EXPECT_EQ(gameCounters().lives, 1);
            EXPECT_TRUE(gameplayScreen().helpShown);
        }));
    EXPECT_EQ(play.run(game), 0);
    EXPECT_TRUE(play.finished()) << play.stepsDone() << " of " << play.stepCount();
}

INSTANTIATE_TEST_SUITE_P(Sizes, HelpPages,
                         ::testing::Values(ScreenSize{0, "640x480"}, ScreenSize{1, "800x600"},
                                           ScreenSize{2, "1024x768"}));
