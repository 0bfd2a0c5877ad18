// The level tools started as a level designer starts them, on paths that are not level files.

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/child_process.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"
#include "tools/levels/level_file.h"

// Runs the level tool and the level compiler as child processes on awkward paths and contents, and
// checks exit code, printed text and what is left on disk. Each of these tests fills its own
// TempFolder, passes a command line to run(), and compares the returned Outcome with a table of
// cases or with fixed expectations. The test of the level text reader starts no process and calls
// parseLevelText directly. Files, folders and pipes must be in place before run(), because the
// programs see them by names relative to that folder.
TEST_KIND("LevelCompile", TEST_PROGRAM);
TEST_KIND("LevelTool", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

struct Outcome {
    int exitCode = -1; // -1 when the program did not end by itself
    std::string errors;
    std::string output;
};

// The command starts with cd, so commandLine can name files relative to the folder. It is pasted
// in unquoted for the shell to split into words, so a caller must quote any argument that contains
// spaces. The 20 second limit turns a hang, such as waiting on a pipe that nobody writes to, into
// a failed expectation.
Outcome run(const fs::path& folder, const std::string& commandLine) {
    const fs::path errors = folder / "stderr.txt";
    const fs::path output = folder / "stdout.txt";
    const std::string command = "cd '" + folder.string() + "' && timeout -s KILL 20 " +
                                commandLine + " 2>'" + errors.string() + "' >'" + output.string() +
                                "'";
    int status = runShell(command);
    Outcome outcome;
    // A program killed at the time limit shows up as exit status 137, which is 128 + 9 (SIGKILL),
    // so it counts as not having ended by itself and exitCode stays -1.
    if (status != -1 && WIFEXITED(status) && WEXITSTATUS(status) != 137) {
        outcome.exitCode = WEXITSTATUS(status);
    }
    outcome.errors = readFile(errors);
    outcome.output = readFile(output);
    // The captures lie in the folder under test, so they go once read and leave only what the test
    // and the program put there.
    fs::remove(errors);
    fs::remove(output);
    return outcome;
}

bool allPrintable(const std::string& text) {
    for (char c : text) {
        // Bytes from 0x80 up fail whether char is signed or not: 0xFF is either -1, below 0x20, or
        // 255, above 0x7E. Newline is the only control character let through, so a tab fails too.
        if (c != '\n' && (c < 0x20 || c > 0x7E)) {
            return false;
        }
    }
    return true;
}

const std::string leveltool = LUMENSPIRE_LEVELTOOL;

} // namespace

TEST(LevelTool, SaysWhatIsWrongWithAPathThatIsNoLevelFile) {
    TempFolder folder;
    // With an empty path, the names below would be relative to the current directory, so the test
    // stops before creating anything there.
    ASSERT_FALSE(folder.path().empty());
    fs::create_directory(folder.path() / "level01.txt");
    // Opening a pipe for reading normally blocks until a writer comes, so a tool that opened it
    // before looking at its type would run into the time limit.
    ASSERT_EQ(mkfifo((folder.path() / "level02.txt").c_str(), 0600), 0);
    const struct {
        const char* arguments;
        const char* message;
    } cases[] = {
        {"make level01.txt", "level01.txt: is a directory"},
        {"check level01.txt", "level01.txt: is a directory"},
        {"show level01.txt", "level01.txt: is a directory"},
        {"make level02.txt", "level02.txt: is not a regular file"},
        {"check level02.txt", "level02.txt: is not a regular file"},
        {"check level03.txt", "level03.txt: cannot be opened"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Outcome outcome = run(folder.path(), leveltool + " " + c.arguments);
        EXPECT_EQ(outcome.exitCode, 1);
        // The message may come on either stream, so both are searched.
        EXPECT_NE((outcome.errors + outcome.output).find(c.message), std::string::npos)
            << outcome.errors << outcome.output;
    }
    EXPECT_TRUE(fs::is_directory(folder.path() / "level01.txt"));
    EXPECT_TRUE(fs::is_fifo(folder.path() / "level02.txt"));
    EXPECT_FALSE(fs::exists(folder.path() / "level01.txt.partial"));
}

TEST(LevelTool, AHugeLineIsNeitherEchoedWholeNorRaw) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string huge = "spirit 5\ntime 5\n";
    // Two well-formed lines come first, then one line of 20,971,520 unprintable bytes.
    huge += std::string(20 * 1024 * 1024, '\x01') + "\n";
    writeFile(folder.path() / "level01.txt", huge);
    Outcome outcome = run(folder.path(), leveltool + " check level01.txt");
    EXPECT_EQ(outcome.exitCode, 1);
    // The limit covers both streams together, and the failure text is itself cut to 400 bytes so
    // that a broken tool can't flood the test log.
    EXPECT_LT(outcome.output.size() + outcome.errors.size(), 400u) << outcome.output.substr(0, 400);
    EXPECT_TRUE(allPrintable(outcome.output + outcome.errors));
    EXPECT_NE(outcome.output.find("level01.txt: is too large for a level file"), std::string::npos)
        << outcome.output.substr(0, 400);
}

// A bad word is quoted by its start only, with every byte that is not plain text escaped.
TEST(LevelFileReader, QuotesOnlyTheEscapedStartOfABadWord) {
    const struct {
        const char* what;
        std::string text;
        const char* quoted;
    } cases[] = {
        {"a long unknown item", std::string(100000, 'z') + "\n",
         "'zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz...'"},
        {"raw bytes", "sp\x01rit\xff 5\n", "'sp\\x01rit\\xff'"},
        {"a long click", "spirit 5\ntime 5\nsolution\n0:0 " + std::string(5000, '9') + ":1\n",
         "'9999999999999999999999999999999999999999...'"},
    };
    for (const auto& c : cases) {
        LevelFile level;
        int line = -1;
        std::string error;
        EXPECT_FALSE(parseLevelText(c.text, level, line, error)) << c.what;
        EXPECT_NE(error.find(c.quoted), std::string::npos)
            << c.what << ": " << error.substr(0, 200);
        // Holds for the whole message, although the bad words run to 100000 and 5000 characters.
        EXPECT_LT(error.size(), 200u) << c.what;
        EXPECT_TRUE(allPrintable(error)) << c.what;
    }
}

TEST(LevelCompile, WritesOnlyIntoAFolderThatExistsAndLeavesNothingAfterAFailure) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Ends in a space so that each case only appends its output name.
    const std::string compile =
        std::string(LUMENSPIRE_LEVEL_COMPILE) + " '" + LUMENSPIRE_SOURCE_DIR + "/data/levels' ";
    fs::create_directory(folder.path() / "table.cpp");
    const struct {
        const char* output;
        const char* message;
    } cases[] = {
        {"missing/deeper/table.cpp", "missing/deeper/table.cpp"},
        {"table.cpp", "table.cpp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        Outcome outcome = run(folder.path(), compile + c.output);
        EXPECT_EQ(outcome.exitCode, 1);
        // Only the part up to the colon is compared; the reason after it is left open here.
        EXPECT_NE(outcome.errors.find(std::string("level_compile: error: cannot write ") +
                                      c.message + ": "),
                  std::string::npos)
            << outcome.errors;
    }
    // The compiler must not create the missing parent folders.
    EXPECT_FALSE(fs::exists(folder.path() / "missing"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "table.cpp"));
    EXPECT_FALSE(fs::exists(folder.path() / "table.cpp.partial"));

    // The same command with a usable name succeeds, which shows that the failures above came from
    // the output path and not from the level data.
    Outcome made = run(folder.path(), compile + "good.cpp");
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    EXPECT_NE(readFile(folder.path() / "good.cpp").find("LevelTable[LEVEL_COUNT]"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(folder.path() / "good.cpp.partial"));
}

// The table is moved into place only over a regular file or onto a new name: a pipe, a link or a
// folder at the output (as a device node would be, which needs no more than a mistyped path when
// run as the superuser) is refused and stays as it was.
TEST(LevelCompile, RefusesAnOutputThatIsNotARegularFileAndLeavesItAsItWas) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string compile =
        std::string(LUMENSPIRE_LEVEL_COMPILE) + " '" + LUMENSPIRE_SOURCE_DIR + "/data/levels' ";
    ASSERT_EQ(mkfifo((folder.path() / "pipe.cpp").c_str(), 0600), 0);
    fs::create_directory(folder.path() / "folder.cpp");
    writeFile(folder.path() / "elsewhere.cpp", "someone else's file");
    fs::create_symlink(folder.path() / "elsewhere.cpp", folder.path() / "link.cpp");
    const struct {
        const char* output;
        fs::file_type kind;
        const char* says;
    } cases[] = {
        {"pipe.cpp", fs::file_type::fifo, "it is a named pipe (FIFO), not a regular file"},
        {"folder.cpp", fs::file_type::directory, "it is a directory, not a regular file"},
        {"link.cpp", fs::file_type::symlink, "it is a symbolic link, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        Outcome outcome = run(folder.path(), compile + c.output);
        EXPECT_EQ(outcome.exitCode, 1);
        // Compares the whole error stream, so any extra line fails too.
        EXPECT_EQ(outcome.errors, std::string("level_compile: error: cannot write ") + c.output +
                                      ": " + c.says + "\n");
        // symlink_status looks at the link itself; status would follow link.cpp and report a
        // regular file.
        EXPECT_EQ(fs::symlink_status(folder.path() / c.output).type(), c.kind);
        EXPECT_FALSE(fs::exists(folder.path() / (std::string(c.output) + ".partial")));
    }
    // Writing through the link would have changed this file while link.cpp still looked untouched.
    EXPECT_EQ(readFile(folder.path() / "elsewhere.cpp"), "someone else's file");
}
