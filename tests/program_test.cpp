// The built programs themselves, started as a player or a developer starts them: the game, and
// the snapshot tool.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "demos/demo_file.h"
#include "platform/os/picture.h"
#include "tests/child_process.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"
#include "tests/virtual_display.h"

TEST_KIND("Program", TEST_PROGRAM);
TEST_KIND("Snapshot", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode = -1; // -1 when the program did not end by itself
    std::string errors;
};

// Runs a command line headless inside folder, with the folder's own configuration home.
Outcome runIn(const fs::path& folder, const std::string& commandLine) {
    const fs::path errors = folder / "stderr.txt";
    const std::string command = "cd '" + folder.string() + "' && XDG_CONFIG_HOME='" +
                                (folder / "config").string() +
                                "' SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + commandLine +
                                " 2>'" + errors.string() + "' >/dev/null";
    int status = runShell(command);
    Outcome outcome;
    if (status != -1 && WIFEXITED(status)) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.errors = readFile(errors);
    fs::remove(errors);
    return outcome;
}

// What a folder holds, by name.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

// Starts the built game in folder on the display and answers its launcher with the steps, shell
// lines that may use $launcher (the launcher's window) and write into "$seen". Then the game
// window must come: "game" and its size are added to what was seen, and the terminate signal
// ends the game. What the steps and the end wrote comes back in seen.
Outcome playOnDisplay(const VirtualDisplay& display, const fs::path& folder,
                      const std::string& steps, std::string& seen) {
    TempFolder scratch;
    const fs::path script = scratch.path() / "play.sh";
    const fs::path seenFile = scratch.path() / "seen.txt";
    writeFile(script, std::string(WINDOW_SEARCH_SHELL) + R"(
program=$1
seen=$2
"$program" & pid=$!
# Only a mapped window takes input, so window finds shown ones alone.
launcher=$(window '^Lumenspire v\.1\.0 \(demo\)$')
if [ -z "$launcher" ]; then kill -KILL $pid; echo "no launcher window" >&2; exit 90; fi
)" + steps + R"(
game=$(window '^Lumenspire$')
if [ -z "$game" ]; then kill -KILL $pid; echo "no game window" >&2; exit 91; fi
echo game >>"$seen"
sleep 1
xdotool getwindowgeometry --shell "$game" | grep -E '^(WIDTH|HEIGHT)=' >>"$seen"
kill -TERM $pid
wait $pid
)");
    const Outcome outcome = runIn(folder, "SDL_VIDEODRIVER=x11 DISPLAY=" + display.name() +
                                              " bash '" + script.string() + "' " +
                                              LUMENSPIRE_PROGRAM + " '" + seenFile.string() + "'");
    seen = readFile(seenFile);
    return outcome;
}

} // namespace

// On a display of its own, with no window manager, the built game is answered as a player
// answers it: the pointer clicks 800x600 and "start" in the launcher window, the game window
// opens over the whole screen, and the terminate signal ends the game cleanly.
TEST(Program, ALauncherClickedOnARealDisplayStartsTheGameWithTheChoice) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty())
        << "Xvfb, xdotool and xprop are needed (lumenspire.sh installs them)";
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string seen;
    const Outcome outcome = playOnDisplay(display, folder.path(), R"(
xdotool mousemove --window "$launcher" 105 332 click 1 2>/dev/null # the 800x600 square
xdotool mousemove --window "$launcher" 105 388 click 1 2>/dev/null # start
)",
                                          seen);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    // No window manager runs on that display: the game covers the screen all the same.
    EXPECT_EQ(seen, "game\nWIDTH=1280\nHEIGHT=1024\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"config"});
    const std::string store = readFile(folder.path() / "config" / "lumenspire" / "settings");
    EXPECT_NE(store.find("LS_SIZE=1\nLS_COLORS=0\nLS_FILTERING=0\n"), std::string::npos) << store;
}

// On a display smaller than the largest size, answered with the keyboard alone: the launcher asks
// the window manager for a caption with a close box and nothing more, Tab, the arrows and Space
// choose 1024x768, Enter starts, and the game covers the 1280 x 720 screen, its picture scaled
// down to fit.
TEST(Program, TheLargestSizeChosenByKeyboardFitsASmallerDisplay) {
    VirtualDisplay display("1280x720x24");
    ASSERT_FALSE(display.name().empty())
        << "Xvfb, xdotool and xprop are needed (lumenspire.sh installs them)";
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string seen;
    const Outcome outcome = playOnDisplay(display, folder.path(), R"(
xprop -id "$launcher" _MOTIF_WM_HINTS >"$seen"
xdotool key --window "$launcher" Tab Down Down space Return 2>/dev/null
)",
                                          seen);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    // Functions move and close; decorations border, title and window menu: no minimise or
    // maximise box.
    EXPECT_EQ(seen, "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x24, 0x1a, 0x0, 0x0\n"
                    "game\nWIDTH=1280\nHEIGHT=720\n");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"config"});
    const std::string store = readFile(folder.path() / "config" / "lumenspire" / "settings");
    EXPECT_NE(store.find("LS_SIZE=2\nLS_COLORS=0\nLS_FILTERING=0\n"), std::string::npos) << store;
}

// On a real display, Alt+Enter moves the game into a window of the chosen size and back over the
// whole screen, M switches the sound off, and the next start finds both in the settings file.
TEST(Program, AltEnterAndMWorkOnARealDisplayAndAreKept) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty())
        << "Xvfb, xdotool and xprop are needed (lumenspire.sh installs them)";
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string seen;
    const Outcome outcome = playOnDisplay(display, folder.path(), R"(
xdotool mousemove --window "$launcher" 105 332 click 1 2>/dev/null # the 800x600 square
xdotool mousemove --window "$launcher" 105 388 click 1 2>/dev/null # start
game=$(window '^Lumenspire$')
sleep 1
xdotool key alt+Return m 2>/dev/null
sleep 1
xdotool getwindowgeometry --shell "$game" | grep -E '^(WIDTH|HEIGHT)=' >>"$seen"
# A window that can be resized asks for no largest size of its own.
xprop -id "$game" WM_NORMAL_HINTS | grep -q 'maximum size: 800 by 600' && echo "fixed size" >>"$seen"
grep -E '^LS_(WINDOWED|MUTED)=' "$XDG_CONFIG_HOME/lumenspire/settings" >>"$seen"
xdotool key alt+Return 2>/dev/null
)",
                                          seen);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(seen, "WIDTH=800\nHEIGHT=600\nLS_WINDOWED=1\nLS_MUTED=1\n"
                    "game\nWIDTH=1280\nHEIGHT=1024\n");
    const std::string store = readFile(folder.path() / "config" / "lumenspire" / "settings");
    EXPECT_NE(store.find("LS_SIZE=1\nLS_COLORS=0\nLS_FILTERING=0\nLS_WINDOWED=0\nLS_MUTED=1\n"),
              std::string::npos)
        << store;
}

// On a display of 192 dots per inch (Xft.dpi in the X resources, as a desktop at scale 2 sets it)
// the launcher is drawn twice as large and its controls answer where they are drawn; the game's
// window opens at twice its size where the screen has room for it, else as large as fits with its
// shape kept.
TEST(Program, OnADisplayOfScale2TheLauncherAndTheGamesWindowAreTwiceAsLarge) {
    const struct {
        const char* screen;
        std::string window, fullScreen;
    } cases[] = {
        {"2560x1600x24", "WIDTH=2048\nHEIGHT=1536\n", "WIDTH=2560\nHEIGHT=1600\n"},
        {"1920x1200x24", "WIDTH=1600\nHEIGHT=1200\n", "WIDTH=1920\nHEIGHT=1200\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        VirtualDisplay display(c.screen, "Xft.dpi:\t192\n");
        ASSERT_FALSE(display.name().empty())
            << "Xvfb, xdotool and xprop are needed (lumenspire.sh installs them)";
        TempFolder folder;
        ASSERT_FALSE(folder.path().empty());
        std::string seen;
        const Outcome outcome = playOnDisplay(display, folder.path(), R"(
xdotool getwindowgeometry --shell "$launcher" | grep -E '^(WIDTH|HEIGHT)=' >>"$seen"
xdotool mousemove --window "$launcher" 211 695 click 1 2>/dev/null # the 1024x768 square
xdotool mousemove --window "$launcher" 211 777 click 1 2>/dev/null # start
game=$(window '^Lumenspire$')
sleep 1
xdotool key alt+Return 2>/dev/null
sleep 1
xdotool getwindowgeometry --shell "$game" | grep -E '^(WIDTH|HEIGHT)=' >>"$seen"
xdotool key alt+Return 2>/dev/null
)",
                                              seen);
        EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
        EXPECT_EQ(outcome.errors, "");
        EXPECT_EQ(seen, "WIDTH=748\nHEIGHT=812\n" + c.window + "game\n" + c.fullScreen);
        const std::string store = readFile(folder.path() / "config" / "lumenspire" / "settings");
        EXPECT_NE(store.find("LS_SIZE=2\n"), std::string::npos) << store;
    }
}

// The questions a player asks the program from a terminal: answered on the right stream with the
// right exit code, without a window (no display is there to open one on) and without writing
// anything, settings included, into the home folder.
TEST(Program, AnswersHelpVersionAndBadOptionsWithoutStartingTheGame) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string home = folder.path().string();
    const std::string out = (fs::temp_directory_path() / fs::path(home).filename()).string();
    const struct {
        const char* arguments;
        int exitCode;
        const char* outputStart; // the start of standard output
        const char* errors;      // the start of standard error
    } cases[] = {
        {"--help", 0, "Usage: lumenspire [OPTION]...\n", ""},
        {"-h", 0, "Usage: lumenspire [OPTION]...\n", ""},
        {"--version", 0, "lumenspire " LUMENSPIRE_VERSION "\n", ""},
        {"--windowed", 2, "", "lumenspire: unknown option '--windowed'\nUsage: lumenspire"},
        {"--version=2", 2, "", "lumenspire: option '--version' takes no value\nUsage:"},
        {"--tower 23456", 2, "",
         "lumenspire: option '--tower': the code does not check: a symbol is mistyped, missing "
         "or swapped\nUsage: lumenspire"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string command = "env -i PATH=\"$PATH\" HOME='" + home + "' XDG_CONFIG_HOME='" +
                                    home + "' " + LUMENSPIRE_PROGRAM + " " + c.arguments + " >'" +
                                    out + ".out' 2>'" + out + ".err'";
        const int status = runShell(command);
        ASSERT_TRUE(status != -1 && WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode);
        const std::string output = readFile(out + ".out");
        const std::string errors = readFile(out + ".err");
        fs::remove(out + ".out");
        fs::remove(out + ".err");
        EXPECT_EQ(output.rfind(c.outputStart, 0), 0u) << output;
        EXPECT_EQ(errors.rfind(c.errors, 0), 0u) << errors;
        // An answer is all on one stream.
        EXPECT_EQ(c.exitCode == 0 ? errors : output, "");
        EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{});
    }
}

// Started as a separate process on the offscreen driver, the game has no player to answer its
// launcher, so these runs end in the launcher: the ways the desktop ends it, and no window at all.
// What lies past "start" runs on a virtual display above, or in-process in the test harness,
// which clicks it (tests/game_harness.h).

TEST(Program, TheTerminateSignalClosesTheLauncherAsItsCloseBoxDoes) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    fs::create_directories(folder.path() / "config" / "lumenspire");
    writeFile(folder.path() / "config" / "lumenspire" / "settings",
              "LS_SIZE=1\nLS_COLORS=5\nLS_FILTERING=9\n");
    Outcome outcome = runIn(folder.path(), std::string("timeout --preserve-status -s TERM 2 ") +
                                               LUMENSPIRE_PROGRAM);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"config"});
    // The launcher saved what it showed on its way out.
    std::string store = readFile(folder.path() / "config" / "lumenspire" / "settings");
    EXPECT_NE(store.find("LS_SIZE=1\nLS_COLORS=2\nLS_FILTERING=9\n"), std::string::npos) << store;
}

TEST(Program, WithoutADisplayTheLauncherSaysWhyAndEndsWithCode1) {
    const struct {
        const char* label;
        const char* environment;
        const char* reasonStart; // "" where the system's own words follow
    } cases[] = {
        // Nothing names a display or a driver: the launcher must not wait unseen for a player.
        {"no display at all", "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY ",
         "no display was found"},
        {"a driver that does not exist", "SDL_VIDEODRIVER=no-such-driver ", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        ASSERT_FALSE(folder.path().empty());
        Outcome outcome = runIn(folder.path(), std::string(c.environment) + "timeout -s KILL 20 " +
                                                   LUMENSPIRE_PROGRAM);
        EXPECT_EQ(outcome.exitCode, 1);
        // The box's own text, and then why, as the last line (the system's libraries may have
        // complained before it).
        const std::string start = std::string("Config: Error (") + c.reasonStart;
        const size_t at = outcome.errors.rfind(start);
        ASSERT_NE(at, std::string::npos) << outcome.errors;
        EXPECT_TRUE(at == 0 || outcome.errors[at - 1] == '\n') << outcome.errors;
        const std::string line = outcome.errors.substr(at);
        EXPECT_GT(line.size(), std::string("Config: Error ()\n").size()) << line;
        EXPECT_EQ(line.find(")\n"), line.size() - 2) << line;
        // It ends at once: nothing is written.
        EXPECT_TRUE(namesIn(folder.path()).empty());
    }
}

// A replay asked to end the program says in its exit status how it went, and on standard error
// why: a demo cut off or damaged plays what it can and ends with 4, as does one ended by a signal
// from outside; a game that cannot start ends with 1.
TEST(Program, AReplayAskedToEndSaysHowItWentInItsExitStatus) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path demos = fs::path(LUMENSPIRE_SOURCE_DIR) / "tests" / "demos";
    const std::string whole = readFile(demos / "give-up.demo");
    writeFile(folder.path() / "cut.demo", whole.substr(0, 39));
    std::string damaged = whole;
    damaged[damaged.size() / 2] ^= 0x55;
    writeFile(folder.path() / "damaged.demo", damaged);
    const std::string program = std::string(LUMENSPIRE_PROGRAM) + " --quit-at-end --play ";
    const struct {
        const char* label;
        std::string commandLine;
        int exitCode;
        const char* says; // a line of standard error starts so
    } cases[] = {
        {"cut off", program + "cut.demo", 4,
         "lumenspire: demo 'cut.demo': the demo is cut off in the chunk from frame 1; it plays up "
         "to frame 0\n"},
        {"damaged", program + "damaged.demo", 4,
         "lumenspire: demo 'damaged.demo': the demo is "
         "damaged in the chunk from frame "},
        // The game-over demo runs for some fifteen seconds.
        {"terminated",
         "timeout --preserve-status -s TERM 3 " + program + "'" +
             (demos / "game-over.demo").string() + "'",
         4, "lumenspire: demo '"},
        // The terminal closed under it.
        {"hung up",
         "timeout --preserve-status -s HUP 3 " + program + "'" +
             (demos / "game-over.demo").string() + "'",
         4, "lumenspire: demo '"},
        {"no display",
         "env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY timeout -s KILL 20 " + program +
             "'" + (demos / "give-up.demo").string() + "'",
         1, "Fatal error: HWND - CreateWindowEx failed ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Outcome outcome = runIn(folder.path(), c.commandLine);
        EXPECT_EQ(outcome.exitCode, c.exitCode) << outcome.errors;
        const size_t at = outcome.errors.find(c.says);
        EXPECT_TRUE(at != std::string::npos && (at == 0 || outcome.errors[at - 1] == '\n'))
            << outcome.errors;
        if (std::string(c.label) == "terminated") {
            EXPECT_NE(outcome.errors.find("the replay was interrupted by the terminate signal"),
                      std::string::npos)
                << outcome.errors;
        }
        if (std::string(c.label) == "hung up") {
            EXPECT_NE(outcome.errors.find("the replay was interrupted by the hangup signal"),
                      std::string::npos)
                << outcome.errors;
        }
    }
}

// When the display's X server dies under a recording, the game cannot go on, but the recording is
// saved whole: every frame played, and its end record.
TEST(Program, ARecordingSurvivesTheDeathOfTheDisplay) {
    VirtualDisplay display;
    if (display.name().empty()) {
        GTEST_SKIP() << "Xvfb and xdotool are needed (lumenspire.sh installs them)";
    }
    TempFolder folder, scratch;
    ASSERT_FALSE(folder.path().empty());
    ASSERT_FALSE(scratch.path().empty());
    const fs::path script = scratch.path() / "record.sh";
    writeFile(script, std::string(WINDOW_SEARCH_SHELL) + R"(
program=$1
server=$2
"$program" --record game.demo & pid=$!
launcher=$(window '^Lumenspire v\.1\.0 \(demo\)$')
if [ -z "$launcher" ]; then kill -KILL $pid; echo "no launcher window" >&2; exit 90; fi
xdotool mousemove --window "$launcher" 105 388 click 1 2>/dev/null # start
game=$(window '^Lumenspire$')
if [ -z "$game" ]; then kill -KILL $pid; echo "no game window" >&2; exit 91; fi
sleep 2
kill -KILL $server
wait $pid
)");
    Outcome outcome =
        runIn(folder.path(), "SDL_VIDEODRIVER=x11 DISPLAY=" + display.name() +
                                 " timeout -s KILL 60 bash '" + script.string() + "' " +
                                 LUMENSPIRE_PROGRAM + " " + std::to_string(display.pid()));
    EXPECT_EQ(outcome.exitCode, 1) << outcome.errors;
    const std::string lost = "lumenspire: the connection to the display was lost; the game ends\n";
    const size_t at = outcome.errors.find(lost);
    ASSERT_NE(at, std::string::npos) << outcome.errors;
    const std::string saved = outcome.errors.substr(at + lost.size());
    const std::string text = readFile(folder.path() / "game.demo");
    const DemoScan scan = scanDemo({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    EXPECT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
    EXPECT_GT(scan.playableFrames, 0u);
    EXPECT_EQ(saved, "lumenspire: the recording to 'game.demo' was saved up to frame " +
                         std::to_string(scan.playableFrames) + "\n");
    // The lost device's message waits in the error log for the next run to show.
    EXPECT_EQ(readFile(folder.path() / "lumenspire_error.txt"), "Alt-Tab - fast exit code");
}

TEST(Snapshot, DrawsTheTowerOfAnyLevelAtAnySizeAndAngle) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const struct {
        const char* size;
        int width, height;
        int level;
        const char* angle;
    } cases[] = {
        {"640x480", 640, 480, 0, "0"},        {"800x600", 800, 600, 1, "1.571"},
        {"1024x768", 1024, 768, 30, "4.713"}, {"800x600", 800, 600, 12, "6.283"},
        {"640x480", 640, 480, 7, "2.2"},      {"640x480", 640, 480, 3, "-0.5"},
        {"800x600", 800, 600, 0, "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " level " << c.level << " angle " << c.angle);
        const std::string out = "tower.png";
        Outcome outcome =
            runIn(folder.path(), std::string(LUMENSPIRE_SNAPSHOT) + " --size " + c.size +
                                     " --scene tower --level " + std::to_string(c.level) +
                                     " --angle " + c.angle + " --out " + out);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.errors;
        std::string png = readFile(folder.path() / out);
        platform::Picture picture;
        ASSERT_TRUE(platform::decodePicture(png.data(), png.size(), picture));
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        // The tower stands in the middle of a black screen: lit there, black in the corners.
        int lit = 0;
        for (uint32_t pixel : picture.pixels) {
            lit += (pixel & 0xFFFFFFu) != 0;
        }
        EXPECT_GT(lit, c.width * c.height / 20);
        EXPECT_EQ(picture.pixels[0] & 0xFFFFFFu, 0u);
        EXPECT_EQ(picture.pixels[picture.pixels.size() - 1] & 0xFFFFFFu, 0u);
        fs::remove(folder.path() / out);
    }
}

TEST(Snapshot, RefusesBadArgumentsWithoutWritingAPicture) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const char* const cases[] = {
        "--size 700x500 --scene tower --level 1 --angle 0 --out bad.png",
        "--size 640x480junk --scene tower --level 1 --angle 0 --out bad.png",
        "--size 640x480x --scene tower --level 1 --angle 0 --out bad.png",
        "--size 640x480 --scene tower --level 31 --angle 0 --out bad.png",
        "--size 640x480 --scene tower --level -1 --angle 0 --out bad.png",
        "--size 640x480 --scene tower --level 1 --angle x --out bad.png",
        "--size 640x480 --scene tower --level 1 --angle nan --out bad.png",
        "--size 640x480 --scene nowhere --level 1 --angle 0 --out bad.png",
        "--size 640x480 --scene tower --level 1 --out bad.png",
        "--size 640x480 --scene tower --level 1 --angle 0",
        "--size 640x480 --scene tower --level 1 --angle 0 --out",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        Outcome outcome = runIn(folder.path(), std::string(LUMENSPIRE_SNAPSHOT) + " " + arguments);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_NE(outcome.errors.find("usage: snapshot"), std::string::npos) << outcome.errors;
        EXPECT_FALSE(fs::exists(folder.path() / "bad.png"));
    }
}

TEST(Snapshot, AWriteThatFailsIsAnErrorAndKeepsTheOldPicture) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string old = "the old picture";
    writeFile(folder.path() / "tower.png", old);
    // A file size limit stands in for a full disk: the picture cannot be written whole.
    Outcome outcome =
        runIn(folder.path(), std::string("ulimit -f 8 && trap '' XFSZ && ") + LUMENSPIRE_SNAPSHOT +
                                 " --size 640x480 --scene tower --level 1 --angle 0 "
                                 "--out tower.png");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors.rfind("snapshot: cannot write tower.png: ", 0), 0u) << outcome.errors;
    EXPECT_GT(outcome.errors.size(), std::string("snapshot: cannot write tower.png: \n").size());
    EXPECT_TRUE(readFile(folder.path() / "tower.png") == old) << "the old picture is kept";
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"tower.png"});
}

TEST(Snapshot, AFailedStartNamesTheStepAndItsReason) {
    const char* const scenes[] = {"--scene tower --level 1 --angle 0", "--scene menu --time 1",
                                  "--scene gameplay"};
    for (const char* scene : scenes) {
        SCOPED_TRACE(scene);
        TempFolder folder;
        ASSERT_FALSE(folder.path().empty());
        // Also where the log cannot be written: the message must not depend on it.
        fs::create_directory(folder.path() / "snapshot_error.txt");
        Outcome outcome = runIn(folder.path(), std::string("SDL_VIDEODRIVER=nosuchdriver ") +
                                                   LUMENSPIRE_SNAPSHOT + " --size 640x480 " +
                                                   scene + " --out shot.png");
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.errors.rfind("snapshot: HWND - RegisterClassEx failed (", 0), 0u)
            << outcome.errors;
        EXPECT_NE(outcome.errors.find("nosuchdriver"), std::string::npos) << outcome.errors;
        EXPECT_FALSE(fs::exists(folder.path() / "shot.png"));
    }
}

TEST(Readme, QuickStartHoldsExactlyThePlayAndTestCommands) {
    const std::string readme = readFile(fs::path(LUMENSPIRE_SOURCE_DIR) / "README.md");
    const size_t start = readme.find("\n## Quick start\n");
    ASSERT_NE(start, std::string::npos);
    const size_t end = readme.find("\n## ", start + 1);
    const std::string section = readme.substr(start, end - start);
    // Every code block of the section, fenced or indented.
    std::vector<std::string> commands;
    bool fenced = false;
    for (const std::string& line : linesOf(section)) {
        if (line.rfind("```", 0) == 0) {
            fenced = !fenced;
        } else if (fenced || line.rfind("    ", 0) == 0 || line.rfind("\t", 0) == 0) {
            commands.push_back(line.substr(line.find_first_not_of(" \t")));
        }
    }
    EXPECT_EQ(commands, (std::vector<std::string>{"./lumenspire.sh play", "./lumenspire.sh test"}));
    // The CI runs the second.
    EXPECT_NE(
        readFile(fs::path(LUMENSPIRE_SOURCE_DIR) / ".ci" / "run").find("./lumenspire.sh test"),
        std::string::npos);
}
