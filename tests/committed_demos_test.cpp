// The demos under tests/demos/ are tests of the whole program: each replays in a fresh run with
// every digest of the game state equal to the recorded one, and ends where its game ended. After
// a change to how the game plays, build/record_demos tests/demos records them again.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/demo.h"
#include "demos/demo_file.h"
#include "tests/child_process.h"
#include "tests/demo_scripts.h"
#include "tests/game_harness.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("CommittedDemos", TEST_PROGRAM);
TEST_KIND("CommittedDemoDrawn", TEST_DRAWN);

namespace fs = std::filesystem;

namespace {

fs::path demoFile(const DemoScript& script) {
    return fs::path(LUMENSPIRE_SOURCE_DIR) / "tests" / "demos" /
           (std::string(script.name) + ".demo");
}

// Replays the script's demo in a child process, every frame drawn or none, and checks that every
// digest agreed and the game ended as its script did.
void replayInStep(const DemoScript& script, bool drawn) {
    const std::string text = readFile(demoFile(script));
    const DemoScan scan = scanDemo({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    ASSERT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
    ASSERT_GE(scan.playableFrames, 120u);
    const int code = runInChildProcess([&] {
        GameRun replay;
        replay.drawEveryFrame(drawn);
        replay.playFrom(demoFile(script).string());
        EXPECT_EQ(replay.run([](Frame&) {}, 20000), 0);
        EXPECT_EQ(replay.demoMessages(), "");
        const DemoReport report = demoReport();
        EXPECT_EQ(report.framesPlayed, scan.playableFrames);
        EXPECT_EQ(report.checksInStep, scan.playableFrames / DEMO_DIGEST_INTERVAL);
        EXPECT_EQ(report.outOfStepAt, 0u);
        std::string problem;
        EXPECT_TRUE(demoScriptEndingHolds(script, problem)) << problem;
    });
    EXPECT_EQ(code, 0);
}

} // namespace

TEST(CommittedDemos, EachReplaysInStepToTheEndOfItsGame) {
    for (int i = 0; i < demoScriptCount; ++i) {
        SCOPED_TRACE(demoScripts[i].name);
        replayInStep(demoScripts[i], false);
    }
}

// Drawing decides nothing of the game: drawn frame for frame, each demo replays with the same
// digests as without drawing.
class CommittedDemoDrawn : public testing::TestWithParam<int> {};

TEST_P(CommittedDemoDrawn, ReplaysInStepWithEveryFrameDrawn) {
#ifdef LUMENSPIRE_SANITIZED
    GTEST_SKIP() << "drawing is the driver's work, which the sanitizers do not look at: the plain "
                    "build shows it";
#endif
    replayInStep(demoScripts[GetParam()], true);
}

INSTANTIATE_TEST_SUITE_P(CommittedDemos, CommittedDemoDrawn, testing::Range(0, demoScriptCount),
                         [](const testing::TestParamInfo<int>& param) {
                             std::string name = demoScripts[param.param].name;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// The program itself checks each demo without drawing it.
TEST(CommittedDemos, TheProgramChecksEachDemoWithoutDrawingIt) {
    TempFolder folder;
    for (int i = 0; i < demoScriptCount; ++i) {
        SCOPED_TRACE(demoScripts[i].name);
        const std::string command = "cd '" + folder.path().string() + "' && XDG_CONFIG_HOME='" +
                                    folder.path().string() + "' " + LUMENSPIRE_PROGRAM +
                                    " --no-draw --play '" + demoFile(demoScripts[i]).string() +
                                    "' --quit-at-end 2>errors.txt >/dev/null";
        const int status = runShell(command);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(readFile(folder.path() / "errors.txt"), "");
    }
}

// As a player or a build script would run it: the program itself, ending with the demo (the
// shortest, as the program paces its frames to the display).
TEST(CommittedDemos, TheProgramPlaysADemoToItsEndAndRefusesAFileThatIsNone) {
    TempFolder folder;
    const fs::path demo = demoFile(demoScripts[1]);
    const std::string command = "cd '" + folder.path().string() + "' && XDG_CONFIG_HOME='" +
                                folder.path().string() + "' " + LUMENSPIRE_PROGRAM + " --play '" +
                                demo.string() + "' --quit-at-end 2>errors.txt >/dev/null";
    const int status = runShell(command);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(folder.path() / "errors.txt"), "");
    // Nothing was written: no settings, no log.
    fs::remove(folder.path() / "errors.txt");
    EXPECT_TRUE(fs::is_empty(folder.path()));

    // A file that is no demo is refused before a window opens, with status 5.
    writeFile(folder.path() / "notes.txt", "not a demo\n");
    const std::string refused = "cd '" + folder.path().string() + "' && XDG_CONFIG_HOME='" +
                                folder.path().string() + "' " + LUMENSPIRE_PROGRAM +
                                " --play notes.txt 2>errors.txt >/dev/null";
    const int refusedStatus = runShell(refused);
    ASSERT_TRUE(WIFEXITED(refusedStatus));
    EXPECT_EQ(WEXITSTATUS(refusedStatus), 5);
    EXPECT_EQ(
        readFile(folder.path() / "errors.txt"),
        "lumenspire: cannot play the demo 'notes.txt': the file is not a demo of this game\n");
}
