// The built programs themselves, started as a player or a developer starts them: the game with a
// stored size it cannot show, and the snapshot tool.

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/picture.h"
#include "tests/temp_folder.h"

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
    int status = std::system(command.c_str());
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

} // namespace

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string command = "env -i PATH=\"$PATH\" HOME='" + home + "' XDG_CONFIG_HOME='" +
                                    home + "' " + LUMENSPIRE_PROGRAM + " " + c.arguments + " >'" +
                                    out + ".out' 2>'" + out + ".err'";
        const int status = std::system(command.c_str());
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

TEST(Program, AStoredSizeOutsideTheTableEndsWithTheDisplayModeMessage) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    fs::create_directories(folder.path() / "config" / "lumenspire");
    writeFile(folder.path() / "config" / "lumenspire" / "settings",
              "LS_SIZE=3\nLS_COLORS=2\nLS_FILTERING=0\n");
    Outcome outcome = runIn(folder.path(), LUMENSPIRE_PROGRAM);
    EXPECT_EQ(outcome.exitCode, 0);
    // The box's own text, and then why.
    EXPECT_EQ(outcome.errors, "Fatal error: HWND - ChangeDisplaySettings failed (no display has a "
                              "mode of 9999x9999 or larger)\n");
    // Nothing but the store is left behind: the log was shown and deleted.
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"config"});
    std::string store = readFile(folder.path() / "config" / "lumenspire" / "settings");
    EXPECT_NE(store.find("LS_SIZE=3\n"), std::string::npos) << store;
}

TEST(Program, AFolderWhereTheLogCannotBeWrittenStillGetsTheMessage) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    fs::create_directories(folder.path() / "config" / "lumenspire");
    writeFile(folder.path() / "config" / "lumenspire" / "settings",
              "LS_SIZE=3\nLS_COLORS=2\nLS_FILTERING=0\n");
    // A folder in the log's place: no one, not even the superuser, can write the log there.
    const std::string logName = fs::path(LUMENSPIRE_PROGRAM).filename().string() + "_error.txt";
    fs::create_directory(folder.path() / logName);
    Outcome outcome = runIn(folder.path(), LUMENSPIRE_PROGRAM);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errors.rfind("Fatal error: HWND - ChangeDisplaySettings failed", 0), 0u)
        << outcome.errors;
    EXPECT_TRUE(fs::is_directory(folder.path() / logName));
}

TEST(Program, WithoutAnyDisplayTheStartFailsAtTheWindowAndSaysWhy) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    fs::create_directories(folder.path() / "config" / "lumenspire");
    writeFile(folder.path() / "config" / "lumenspire" / "settings",
              "LS_SIZE=0\nLS_COLORS=2\nLS_FILTERING=0\n");
    // Nothing names a display or a driver: the game must not run on unseen, it ends by itself.
    Outcome outcome =
        runIn(folder.path(), std::string("env -u SDL_VIDEODRIVER -u DISPLAY -u WAYLAND_DISPLAY "
                                         "timeout -s KILL 20 ") +
                                 LUMENSPIRE_PROGRAM);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.errors;
    EXPECT_NE(
        outcome.errors.find("Fatal error: HWND - CreateWindowEx failed (no display was found"),
        std::string::npos)
        << outcome.errors;
}

TEST(Program, RunsUntilItIsToldToTerminateAndThenEndsCleanly) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    fs::create_directories(folder.path() / "config" / "lumenspire");
    writeFile(folder.path() / "config" / "lumenspire" / "settings",
              "LS_SIZE=1\nLS_COLORS=2\nLS_FILTERING=0\n");
    // The terminate signal reaches the game as the close of its window.
    Outcome outcome = runIn(folder.path(), std::string("timeout --preserve-status -s TERM 4 ") +
                                               LUMENSPIRE_PROGRAM);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(namesIn(folder.path()), std::vector<std::string>{"config"});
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
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Also where the log cannot be written: the message must not depend on it.
    fs::create_directory(folder.path() / "snapshot_error.txt");
    Outcome outcome =
        runIn(folder.path(), std::string("SDL_VIDEODRIVER=nosuchdriver ") + LUMENSPIRE_SNAPSHOT +
                                 " --size 640x480 --scene tower --level 1 --angle 0 "
                                 "--out tower.png");
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_EQ(outcome.errors.rfind("snapshot: HWND - RegisterClassEx failed (", 0), 0u)
        << outcome.errors;
    EXPECT_NE(outcome.errors.find("nosuchdriver"), std::string::npos) << outcome.errors;
    EXPECT_FALSE(fs::exists(folder.path() / "tower.png"));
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
    size_t at = 0;
    while (at < section.size()) {
        size_t next = section.find('\n', at);
        if (next == std::string::npos) {
            next = section.size();
        }
        const std::string line = section.substr(at, next - at);
        at = next + 1;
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
