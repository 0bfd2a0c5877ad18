// The game on a real X server with a window manager (openbox), each test on a virtual display of
// its own: a switch to another window pauses the game and one click takes the pointer back, the
// window and its frame fit the desktop, the launcher offers nothing but its close box, and a
// window that another program destroys ends the run as a lost display does.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell.h"
#include "devices/window_devices.h"
#include "gameplay/gameplay.h"
#include "launcher/launcher.h"
#include "platform/os/settings_store.h"
#include "platform/os/window.h"
#include "tests/child_process.h"
#include "tests/game_harness.h"
#include "tests/gameplay_script.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"
#include "tests/virtual_display.h"
#include "tests/window_manager.h"

TEST_KIND("Desktop", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

bool haveDesktopTools() {
    return runShell("command -v Xvfb openbox xdotool >/dev/null 2>&1") == 0;
}

#define SKIP_WITHOUT_DESKTOP_TOOLS()                                                               \
    if (!haveDesktopTools()) {                                                                     \
        GTEST_SKIP() << "Xvfb, openbox and xdotool are needed (lumenspire.sh installs them)";      \
    }

void storeChoices(int32_t size, int32_t windowed) {
    const platform::StoredValue values[] = {
        {"LS_SIZE", size}, {"LS_COLORS", 2}, {"LS_FILTERING", 0}, {"LS_WINDOWED", windowed}};
    platform::writeStoredValues(values, 4);
}

// Runs body in a child process whose game plays through SDL's X11 video on a virtual display of
// its own (of the screen given) under openbox; body is given the display's name.
void onDesktop(const char* screen, const std::function<void(const std::string&)>& body) {
    VirtualDisplay display(screen);
    ASSERT_FALSE(display.name().empty());
    WindowManager windowManager(display.name());
    ASSERT_TRUE(windowManager.ready());
    // A run takes a few seconds; one that is stuck is stopped well inside the test's time limit.
    const int code = runInChildProcess(
        [&] {
            setenv("DISPLAY", display.name().c_str(), 1);
            setenv("SDL_VIDEODRIVER", "x11", 1);
            body(display.name());
        },
        25000);
    EXPECT_EQ(code, 0) << "the run on the X server failed";
}

// The window manager answers in its own time: frames go on a few milliseconds apart, so that
// the game's clock does not run away meanwhile, until the condition holds or five seconds pass.
PlayStep untilSeen(std::function<bool()> condition, const char* what) {
    return [condition = std::move(condition), what, start = uint64_t{0}](Frame&) mutable {
        if (start == 0) {
            start = SDL_GetTicks64();
        }
        if (condition()) {
            return true;
        }
        if (SDL_GetTicks64() - start > 5000) {
            ADD_FAILURE() << "not seen within five seconds: " << what;
            return true;
        }
        SDL_Delay(5);
        return false;
    };
}

PlayStep forRealMilliseconds(uint64_t milliseconds) {
    return [milliseconds, start = uint64_t{0}](Frame&) mutable {
        if (start == 0) {
            start = SDL_GetTicks64();
        }
        SDL_Delay(5);
        return SDL_GetTicks64() - start >= milliseconds;
    };
}

unsigned long gameXWindow() {
    return xWindowOf(platform::sdlWindow(gameWindow()));
}

bool holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The shell command that runs a test's script with the built game as its first argument and the
// file for the game's standard error as its second, in folder, on the display, within a minute.
std::string scriptOnDisplay(const VirtualDisplay& display, const fs::path& folder,
                            const fs::path& script, const fs::path& errors) {
    return "cd '" + folder.string() + "' && XDG_CONFIG_HOME='" + folder.string() +
           "' DISPLAY=" + display.name() +
           " SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy timeout -s KILL 60 bash '" +
           script.string() + "' " + LUMENSPIRE_PROGRAM + " '" + errors.string() +
           "' >/dev/null 2>&1";
}

} // namespace

// Another window takes the focus: the tower pauses (no fatal error, in a window or on the whole
// display), the pointer is the desktop's, and one click into the game takes it back and does
// nothing else; the whole display comes back whole. P goes on.
TEST(Desktop, ASwitchAwayPausesTheGameAndOneClickTakesThePointerBack) {
    SKIP_WITHOUT_DESKTOP_TOOLS();
    for (const int32_t windowed : {1, 0}) {
        SCOPED_TRACE(windowed ? "in a window" : "on the whole display");
        onDesktop("1024x768x24", [&](const std::string& display) {
            XConnection x(display);
            GameRun game;
            storeChoices(0, windowed);
            Play play;
            unsigned long other = 0;
            int32_t timeAway = -1;
            bool clicked = false;
            bool clickSeen = false;
            play.everyFrame([&](Frame&) {
                clickSeen = clickSeen || (clicked && currentRun().inputState.mouse.buttons[0]);
            });
            play.then(untilInPlay());
            play.then(untilSeen([&] { return platform::pointerHeld() && x.pointerHeldByAnother(); },
                                "the game holds the pointer"));
            play.then(act([&] { other = x.openOtherWindow(); }));
            play.then(untilSeen([] { return gameplayScreen().paused; }, "the pause"));
            play.then(act([&] {
                EXPECT_FALSE(platform::pointerHeld());
                EXPECT_FALSE(x.pointerHeldByAnother());
                timeAway = gameCounters().timeLeft;
            }));
            play.then(forRealMilliseconds(500)).then(act([&] {
                EXPECT_EQ(gameCounters().timeLeft, timeAway);
                EXPECT_EQ(currentRun().GameState, STATE_PLAYING);
            }));
            // One click into the game, away from the other window.
            play.then(act([&] {
                clicked = true;
                const std::string click = "xdotool mousemove --window " +
                                          std::to_string(gameXWindow()) +
                                          " 400 300 click 1 >/dev/null 2>&1";
                EXPECT_EQ(runShell(click), 0);
            }));
            play.then(untilSeen([&] { return platform::pointerHeld() && x.pointerHeldByAnother(); },
                                "the pointer taken back by the click"));
            play.then(forRealMilliseconds(200)).then(act([&] {
                EXPECT_FALSE(clickSeen);
                EXPECT_TRUE(gameplayScreen().paused);
                EXPECT_EQ(gameCounters().timeLeft, timeAway);
                if (!windowed) {
                    const XConnection::Placed placed = x.placed(gameXWindow());
                    EXPECT_EQ(placed.x, 0);
                    EXPECT_EQ(placed.y, 0);
                    EXPECT_EQ(placed.width, 1024);
                    EXPECT_EQ(placed.height, 768);
                    EXPECT_TRUE(holds(x.atomList(gameXWindow(), "_NET_WM_STATE"),
                                      "_NET_WM_STATE_FULLSCREEN"));
                }
            }));
            press(play, SDL_SCANCODE_P);
            play.then(act([] { EXPECT_FALSE(gameplayScreen().paused); }));
            play.then(frames(60)).then(act([&] {
                EXPECT_LT(gameCounters().timeLeft, timeAway);
                x.closeWindow(other);
            }));
            EXPECT_EQ(play.run(game, 100000), 0);
            EXPECT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
            EXPECT_TRUE(game.messageBoxes().empty());
        });
    }
}

// A window of the chosen size, with the window manager's frame around it, stands wholly inside
// the desktop, centred, as large as fits with its shape kept; so does one that Alt+Enter makes
// from the whole display.
TEST(Desktop, TheWindowWithItsFrameFitsTheDesktop) {
    SKIP_WITHOUT_DESKTOP_TOOLS();
    const struct {
        const char* label;
        const char* screen;
        int width, height; // the screen's
        int32_t size;      // the launcher's choice
        bool switched;     // started on the whole display, then Alt+Enter
        bool asChosen;     // the window has the chosen size itself
    } cases[] = {
        {"1024x768 on a screen as large", "1024x768x24", 1024, 768, 2, false, false},
        {"1024x768 on a 1280x720 screen", "1280x720x24", 1280, 720, 2, false, false},
        {"800x600 on a 1024x768 screen", "1024x768x24", 1024, 768, 1, false, true},
        {"1024x768 by Alt+Enter on a screen as large", "1024x768x24", 1024, 768, 2, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        onDesktop(c.screen, [&](const std::string& display) {
            XConnection x(display);
            GameRun game;
            storeChoices(c.size, c.switched ? 0 : 1);
            Play play;
            play.fromTheMenu().then(forRealMilliseconds(500));
            if (c.switched) {
                play.then([](Frame& frame) {
                    frame.keyDown(SDL_SCANCODE_LALT, KMOD_LALT);
                    frame.keyDown(SDL_SCANCODE_RETURN, KMOD_LALT);
                    return true;
                });
                play.then([](Frame& frame) {
                    frame.keyUp(SDL_SCANCODE_RETURN);
                    frame.keyUp(SDL_SCANCODE_LALT);
                    return true;
                });
            }
            play.then(untilSeen(
                [&] {
                    const XConnection::Placed placed = x.placed(gameXWindow());
                    return placed.frame[2] > 0 && placed.width < c.width;
                },
                "the window in its frame"));
            play.then(forRealMilliseconds(500)).then(act([&] {
                const XConnection::Placed p = x.placed(gameXWindow());
                const long left = p.x - p.frame[0];
                const long right = p.x + p.width + p.frame[1];
                const long top = p.y - p.frame[2];
                const long bottom = p.y + p.height + p.frame[3];
                EXPECT_GE(left, 0);
                EXPECT_GE(top, 0);
                EXPECT_LE(right, c.width);
                EXPECT_LE(bottom, c.height);
                EXPECT_NEAR(static_cast<double>(p.height) / p.width, 0.75, 0.005);
                EXPECT_LE(std::abs(left - (c.width - right)), 1);
                EXPECT_LE(std::abs(top - (c.height - bottom)), 1);
                if (c.asChosen) {
                    EXPECT_EQ(p.width, 800);
                    EXPECT_EQ(p.height, 600);
                } else {
                    // As large as fits: the frame meets the desktop's edges one way.
                    EXPECT_TRUE(right - left >= c.width - 1 || bottom - top >= c.height - 1)
                        << p.width << " x " << p.height;
                }
            }));
            EXPECT_EQ(play.run(game, 100000), 0);
            EXPECT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
        });
    }
}

// The window manager offers the launcher what its frame shows: moving and closing, no minimise
// and no maximise.
TEST(Desktop, TheLauncherOffersOnlyItsCaptionAndCloseBox) {
    SKIP_WITHOUT_DESKTOP_TOOLS();
    onDesktop("1280x1024x24", [](const std::string& display) {
        XConnection x(display);
        GameRun game;
        std::vector<std::string> actions;
        uint64_t start = 0;
        game.setLauncherScript([&](LauncherFrame& frame) {
            if (start == 0) {
                start = SDL_GetTicks64();
            }
            actions = x.atomList(xWindowOf(platform::sdlWindow(launcherWindow())),
                                 "_NET_WM_ALLOWED_ACTIONS");
            if (!actions.empty() || SDL_GetTicks64() - start > 5000) {
                frame.closeWindow();
            }
            SDL_Delay(5);
        });
        EXPECT_EQ(game.run([](Frame&) {}), 0);
        EXPECT_TRUE(holds(actions, "_NET_WM_ACTION_CLOSE"));
        EXPECT_TRUE(holds(actions, "_NET_WM_ACTION_MOVE"));
        for (const char* refused : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                                    "_NET_WM_ACTION_MAXIMIZE_VERT", "_NET_WM_ACTION_RESIZE"}) {
            EXPECT_FALSE(holds(actions, refused)) << refused;
        }
    });
}

// Another program destroys the launcher's window or the game's (xdotool windowclose): the run
// ends at once with the lost display's status, 1, and says why; never an abort, never a hang.
TEST(Desktop, AWindowDestroyedByAnotherProgramEndsTheRunAsALostDisplayDoes) {
    SKIP_WITHOUT_DESKTOP_TOOLS();
    const struct {
        const char* label;
        bool windowManager;
        bool game; // the game's window; else the launcher's
        const char* says;
    } cases[] = {
        {"the launcher, under openbox", true, false,
         "lumenspire: the launcher's window was destroyed by another program; the game ends\n"},
        {"the launcher, without a window manager", false, false,
         "lumenspire: the launcher's window was destroyed by another program; the game ends\n"},
        {"the game, under openbox", true, true,
         "lumenspire: the game's window was destroyed by another program; the game ends\n"},
        {"the game, without a window manager", false, true,
         "lumenspire: the game's window was destroyed by another program; the game ends\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualDisplay display;
        ASSERT_FALSE(display.name().empty());
        std::unique_ptr<WindowManager> windowManager;
        if (c.windowManager) {
            windowManager = std::make_unique<WindowManager>(display.name());
            ASSERT_TRUE(windowManager->ready());
        }
        TempFolder folder;
        ASSERT_FALSE(folder.path().empty());
        const fs::path script = folder.path() / "destroy.sh";
        writeFile(script, std::string(WINDOW_SEARCH_SHELL) + R"(
"$1" 2>"$2" & pid=$!
launcher=$(window '^Lumenspire v\.1\.0 \(demo\)$')
if [ -z "$launcher" ]; then kill -KILL $pid; echo "no launcher window" >&2; exit 90; fi
target=$launcher
)" +
                              (c.game ? R"(
xdotool mousemove --window "$launcher" 105 388 click 1 # start
target=$(window '^Lumenspire$')
if [ -z "$target" ]; then kill -KILL $pid; echo "no game window" >&2; exit 91; fi
sleep 1
)"
                                      : "") +
                              R"(
xdotool windowclose "$target"
# Ended at once, never left waiting.
for tick in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then kill -KILL $pid; wait $pid; exit 92; fi
wait $pid
)");
        const fs::path errors = folder.path() / "stderr.txt";
        const int status = runShell(scriptOnDisplay(display, folder.path(), script, errors));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << readFile(errors);
        EXPECT_EQ(readFile(errors), c.says);
    }
}

// A window manager that takes the launcher's request to be shown and then goes away without
// answering it (one starting or ending at that moment) leaves the launcher unshown: the game asks
// again, so the launcher shows once nothing stands in the way, rather than waiting unseen for
// ever.
TEST(Desktop, ALauncherWhoseShowingIsLostAsksAgainAndShows) {
    SKIP_WITHOUT_DESKTOP_TOOLS();
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty());
    auto manager = std::make_unique<XConnection>(display.name());
    ASSERT_TRUE(manager->takeShowRequests());
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path script = folder.path() / "lost.sh";
    writeFile(script, std::string(WINDOW_SEARCH_SHELL) + R"(
"$1" 2>"$2" & pid=$!
launcher=$(window '^Lumenspire v\.1\.0 \(demo\)$')
if [ -z "$launcher" ]; then kill -KILL $pid; wait $pid; exit 90; fi
xdotool key --window "$launcher" Escape
wait $pid
)");
    const fs::path errors = folder.path() / "stderr.txt";
    const std::string command = scriptOnDisplay(display, folder.path(), script, errors);
    ChildProcess run([&] {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
    EXPECT_TRUE(manager->showRequested(20000)) << "the launcher never asked to be shown";
    manager.reset(); // gone, and the request with it
    const int status = run.wait(40000);
    ASSERT_TRUE(WIFEXITED(status)) << readFile(errors);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "90: the launcher never showed\n" << readFile(errors);
    EXPECT_EQ(readFile(errors), "");
}
