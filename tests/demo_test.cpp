// Demos through the real program: a game recorded in one run plays again in a fresh run frame
// for frame, and a demo that is changed, cut off or not a demo at all is told apart.

#include <SDL.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/game_digest.h"
#include "app/shell.h"
#include "demos/demo_file.h"
#include "errors/exit_status.h"
#include "frame/game_state.h"
#include "launcher/launcher_controls.h"
#include "platform/os/faults.h"
#include "platform/os/picture.h"
#include "puzzle/levels.h"
#include "settings/settings.h"
#include "tests/child_process.h"
#include "tests/game_harness.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("Demo", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

// How a run ended, as the recording run writes it down for the replay to compare with.
struct Ending {
    uint64_t digest = 0;
    GameCounters counters;
    int32_t gameState = 0;
    int frames = 0;
};

void writeEnding(const fs::path& file, int frames) {
    Ending ending{currentGameDigest(currentRun()), currentRun().game.progress.counters,
                  currentRun().GameState, frames};
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(&ending), sizeof ending);
}

Ending readEnding(const fs::path& file) {
    Ending ending;
    std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(&ending), sizeof ending);
    return ending;
}

// A player who moves the mouse about, holds keys and buttons and turns the wheel; the frame
// time changes along the way, as a real clock's would.
void playAbout(Frame& frame) {
    const int n = frame.number;
    frame.moveMouse((n * 7) % 23 - 11, (n * 5) % 17 - 8);
    if (n % 45 == 10) {
        frame.keyDown(SDL_SCANCODE_LEFT);
    }
    if (n % 45 == 30) {
        frame.keyUp(SDL_SCANCODE_LEFT);
    }
    if (n % 70 == 20) {
        frame.buttonDown(SDL_BUTTON_LEFT);
    }
    if (n % 70 == 24) {
        frame.buttonUp(SDL_BUTTON_LEFT);
    }
    if (n % 100 == 50) {
        frame.turnWheel(-1);
    }
}

// Records a game of the given length in a fresh process, started as asked and played by the
// script; its ending goes beside the demo.
void recordInChild(const fs::path& demo, int frames, int32_t size = 0, const TowerRun& start = {},
                   const std::function<void(Frame&)>& script = playAbout) {
    const int code = runInChildProcess([&] {
        GameRun run;
        run.storeSettings(size, 2, 1);
        run.setMilliseconds(987654);
        run.startWith(start);
        run.recordTo(demo.string());
        run.run(script, frames);
        EXPECT_EQ(run.demoMessages(), "");
        writeEnding(demo.string() + ".ending", run.framesRendered());
    });
    ASSERT_EQ(code, 0) << "the recording run failed";
}

std::vector<uint8_t> readBytes(const fs::path& file) {
    const std::string text = readFile(file);
    return {text.begin(), text.end()};
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
    writeFile(file, std::string(bytes.begin(), bytes.end()));
}

// The demo written again with one frame changed by change.
std::vector<uint8_t> rewritten(const std::vector<uint8_t>& bytes, uint32_t frameNumber,
                               const std::function<void(DemoFrame&)>& change,
                               const std::function<void(DemoHeader&)>& changeHeader = {}) {
    const DemoScan scan = scanDemo(bytes);
    DemoHeader header = scan.header;
    if (changeHeader) {
        changeHeader(header);
    }
    std::vector<uint8_t> out(DEMO_HEADER_MAX);
    out.resize(encodeDemoHeader(header, out.data()));
    static DemoChunkWriter writer;
    writer = DemoChunkWriter();
    DemoFrameReader reader(bytes, scan);
    DemoFrame frame;
    while (reader.next(frame)) {
        if (reader.framesRead() == frameNumber) {
            change(frame);
        }
        if (writer.add(frame)) {
            const auto chunk = writer.seal();
            out.insert(out.end(), chunk.begin(), chunk.end());
        }
    }
    if (!writer.empty()) {
        const auto chunk = writer.seal();
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    uint8_t end[DEMO_END_SIZE];
    out.insert(out.end(), end, end + encodeDemoEnd(writer.framesAdded(), end));
    return out;
}

// Bytes this process has read through system calls, as the kernel counts them; -1 where it does
// not.
int64_t bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string name;
    int64_t value = 0;
    while (io >> name >> value) {
        if (name == "rchar:") {
            return value;
        }
    }
    return -1;
}

// Every file under a folder with its inode, its time and its text: a file written again, even
// with the same text, shows.
std::string filesUnder(const fs::path& folder) {
    std::string listing;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status {};
        if (entry.is_regular_file() && stat(entry.path().c_str(), &status) == 0) {
            listing += entry.path().string() + " " + std::to_string(status.st_ino) + " " +
                       std::to_string(status.st_mtim.tv_sec) + "." +
                       std::to_string(status.st_mtim.tv_nsec) + "\n" + readFile(entry.path());
        }
    }
    return listing;
}

} // namespace

// The replay runs with other stored settings, another millisecond clock and a live player who
// moves and clicks: none of it reaches the game, and every digest agrees.
TEST(Demo, ARecordedGameReplaysInAFreshRunFrameForFrame) {
    TempFolder folder;
    const fs::path demo = folder.path() / "game.demo";
    recordInChild(demo, 300, 1);
    const Ending recorded = readEnding(demo.string() + ".ending");
    ASSERT_EQ(recorded.frames, 301); // the harness closes the window after the 300th
    const DemoScan scan = scanDemo(readBytes(demo));
    ASSERT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
    EXPECT_EQ(scan.header.seed, 987654u);
    EXPECT_EQ(scan.header.resolutionIndex, 1);
    EXPECT_EQ(scan.header.colorDepth, 32);
    EXPECT_EQ(scan.header.filtering, 1);

    GameRun replay;
    replay.storeSettings(2, 0, 0);
    replay.setMilliseconds(5);
    replay.playFrom(demo.string());
    const std::string storedBefore = filesUnder(replay.configFolder());
    ASSERT_NE(storedBefore, "");
    int width = 0, height = 0;
    const int code = replay.run([&](Frame& frame) {
        frame.moveMouse(50, -30);
        if (frame.number % 20 == 0) {
            frame.buttonDown(SDL_BUTTON_LEFT);
            frame.keyDown(SDL_SCANCODE_RIGHT);
        }
        if (frame.number == 100) {
            frame.size(width, height);
        }
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(replay.demoMessages(), "");
    EXPECT_EQ(replay.framesRendered(), 301);
    EXPECT_EQ(width, 800); // the demo's size, not the stored one
    EXPECT_EQ(height, 600);
    const DemoReport report = demoReport();
    EXPECT_EQ(report.framesPlayed, 301u);
    EXPECT_EQ(report.checksInStep, 5u);
    EXPECT_EQ(report.outOfStepAt, 0u);
    EXPECT_EQ(currentGameDigest(currentRun()), recorded.digest);
    const GameCounters& counters = currentRun().game.progress.counters;
    EXPECT_EQ(std::memcmp(&counters, &recorded.counters, sizeof counters), 0);
    EXPECT_EQ(currentRun().GameState, recorded.gameState);
    // The player's stored choices are neither taken nor touched.
    EXPECT_EQ(currentRun().settings.resolutionIndex, 1);
    EXPECT_EQ(filesUnder(replay.configFolder()), storedBefore);
}

// A run of generated towers replays as it was recorded on another day and another clock: the
// demo holds the run the command line started and the day, which the tower of the day chosen on
// the title screen takes too.
TEST(Demo, ARunOfGeneratedTowersReplaysInStepOnAnotherDayAndClock) {
    const auto pressT = [](Frame& frame) {
        if (frame.number == 30) {
            frame.keyDown(SDL_SCANCODE_T);
        } else if (frame.number == 34) {
            frame.keyUp(SDL_SCANCODE_T);
        } else if (frame.number > 200) {
            playAbout(frame);
        }
    };
    const struct {
        const char* label;
        TowerRun start;
        std::function<void(Frame&)> script;
    } cases[] = {
        {"--endless", {RUN_ENDLESS}, playAbout},
        {"--daily", {RUN_DAILY}, playAbout},
        {"T on the title screen", {}, pressT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path demo = folder.path() / "run.demo";
        recordInChild(demo, 400, 0, c.start, c.script);
        const Ending recorded = readEnding(demo.string() + ".ending");
        const DemoScan scan = scanDemo(readBytes(demo));
        ASSERT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
        EXPECT_EQ(scan.header.runKind, c.start.kind);
        EXPECT_EQ(scan.header.runPlace, c.start.kind == RUN_LEVELS ? 0 : 1);
        EXPECT_EQ(scan.header.runDay, 20261219u); // the recording's test clock
        if (c.start.kind == RUN_DAILY) {
            EXPECT_EQ(scan.header.runSeed, 20261219u);
        }

        GameRun replay;
        replay.setDate(2030, 1, 1);
        replay.setMilliseconds(5);
        replay.playFrom(demo.string());
        EXPECT_EQ(replay.run([](Frame&) {}), 0);
        EXPECT_EQ(replay.demoMessages(), "");
        EXPECT_EQ(demoReport().outOfStepAt, 0u);
        EXPECT_EQ(demoReport().checksInStep, 6u);
        EXPECT_EQ(currentRun().game.run.kind,
                  c.start.kind == RUN_LEVELS ? RUN_DAILY : c.start.kind);
        EXPECT_EQ(currentGameDigest(currentRun()), recorded.digest);
    }
}

// Each change to the input of one frame: the replay goes out of step at the first digest after
// it, says so, and a replay asked to end then ends with status 3.
TEST(Demo, ADemoWithOneInputChangedGoesOutOfStepAtItsFrame) {
    TempFolder folder;
    const fs::path demo = folder.path() / "game.demo";
    recordInChild(demo, 200);
    const std::vector<uint8_t> bytes = readBytes(demo);
    const fs::path changed = folder.path() / "changed.demo";
    writeBytes(changed, rewritten(bytes, 100, [](DemoFrame& frame) { frame.mouse.dx += 1; }));

    GameRun replay;
    replay.playFrom(changed.string());
    EXPECT_EQ(replay.run([](Frame&) {}), 3);
    EXPECT_EQ(replay.demoMessages(),
              "lumenspire: demo '" + changed.string() +
                  "': the replay went out of step between frame 61 and frame 120 (the game state "
                  "differs at frame 120)\n");
    EXPECT_EQ(demoReport().checksInStep, 1u);
    EXPECT_EQ(demoReport().outOfStepAt, 120u);
    EXPECT_EQ(demoReport().framesPlayed, 201u); // it plays on to its end
}

// A demo from another version of the game plays, with a word that it may not stay in step. The
// version is text from the file: a byte that a terminal would take as a command (clearing the
// screen, a line of its own) is printed escaped.
TEST(Demo, ADemoOfAnotherGameVersionPlaysWithAWarning) {
    TempFolder folder;
    const fs::path demo = folder.path() / "game.demo";
    recordInChild(demo, 130);
    const struct {
        const char* version;
        const char* printed;
    } cases[] = {
        {"0.9", "0.9"},
        {"\x1b[2J\x1b[31mFAKE\nlumenspire: ok\a", "\\x1b[2J\\x1b[31mFAKE\\x0alumenspire: ok\\x07"},
        {"\\x41\x7f\xc3\xa9", "\\x5cx41\\x7f\\xc3\\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printed);
        const fs::path other = folder.path() / "other.demo";
        writeBytes(other,
                   rewritten(
                       readBytes(demo), 0, [](DemoFrame&) {},
                       [&](DemoHeader& header) { std::strcpy(header.gameVersion, c.version); }));
        const int code = runInChildProcess([&] {
            GameRun replay;
            replay.playFrom(other.string());
            EXPECT_EQ(replay.run([](Frame&) {}), 0);
            EXPECT_EQ(replay.demoMessages(), "lumenspire: demo '" + other.string() +
                                                 "' was recorded by version " + c.printed +
                                                 " of the game, not this one (" LUMENSPIRE_VERSION
                                                 "); it may go out of step\n");
            EXPECT_EQ(demoReport().checksInStep, 2u);
        });
        EXPECT_EQ(code, 0);
    }
}

// A replay whose game ends before the recorded one did has left the recording, even between two
// digests.
TEST(Demo, AReplayWhoseGameEndsBeforeTheDemoDoesIsOutOfStep) {
    TempFolder folder;
    const fs::path source = fs::path(LUMENSPIRE_SOURCE_DIR) / "tests" / "demos" / "game-over.demo";
    const std::vector<uint8_t> bytes = readBytes(source);
    const DemoScan scan = scanDemo(bytes);
    ASSERT_EQ(scan.problem, DEMO_OK);
    // The same game with 20 more frames after its EXIT, and the digest after the end dropped.
    std::vector<uint8_t> longer;
    {
        static DemoChunkWriter writer;
        writer = DemoChunkWriter();
        DemoFrameReader reader(bytes, scan);
        DemoFrame frame;
        longer.resize(DEMO_HEADER_MAX);
        longer.resize(encodeDemoHeader(scan.header, longer.data()));
        auto add = [&](const DemoFrame& f) {
            if (writer.add(f)) {
                const auto chunk = writer.seal();
                longer.insert(longer.end(), chunk.begin(), chunk.end());
            }
        };
        while (reader.next(frame)) {
            add(frame);
        }
        frame.hasDigest = false;
        for (int i = 0; i < 20; ++i) {
            add(frame);
        }
        const auto chunk = writer.seal();
        longer.insert(longer.end(), chunk.begin(), chunk.end());
        uint8_t end[DEMO_END_SIZE];
        longer.insert(longer.end(), end, end + encodeDemoEnd(writer.framesAdded(), end));
    }
    const fs::path demo = folder.path() / "longer.demo";
    writeBytes(demo, longer);
    GameRun replay;
    replay.playFrom(demo.string());
    EXPECT_EQ(replay.run([](Frame&) {}, 20000), 3);
    // The recording closed its window in the frame that chose EXIT; the replay's game goes on to
    // the next, where the game ends itself.
    const std::string ended = std::to_string(scan.playableFrames + 1);
    EXPECT_EQ(replay.demoMessages(),
              "lumenspire: demo '" + demo.string() +
                  "': the replay went out of step: the game ended at frame " + ended +
                  ", where the recorded one went on to frame " +
                  std::to_string(scan.playableFrames + 20) + "\n");
    EXPECT_EQ(demoReport().outOfStepAt, scan.playableFrames + 1);
}

// A recording cut short (killed, a full disk) plays up to its last whole chunk, in step, and a
// replay asked to end then ends with status 4: the demo was not played to its end.
TEST(Demo, ATruncatedDemoPlaysUpToItsEnd) {
    TempFolder folder;
    const fs::path demo = folder.path() / "game.demo";
    recordInChild(demo, 200);
    std::vector<uint8_t> bytes = readBytes(demo);
    const DemoScan whole = scanDemo(bytes);
    ASSERT_EQ(whole.playableFrames, 201u);
    bytes.resize(bytes.size() * 2 / 3);
    const DemoScan cut = scanDemo(bytes);
    ASSERT_EQ(cut.problem, DEMO_CUT_OFF);
    ASSERT_GT(cut.playableFrames, 60u);
    writeBytes(demo, bytes);

    GameRun replay;
    replay.playFrom(demo.string());
    EXPECT_EQ(replay.run([](Frame&) {}), 4);
    const std::string played = std::to_string(cut.playableFrames);
    EXPECT_EQ(replay.demoMessages(), "lumenspire: demo '" + demo.string() +
                                         "': the demo is cut off in the chunk from frame " +
                                         std::to_string(cut.playableFrames + 1) +
                                         "; it plays up to frame " + played + "\n");
    EXPECT_EQ(demoReport().framesPlayed, cut.playableFrames);
    EXPECT_EQ(demoReport().checksInStep, cut.playableFrames / 60);
    EXPECT_EQ(demoReport().outOfStepAt, 0u);
    EXPECT_EQ(static_cast<uint32_t>(replay.framesRendered()), cut.playableFrames);
}

// A game that crashes leaves a demo that plays up to the frame it crashed after.
TEST(Demo, AGameThatCrashesLeavesADemoUpToTheCrash) {
    const struct {
        const char* label;
        void (*crash)();
    } cases[] = {
        {"abort", [] { std::abort(); }},
        // A write into a page that may only be read: a real fault, which no sanitizer
        // intercepts before the signal.
        {"bad memory access",
         [] {
             void* page = mmap(nullptr, 4096, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
             *static_cast<volatile int*>(page) = 1;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path demo = folder.path() / "game.demo";
        const int code = runInChildProcess([&] {
            GameRun run;
            run.recordTo(demo.string());
            run.run([&](Frame& frame) {
                playAbout(frame);
                if (frame.number == 95) {
                    c.crash();
                }
            });
        });
        EXPECT_NE(code, 0);
        const DemoScan scan = scanDemo(readBytes(demo));
        EXPECT_EQ(scan.problem, DEMO_NO_END);
        EXPECT_EQ(scan.playableFrames, 95u);

        const int replayed = runInChildProcess([&] {
            GameRun replay;
            replay.playFrom(demo.string());
            EXPECT_EQ(replay.run([](Frame&) {}), 4); // in step, but without its end
            EXPECT_EQ(demoReport().framesPlayed, 95u);
            EXPECT_EQ(demoReport().checksInStep, 1u);
            EXPECT_EQ(demoReport().outOfStepAt, 0u);
        });
        EXPECT_EQ(replayed, 0);
    }
}

// What is no demo to play is refused before a window opens, with status 5 and the reason: a file
// of another kind or of an older format, a missing one, and whatever is no regular file, which is
// neither waited on (a pipe without a writer) nor read (a device that never ends); a file too
// large is refused by its size, before a byte of it is read.
TEST(Demo, WhatIsNoDemoToPlayIsRefusedWithoutWaitingOrReadingIt) {
    TempFolder folder;
    DemoHeader header;
    header.formatVersion = 0;
    std::vector<uint8_t> older(DEMO_HEADER_MAX);
    older.resize(encodeDemoHeader(header, older.data()));
    const fs::path oldDemo = folder.path() / "old.demo";
    writeBytes(oldDemo, older);
    const fs::path foreign = folder.path() / "picture.png";
    writeFile(foreign, "\x89PNG\r\n\x1a\n and then some");
    const fs::path pipe = folder.path() / "pipe.demo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path huge = folder.path() / "huge.demo";
    writeFile(huge, "");
    fs::resize_file(huge, 600u << 20); // sparse: it takes no room
    const struct {
        fs::path file;
        std::string says;
    } cases[] = {
        {oldDemo, "the demo is of format version 0, which this game no longer plays (it plays "
                  "versions 1 to 2)"},
        {foreign, "the file is not a demo of this game"},
        {folder.path() / "missing.demo", "No such file or directory"},
        {folder.path(), "it is a directory, not a regular file"},
        {pipe, "it is a named pipe (FIFO), not a regular file"},
        {"/dev/zero", "it is a character device, not a regular file"},
        {huge, "the file is too large to be a demo (629145600 bytes; a demo is at most "
               "536870912)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const int code = runInChildProcess([&] {
            alarm(30); // a refusal that waits ends the child, and the test fails
            GameRun replay;
            replay.playFrom(c.file.string());
            const int64_t readBefore = bytesReadSoFar();
            EXPECT_EQ(replay.run([](Frame&) {}), 5);
            if (readBefore >= 0) {
                EXPECT_LT(bytesReadSoFar() - readBefore, 1 << 20);
            }
            EXPECT_EQ(replay.framesRendered(), 0);
            EXPECT_EQ(replay.demoMessages(), "lumenspire: cannot play the demo '" +
                                                 c.file.string() + "': " + c.says + "\n");
        });
        EXPECT_EQ(code, 0);
    }
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
}

// ESC ends a replay at once; the game goes on live from the menu.
TEST(Demo, EscapeEndsTheReplayAndTheMenuFollows) {
    TempFolder folder;
    const fs::path demo = folder.path() / "game.demo";
    recordInChild(demo, 200);
    GameRun replay;
    replay.playFrom(demo.string(), false);
    int livePasses = 0;
    const int code = replay.run(
        [&](Frame& frame) {
            if (frame.number == 70) {
                frame.keyDown(SDL_SCANCODE_ESCAPE);
            }
            if (frame.number > 71) {
                EXPECT_FALSE(demoPlaying());
                EXPECT_EQ(currentRun().GameState, STATE_MENU);
                ++livePasses;
            }
        },
        120);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(replay.demoMessages(), "");
    EXPECT_EQ(demoReport().framesPlayed, 71u); // the pass that saw ESC took its frame time
    EXPECT_EQ(demoReport().checksInStep, 1u);
    EXPECT_GT(livePasses, 40);
}

// A recording cut short stops with its reason and the game plays on to its end; the run then ends
// with the status of a demo cut short, and says why once more. A limit on the size of files
// stands in for a full disk: the header fits, the first chunk does not. The terminal closing
// (SIGHUP) ends the game as the terminate signal does, the recording saved with its end record.
TEST(Demo, ARecordingCutShortEndsTheRunWithItsStatusAndReason) {
    TempFolder folder;
    const fs::path demo = folder.path() / "game.demo";
    int code = runInChildProcess([&] {
        GameRun run;
        run.recordTo(demo.string());
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit before = limit;
        limit.rlim_cur = 150;
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_EQ(run.run(
                      [&](Frame& frame) {
                          // A key and a long move in every frame: the first chunk is long.
                          frame.keyDown(SDL_SCANCODE_A + frame.number % 26);
                          frame.moveMouse(1000 + frame.number, -1000);
                          if (frame.number == 40) {
                              setrlimit(RLIMIT_FSIZE, &before); // room for the messages
                          }
                      },
                      100),
                  EXIT_STATUS_DEMO_CUT_SHORT);
        EXPECT_EQ(run.framesRendered(), 101);
        const std::string stopped = "stopped after frame 30: " + std::string(strerror(EFBIG));
        EXPECT_EQ(run.demoMessages(), "lumenspire: the recording to '" + demo.string() + "' " +
                                          stopped + "\nlumenspire: the recording to '" +
                                          demo.string() + "' is cut short: it " + stopped + "\n");
    });
    EXPECT_EQ(code, 0);
    DemoScan scan = scanDemo(readBytes(demo));
    EXPECT_EQ(scan.problem, DEMO_CUT_OFF);
    EXPECT_EQ(scan.playableFrames, 0u);

    code = runInChildProcess([&] {
        GameRun run;
        run.recordTo(demo.string());
        EXPECT_EQ(run.run(
                      [](Frame& frame) {
                          if (frame.number == 75) {
                              kill(getpid(), SIGHUP);
                          }
                      },
                      200),
                  EXIT_STATUS_DEMO_CUT_SHORT);
        EXPECT_LT(run.framesRendered(), 80);
        EXPECT_EQ(run.demoMessages(), "lumenspire: the recording to '" + demo.string() +
                                          "' is cut short: the hangup signal (SIGHUP) ended the "
                                          "game after frame 75\n");
    });
    EXPECT_EQ(code, 0) << "the hangup killed the run";
    scan = scanDemo(readBytes(demo));
    EXPECT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
    EXPECT_GE(scan.playableFrames, 75u);
}

// A stored filtering the launcher cannot choose is drawn unfiltered: a recording made with one
// holds the filtering the game drew with, and replays; a recording of an older game that holds
// such a value plays as well.
TEST(Demo, AnyStoredFilteringMakesADemoThatReplays) {
    TempFolder folder;
    for (const int32_t stored : {9, -1}) {
        SCOPED_TRACE(stored);
        const fs::path demo = folder.path() / ("filtering" + std::to_string(stored) + ".demo");
        const int code = runInChildProcess([&] {
            GameRun run;
            run.storeSettings(0, 2, stored);
            run.recordTo(demo.string());
            run.run(playAbout, 130);
        });
        ASSERT_EQ(code, 0);
        const std::vector<uint8_t> bytes = readBytes(demo);
        const DemoScan scan = scanDemo(bytes);
        ASSERT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
        EXPECT_EQ(scan.header.filtering, 0);
        const fs::path older = folder.path() / ("older" + std::to_string(stored) + ".demo");
        writeBytes(older, rewritten(
                              bytes, 0, [](DemoFrame&) {},
                              [&](DemoHeader& header) { header.filtering = stored; }));
        for (const fs::path& played : {demo, older}) {
            SCOPED_TRACE(played.filename().string());
            const int replayed = runInChildProcess([&] {
                GameRun replay;
                replay.playFrom(played.string());
                EXPECT_EQ(replay.run([](Frame&) {}), EXIT_STATUS_OK) << replay.demoMessages();
                EXPECT_EQ(demoReport().checksInStep, 2u);
            });
            EXPECT_EQ(replayed, 0);
        }
    }
}

// Nothing is written at the recording's path before the game itself starts: a run that ends at
// the launcher, or whose start fails, leaves an old file as it was and makes no new one. Once the
// game starts, the old file holds the new game.
TEST(Demo, ARunThatNeverStartsTheGameLeavesTheRecordingPathAsItWas) {
    const struct {
        const char* label;
        bool oldFile;
        bool quitAtLauncher;
        bool startFails;
        int exitCode;
    } cases[] = {
        {"a new path, quit at the launcher", false, true, false, 0},
        {"an old demo, quit at the launcher", true, true, false, 0},
        {"an old demo, a start that fails", true, false, true, 1},
        {"a new path, a start that fails", false, false, true, 1},
        {"an old demo, the game starts", true, false, false, 0},
    };
    const std::string old =
        readFile(fs::path(LUMENSPIRE_SOURCE_DIR) / "tests" / "demos" / "give-up.demo");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        const fs::path file = folder.path() / "old.demo";
        if (c.oldFile) {
            writeFile(file, old);
        }
        const std::string before = filesUnder(folder.path());
        const int code = runInChildProcess([&] {
            GameRun run;
            run.recordTo(file.string());
            if (c.quitAtLauncher) {
                run.setLauncherScript([](LauncherFrame& frame) {
                    if (frame.number == 1) {
                        frame.press(CONTROL_QUIT);
                    }
                });
            }
            if (c.startFails) {
                platform::injectFault(platform::FAULT_WINDOW_CREATE);
            }
            EXPECT_EQ(run.run([](Frame& frame) { frame.closeWindow(); }), c.exitCode);
            EXPECT_EQ(run.demoMessages(), "");
        });
        EXPECT_EQ(code, 0);
        if (c.quitAtLauncher || c.startFails) {
            EXPECT_EQ(filesUnder(folder.path()), before);
            EXPECT_EQ(fs::exists(file), c.oldFile);
        } else {
            const DemoScan scan = scanDemo(readBytes(file));
            EXPECT_EQ(scan.problem, DEMO_OK) << describeDemoProblem(scan);
            EXPECT_EQ(scan.playableFrames, 1u);
        }
    }
}

// A path that cannot take a recording is refused before anything starts, with status 5 and the
// reason, and is left as it was: a pipe (opening it would wait for a reader), a device, a folder,
// a folder that is not there, a link that leads nowhere.
TEST(Demo, APathThatCannotTakeARecordingIsRefusedBeforeTheGameStarts) {
    TempFolder folder;
    const fs::path pipe = folder.path() / "pipe.demo";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const fs::path link = folder.path() / "link.demo";
    fs::create_symlink(folder.path() / "nowhere" / "game.demo", link);
    const struct {
        fs::path file;
        std::string says;
    } cases[] = {
        {pipe, "it is a named pipe (FIFO), not a regular file"},
        {"/dev/null", "it is a character device, not a regular file"},
        {folder.path(), "it is a directory, not a regular file"},
        {folder.path() / "no-such-folder" / "game.demo", "No such file or directory"},
        {link, "it is a symbolic link that leads nowhere"},
    };
    const std::string before = filesUnder(folder.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        const int code = runInChildProcess([&] {
            alarm(30); // a refusal that waits ends the child, and the test fails
            GameRun run;
            run.recordTo(c.file.string());
            EXPECT_EQ(run.run([](Frame&) {}), 5);
            EXPECT_EQ(run.framesRendered(), 0);
            EXPECT_EQ(run.launcherFramesShown(), 0);
            EXPECT_EQ(run.demoMessages(),
                      "lumenspire: cannot record to '" + c.file.string() + "': " + c.says + "\n");
        });
        EXPECT_EQ(code, 0);
    }
    EXPECT_EQ(filesUnder(folder.path()), before);
    EXPECT_EQ(fs::status(pipe).type(), fs::file_type::fifo);
    EXPECT_EQ(fs::symlink_status(link).type(), fs::file_type::symlink);
    EXPECT_FALSE(fs::exists(folder.path() / "nowhere"));
}

// A replay asked to end the program that is ended before the demo's end says how, and ends with
// status 4: a signal from outside, the close box, ESC.
TEST(Demo, AReplayEndedBeforeTheDemoEndsSaysHowAndIsCutShort) {
    TempFolder folder;
    const fs::path demo = folder.path() / "game.demo";
    recordInChild(demo, 200);
    const struct {
        const char* label;
        void (*end)(Frame&);
        const char* says; // what follows the frame number
    } cases[] = {
        {"the terminate signal", [](Frame&) { std::raise(SIGTERM); },
         "the replay was interrupted by the terminate signal (SIGTERM) at frame "},
        {"the interrupt signal", [](Frame&) { std::raise(SIGINT); },
         "the replay was interrupted by the interrupt signal (SIGINT) at frame "},
        {"the close box", [](Frame& frame) { frame.closeWindow(); },
         "the replay was interrupted at frame "},
        {"ESC", [](Frame& frame) { frame.keyDown(SDL_SCANCODE_ESCAPE); },
         "ESC ended the replay at frame "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int code = runInChildProcess([&] {
            GameRun replay;
            replay.playFrom(demo.string());
            EXPECT_EQ(replay.run([&](Frame& frame) {
                if (frame.number == 50) {
                    c.end(frame);
                }
            }),
                      4);
            const uint32_t played = demoReport().framesPlayed;
            EXPECT_GE(played, 50u);
            EXPECT_LE(played, 51u);
            EXPECT_EQ(replay.demoMessages(), "lumenspire: demo '" + demo.string() + "': " + c.says +
                                                 std::to_string(played) +
                                                 ", before the demo's end at frame 201\n");
        });
        EXPECT_EQ(code, 0);
    }
}

// snapshot draws any frame of a demo as the recording run showed it.
TEST(Demo, SnapshotDrawsAFrameOfADemoAsTheGameShowedIt) {
    TempFolder folder;
    const fs::path demo = folder.path() / "game.demo";
    const fs::path shown = folder.path() / "shown.raw";
    const int recorded = runInChildProcess([&] {
        GameRun run;
        // Every frame drawn here; snapshot draws only the one it keeps, which must not matter.
        run.drawEveryFrame();
        run.recordTo(demo.string());
        run.run(
            [&](Frame& frame) {
                playAbout(frame);
                if (frame.number == 130) {
                    int width = 0, height = 0;
                    const std::vector<uint32_t> pixels = frame.pixels(width, height);
                    std::ofstream(shown, std::ios::binary)
                        .write(reinterpret_cast<const char*>(pixels.data()),
                               static_cast<std::streamsize>(pixels.size() * 4));
                }
            },
            150);
    });
    ASSERT_EQ(recorded, 0);
    const std::string command = "cd '" + folder.path().string() + "' && " + LUMENSPIRE_SNAPSHOT +
                                " --demo game.demo --frame 130 --out frame.png 2>errors.txt";
    EXPECT_EQ(runShell(command), 0) << readFile(folder.path() / "errors.txt");
    const std::string png = readFile(folder.path() / "frame.png");
    platform::Picture picture;
    ASSERT_TRUE(platform::decodePicture(png.data(), png.size(), picture));
    const std::string expected = readFile(shown);
    ASSERT_EQ(picture.pixels.size() * 4, expected.size());
    EXPECT_EQ(std::memcmp(picture.pixels.data(), expected.data(), expected.size()), 0);

    const std::string past = "cd '" + folder.path().string() + "' && " + LUMENSPIRE_SNAPSHOT +
                             " --demo game.demo --frame 500 --out late.png 2>errors.txt";
    const int status = runShell(past);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_EQ(readFile(folder.path() / "errors.txt"),
              "snapshot: the demo 'game.demo' ends after frame 151, before frame 500\n");
    EXPECT_FALSE(fs::exists(folder.path() / "late.png"));
}
