#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "errors/error_log.h"
#include "platform/os/failure_reason.h"
#include "platform/os/message_box.h"
#include "tests/child_process.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs work in a child process; its exit code, or -1 when it had not ended after five seconds
// (it is then killed).
int exitCodeWithin5Seconds(const std::function<int()>& work) {
    ChildProcess child([&] { _exit(work()); });
    const int status = child.wait(5000);
    return status == -1 ? -1 : WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

class ErrorLog : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path().empty());
        platform::recordMessageBoxes(&boxes);
        initErrorLog();
    }
    void TearDown() override { platform::recordMessageBoxes(nullptr); }

    fs::path logFile() const { return folder.path() / errorLogName(); }

    TempFolder folder;
    ScopedWorkingDirectory inFolder{folder.path()};
    std::vector<platform::ShownMessageBox> boxes;
};

TEST_F(ErrorLog, IsNamedAfterTheProgramFile) {
    const std::string program = fs::read_symlink("/proc/self/exe").filename().string();
    EXPECT_EQ(std::string(errorLogName()), program + "_error.txt");
}

TEST_F(ErrorLog, ARunWithoutMessagesShowsNothing) {
    reportFatalError();
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(fs::is_empty(folder.path()));
}

TEST_F(ErrorLog, OnlyTheLastMessageIsShownThenTheLogIsGone) {
    logError("DX - no access to main dx driver");
    logError("QPF - bad frequency");
    EXPECT_EQ(readFile(logFile()), "QPF - bad frequency"); // no terminator, no line break
    reportFatalError();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "QPF - bad frequency");
    EXPECT_EQ(boxes[0].caption, "Fatal error");
    EXPECT_FALSE(fs::exists(logFile()));
    reportFatalError();
    EXPECT_EQ(boxes.size(), 1u) << "shown once";
}

TEST_F(ErrorLog, LeftoversAreShownUpTo199BytesAndDeleted) {
    std::string longText;
    for (int i = 0; i < 300; ++i) {
        longText += static_cast<char>('a' + i % 26);
    }
    const struct {
        const char* label;
        std::string leftover, shown;
    } cases[] = {
        {"300 bytes", longText, longText.substr(0, 199)},
        {"empty", "", ""},
        {"exactly 199", longText.substr(0, 199), longText.substr(0, 199)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        boxes.clear();
        writeFile(logFile(), c.leftover);
        reportFatalError();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.shown);
        EXPECT_EQ(boxes[0].caption, "Fatal error");
        EXPECT_FALSE(fs::exists(logFile()));
    }
}

TEST_F(ErrorLog, ALongMessageIsCutTo199Characters) {
    const std::string text(250, 'x');
    logError(text.c_str());
    EXPECT_EQ(readFile(logFile()), std::string(199, 'x'));
}

TEST_F(ErrorLog, TheLogGoesToTheCurrentWorkingDirectory) {
    TempFolder elsewhere;
    ScopedWorkingDirectory inElsewhere(elsewhere.path());
    logError("HWND - CreateWindowEx failed");
    EXPECT_EQ(readFile(elsewhere.path() / errorLogName()), "HWND - CreateWindowEx failed");
    EXPECT_FALSE(fs::exists(logFile()));
    reportFatalError();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "HWND - CreateWindowEx failed");
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
}

} // namespace

namespace {

// A pipe or device where the log goes is no log: reading or writing it must not wait for a peer.
TEST_F(ErrorLog, APipeInThePlaceOfTheLogIsNoLog) {
    ASSERT_EQ(mkfifo(logFile().c_str(), 0600), 0);
    EXPECT_EQ(exitCodeWithin5Seconds([&] {
                  reportFatalError();
                  return static_cast<int>(boxes.size());
              }),
              0)
        << "an empty report, at once";
    EXPECT_EQ(exitCodeWithin5Seconds([] {
                  logError("DX - no access to main dx driver");
                  return 7;
              }),
              7)
        << "logging returns at once";
    EXPECT_TRUE(fs::is_fifo(logFile())) << "the pipe is left alone";
}

} // namespace

namespace {

// A link at the log's name leads to a file of the player's: the message never goes through it,
// and a leftover link is neither shown nor deleted. The message still reaches the box.
TEST_F(ErrorLog, ALinkInThePlaceOfTheLogIsNeverWrittenThroughOrDeleted) {
    const fs::path victim = folder.path() / "victim.txt";
    const struct {
        const char* label;
        std::function<void()> make;
    } links[] = {
        {"a symbolic link", [&] { fs::create_symlink(victim, logFile()); }},
        {"a symbolic link to nowhere yet",
         [&] { fs::create_symlink(folder.path() / "new.txt", logFile()); }},
        {"a hard link", [&] { fs::create_hard_link(victim, logFile()); }},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.label);
        boxes.clear();
        std::error_code ignored;
        fs::remove(logFile(), ignored);
        writeFile(victim, "the player's own");
        link.make();
        initErrorLog();
        logError("HWND - ChangeDisplaySettings failed");
        reportFatalError();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "HWND - ChangeDisplaySettings failed");
        // As a leftover of an earlier run.
        initErrorLog();
        reportFatalError();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_EQ(readFile(victim), "the player's own");
        EXPECT_FALSE(fs::exists(folder.path() / "new.txt"));
        EXPECT_TRUE(fs::exists(fs::symlink_status(logFile()))) << "the link stays";
    }
}

// A log that cannot be written (here a folder stands in its place, which stops even the
// superuser) still reaches the box, and nothing in the way is touched.
TEST_F(ErrorLog, AMessageThatCannotBeWrittenIsStillShown) {
    fs::create_directory(logFile());
    logError("DX - no access to main dx driver");
    logError("HWND - CreateWindowEx failed");
    reportFatalError();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "HWND - CreateWindowEx failed");
    EXPECT_EQ(boxes[0].caption, "Fatal error");
    EXPECT_TRUE(fs::is_directory(logFile()));
    reportFatalError();
    EXPECT_EQ(boxes.size(), 1u) << "shown once";
}

} // namespace

namespace {

// The log keeps the message's own text; the box shows it with why the platform failed on the line
// below, as the platform said at the time of the message, and standard error adds the same. A
// leftover of an earlier run has no reason to give.
TEST_F(ErrorLog, TheBoxAndStandardErrorAlsoGetThePlatformsReason) {
    platform::setFailureReason("no display was found");
    logError("HWND - CreateWindowEx failed");
    platform::setFailureReason("something later");
    EXPECT_EQ(readFile(logFile()), "HWND - CreateWindowEx failed");
    testing::internal::CaptureStderr();
    reportFatalError();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Fatal error: HWND - CreateWindowEx failed (no display was found)\n");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "HWND - CreateWindowEx failed");
    EXPECT_EQ(boxes[0].shown, "HWND - CreateWindowEx failed\nno display was found");

    writeFile(logFile(), "QPF - bad frequency");
    testing::internal::CaptureStderr();
    reportFatalError();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Fatal error: QPF - bad frequency\n");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].shown, "QPF - bad frequency");
}

} // namespace

namespace {

// Another run of the game in the same folder, here a child process, logs a message and holds the
// log until told to end: while it lasts, this run neither shows nor deletes that live message, and
// its own message reaches its own box without touching the file. Once the other run is gone, what
// it left behind is a leftover like any other.
TEST_F(ErrorLog, ALogHeldByAnotherRunIsLeftAlone) {
    int logged[2];
    int release[2];
    ASSERT_EQ(pipe(logged), 0);
    ASSERT_EQ(pipe(release), 0);
    ChildProcess other([&] {
        initErrorLog();
        logError("DX - no access to main dx driver");
        char c = 'l';
        (void)!write(logged[1], &c, 1);
        (void)!read(release[0], &c, 1);
        _exit(0); // ended before its report, as a run whose box is still up
    });
    ASSERT_GT(other.pid(), 0);
    char c = 0;
    ASSERT_EQ(read(logged[0], &c, 1), 1);

    reportFatalError();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(readFile(logFile()), "DX - no access to main dx driver");

    logError("QPF - bad frequency");
    EXPECT_EQ(readFile(logFile()), "DX - no access to main dx driver");
    reportFatalError();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "QPF - bad frequency");
    EXPECT_EQ(readFile(logFile()), "DX - no access to main dx driver");

    ASSERT_EQ(write(release[1], &c, 1), 1);
    ASSERT_NE(other.wait(), -1);
    reportFatalError();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "DX - no access to main dx driver");
    EXPECT_FALSE(fs::exists(logFile()));
    for (int end : {logged[0], logged[1], release[0], release[1]}) {
        close(end);
    }
}

} // namespace
