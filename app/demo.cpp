#include "app/demo.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/game_digest.h"
#include "app/shell.h"
#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "demos/demo_file.h"
#include "devices/window_devices.h"
#include "errors/error_log.h"
#include "errors/exit_status.h"
#include "errors/printable_text.h"
#include "frame/game_state.h"
#include "menu/menu.h"
#include "platform/os/file_kind.h"
#include "settings/settings.h"

namespace {

enum DemoMode { DEMO_OFF, DEMO_RECORD, DEMO_PLAY };

// Handlers of ours on a few signals, and what handled them before, which is put back.
constexpr size_t kMostSignalsCaught = 8;
struct SignalCatch {
    std::span<const int> signals;
    void (*handler)(int, siginfo_t*, void*);
    int flags;
    struct sigaction before[kMostSignalsCaught] = {};
    bool set = false;
};

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static_assert(std::size(kCrashSignals) <= kMostSignalsCaught);
void writeOnCrash(int signal, siginfo_t* info, void*);
constexpr int kInterruptSignals[] = {SIGTERM, SIGINT};
static_assert(std::size(kInterruptSignals) <= kMostSignalsCaught);
void noteInterrupt(int signal, siginfo_t* info, void* context);
constexpr int kHangupSignals[] = {SIGHUP};
void noteHangup(int, siginfo_t*, void*);

// What a run's recording or replay holds, from openDemo to closeDemo.
struct DemoState {
    DemoMode mode = DEMO_OFF;
    std::string path;
    std::FILE* messages = nullptr;
    bool quitAtEnd = false;
    uint32_t passNumber = 0;

    // Recording. The path is only looked at before the game starts; the file is emptied, or
    // made, when the first frame is recorded, so that a run that ends at the launcher changes
    // nothing.
    volatile sig_atomic_t writing = 0; // a write of the file is under way
    int recordFile = -1;
    bool recordFileIsNew = false; // nothing stood at the path when the run began
    bool recordingStarted = false;
    bool headerWritten = false;
    uint8_t headerBytes[DEMO_HEADER_MAX] = {};
    size_t headerLength = 0;
    uint32_t frameTimeBits = 0;
    DemoChunkWriter writer; // a fixed buffer, sealed into a chunk every FRAMES_PER_CHUNK frames
    DemoFrame recordedFrame;
    // Why the recording ended before the game did, "" while it holds the whole game: the run then
    // ends with the status of a demo cut short.
    std::string recordingCut;

    // Playback.
    std::vector<uint8_t> demoBytes;
    DemoScan scan;
    DemoFrameReader reader;
    DemoFrame playedFrame;
    uint32_t lastFrameInStep = 0;
    bool outOfStep = false;
    bool replayStarted = false;
    bool reachedEnd = false; // the replay played the demo's last frame
    DemoReport report;
    uint8_t liveKeys[256] = {};
    platform::MouseState liveMouse;
    bool liveFocusLost = false;
    volatile sig_atomic_t interruptSignal = 0; // the signal that ended the replay from outside
    volatile sig_atomic_t hangupNoted = 0;     // 1 once the terminal closed, 2 once answered

    // Our handlers on the crash signals while recording, and on the interrupting ones while a
    // replay runs.
    SignalCatch crashCatch{kCrashSignals, writeOnCrash, 0};
    SignalCatch interruptCatch{kInterruptSignals, noteInterrupt, SA_RESTART};
    // The terminal closing (SIGHUP) ends the game as the terminate signal does, rather than
    // killing it: a recording is saved with its end record, a replay says where it stopped. The
    // loop takes it up at its next pass.
    SignalCatch hangupCatch{kHangupSignals, noteHangup, SA_RESTART};
};
DemoState demo;

void tell(const char* format, const std::string& detail) {
    std::FILE* stream = demo.messages ? demo.messages : stderr;
    std::fprintf(stream, format, demo.path.c_str(), detail.c_str());
    std::fflush(stream);
}

void noteRecordingCut(const std::string& why) {
    if (demo.recordingCut.empty()) {
        demo.recordingCut = why;
    }
}

void noteHangup(int, siginfo_t*, void*) {
    demo.hangupNoted = 1;
}

// 0, or the reason the bytes could not all be written.
int writeAll(const uint8_t* data, size_t size) {
    demo.writing = 1;
    int error = 0;
    while (size > 0 && error == 0) {
        const ssize_t written = ::write(demo.recordFile, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
        } else if (written == 0) {
            error = ENOSPC;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    demo.writing = 0;
    return error;
}

void catchSignals(SignalCatch& caught) {
    struct sigaction action {};
    action.sa_sigaction = caught.handler;
    action.sa_flags = SA_SIGINFO | caught.flags;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < caught.signals.size(); ++i) {
        sigaction(caught.signals[i], &action, &caught.before[i]);
    }
    caught.set = true;
}

// Only where ours still stands: a handler that put itself in our place meanwhile stays.
void releaseSignals(SignalCatch& caught) {
    if (!caught.set) {
        return;
    }
    for (size_t i = 0; i < caught.signals.size(); ++i) {
        struct sigaction current {};
        sigaction(caught.signals[i], nullptr, &current);
        if ((current.sa_flags & SA_SIGINFO) && current.sa_sigaction == caught.handler) {
            sigaction(caught.signals[i], &caught.before[i], nullptr);
        }
    }
    caught.set = false;
}

// A crash would lose the frames since the last whole chunk, which are the ones that show how it
// came about: they are written before the crash goes on. Only what a signal handler may do: the
// chunk is sealed in its fixed buffer and written with one system call.

void writeOnCrash(int signal, siginfo_t* info, void*) {
    if (demo.recordFile >= 0 && demo.headerWritten && !demo.writing && !demo.writer.empty()) {
        const std::span<const uint8_t> chunk = demo.writer.seal();
        if (::write(demo.recordFile, chunk.data(), chunk.size()) < 0) {
            // Nothing more can be saved.
        }
    }
    releaseSignals(demo.crashCatch);
    // A fault comes back as soon as the handler returns, now to whoever handled it before; a
    // signal that was sent is sent again.
    if (signal == SIGABRT || info == nullptr || info->si_code <= 0) {
        raise(signal);
    }
}

// A recording that cannot be written any more stops; the game goes on.
void writeOrStop(std::span<const uint8_t> bytes) {
    const int error = demo.recordFile < 0 ? 0 : writeAll(bytes.data(), bytes.size());
    if (error == 0) {
        return;
    }
    const std::string why = std::to_string(demo.passNumber) + ": " + std::strerror(error);
    tell("lumenspire: the recording to '%s' stopped after frame %s\n", why);
    noteRecordingCut("it stopped after frame " + why);
    ::close(demo.recordFile);
    demo.recordFile = -1;
}

std::string notARegularFile(mode_t kind) {
    return std::string("it is ") + platform::fileKindName(kind) + ", not a regular file";
}

// The path may take a recording: a regular file, held open (unchanged) until the game starts,
// or a new name in a folder that can be written. A pipe, a device or a folder is refused: opening a
// pipe would wait for a reader, and a device or a folder cannot hold a demo.
bool prepareRecording(std::string& problem) {
    demo.recordFileIsNew = false;
    struct stat status {};
    if (stat(demo.path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            problem = notARegularFile(status.st_mode);
            return false;
        }
        demo.recordFile = ::open(demo.path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (demo.recordFile < 0) {
            problem = std::strerror(errno);
            return false;
        }
        // Something else may have been put there since.
        if (fstat(demo.recordFile, &status) != 0 || !S_ISREG(status.st_mode)) {
            problem = notARegularFile(status.st_mode);
            ::close(demo.recordFile);
            demo.recordFile = -1;
            return false;
        }
        return true;
    }
    if (errno != ENOENT) {
        problem = std::strerror(errno);
        return false;
    }
    if (lstat(demo.path.c_str(), &status) == 0) {
        problem = "it is a symbolic link that leads nowhere";
        return false;
    }
    const size_t slash = demo.path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : demo.path.substr(0, slash);
    if (stat(folder.c_str(), &status) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        problem = std::strerror(ENOTDIR);
        return false;
    }
    if (access(folder.c_str(), W_OK | X_OK) != 0) {
        problem = std::strerror(errno);
        return false;
    }
    demo.recordFileIsNew = true;
    return true;
}

// The game's first frame: only now is the old file emptied, or the new one made, and the header
// written.
void startRecording() {
    demo.recordingStarted = true;
    catchSignals(demo.hangupCatch);
    if (demo.recordFile >= 0) {
        if (ftruncate(demo.recordFile, 0) != 0) {
            const std::string why = std::strerror(errno);
            tell("lumenspire: cannot record to '%s': %s\n", why);
            noteRecordingCut("nothing of the game is recorded: " + why);
            ::close(demo.recordFile);
            demo.recordFile = -1;
            return;
        }
    } else if (demo.recordFileIsNew) {
        // Never over a file that was put there meanwhile: it is not ours.
        demo.recordFile =
            ::open(demo.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (demo.recordFile < 0) {
            const std::string why = std::strerror(errno);
            tell("lumenspire: cannot record to '%s': %s\n", why);
            noteRecordingCut("nothing of the game is recorded: " + why);
            return;
        }
    }
    writeOrStop({demo.headerBytes, demo.headerLength});
    demo.headerWritten = demo.recordFile >= 0;
}

// What the recording still holds, and its end record.
void finishRecording() {
    if (demo.recordFile < 0 || !demo.headerWritten) {
        return;
    }
    if (!demo.writer.empty()) {
        writeOrStop(demo.writer.seal());
    }
    uint8_t end[DEMO_END_SIZE];
    writeOrStop({end, encodeDemoEnd(demo.writer.framesAdded(), end)});
}

constexpr size_t kDemoMaxBytes = size_t{512} << 20;

// Reads the demo to play: only a regular file, and only one its size shows to be small enough,
// so that a pipe or a device cannot hold the start and a huge file is not read at all.
bool readDemoFile(std::string& problem) {
    demo.demoBytes.clear();
    const int file = ::open(demo.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        problem = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (fstat(file, &status) != 0) {
        problem = std::string("it cannot be read: ") + std::strerror(errno);
    } else if (!S_ISREG(status.st_mode)) {
        problem = notARegularFile(status.st_mode);
    } else if (static_cast<uint64_t>(status.st_size) > kDemoMaxBytes) {
        problem = "the file is too large to be a demo (" + std::to_string(status.st_size) +
                  " bytes; a demo is at most " + std::to_string(kDemoMaxBytes) + ")";
    }
    // A file that grows meanwhile is read up to the size it had.
    demo.demoBytes.resize(problem.empty() ? static_cast<size_t>(status.st_size) : 0);
    size_t got = 0;
    while (problem.empty() && got < demo.demoBytes.size()) {
        const ssize_t n = ::read(file, demo.demoBytes.data() + got, demo.demoBytes.size() - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            problem = std::string("it cannot be read: ") + std::strerror(errno);
        } else if (n == 0) {
            break;
        } else {
            got += static_cast<size_t>(n);
        }
    }
    demo.demoBytes.resize(got);
    ::close(file);
    return problem.empty();
}

// The signals that end a replay from outside are told apart from the close box: the replay
// notes which came and hands it on to whoever handled it before (SDL turns it into a request to
// quit). SDL puts its own handler back when it is called, which leaves the first signal noted.

void noteInterrupt(int signal, siginfo_t* info, void* context) {
    if (demo.interruptSignal == 0) {
        demo.interruptSignal = signal;
    }
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
        if (kInterruptSignals[i] != signal) {
            continue;
        }
        const struct sigaction& before = demo.interruptCatch.before[i];
        if (before.sa_flags & SA_SIGINFO) {
            before.sa_sigaction(signal, info, context);
        } else if (before.sa_handler == SIG_DFL) {
            sigaction(signal, &before, nullptr);
            raise(signal);
        } else if (before.sa_handler != SIG_IGN) {
            before.sa_handler(signal);
        }
    }
}

const char* signalName(int signal) {
    return signal == SIGTERM  ? "the terminate signal (SIGTERM)"
           : signal == SIGINT ? "the interrupt signal (SIGINT)"
           : signal == SIGHUP ? "the hangup signal (SIGHUP)"
                              : "a signal";
}

// A hangup noted since the last pass ends the run there.
void answerHangup() {
    if (demo.hangupNoted != 1) {
        return;
    }
    demo.hangupNoted = 2;
    if (demo.mode == DEMO_RECORD) {
        noteRecordingCut(std::string(signalName(SIGHUP)) + " ended the game after frame " +
                         std::to_string(demo.passNumber));
    } else if (demo.mode == DEMO_PLAY && demo.interruptSignal == 0) {
        demo.interruptSignal = SIGHUP;
    }
    endRun(EXIT_STATUS_OK);
}

// The live input goes back in place and the game goes on from the menu, or ends.
void endPlayback(bool atEnd, Run& run) {
    demo.mode = DEMO_OFF;
    demo.reachedEnd = atEnd;
    releaseSignals(demo.interruptCatch);
    releaseSignals(demo.hangupCatch);
    demo.report.framesPlayed = demo.reader.framesRead();
    std::memcpy(run.inputState.keys, demo.liveKeys, sizeof demo.liveKeys);
    run.inputState.mouse = demo.liveMouse;
    run.inputState.focusLost = demo.liveFocusLost;
    if (demo.quitAtEnd) {
        if (!atEnd) {
            tell("lumenspire: demo '%s': %s\n", "ESC ended the replay at frame " +
                                                    std::to_string(demo.reader.framesRead()) +
                                                    ", before the demo's end at frame " +
                                                    std::to_string(demo.scan.playableFrames));
        }
        run.exitStatus = EXIT_STATUS_OK;
        return;
    }
    if (run.GameState != STATE_MENU && run.GameState != STATE_QUIT) {
        stopSounds();
        stopMusic();
        run.GameState = STATE_MENU;
    }
    rebuildMenu();
}

} // namespace

bool openDemo(const DemoRequest& request) {
    demo.mode = DEMO_OFF;
    demo.path = request.playPath.empty() ? request.recordPath : request.playPath;
    demo.messages = request.messages;
    demo.quitAtEnd = request.quitAtEnd;
    demo.passNumber = 0;
    demo.outOfStep = false;
    demo.replayStarted = false;
    demo.reachedEnd = false;
    demo.interruptSignal = 0;
    demo.hangupNoted = 0;
    demo.recordingCut.clear();
    demo.lastFrameInStep = 0;
    demo.report = {};
    if (!request.playPath.empty()) {
        std::string problem;
        if (!readDemoFile(problem)) {
            tell("lumenspire: cannot play the demo '%s': %s\n", problem);
            return false;
        }
        demo.scan = scanDemo(demo.demoBytes);
        if (demo.scan.refused()) {
            tell("lumenspire: cannot play the demo '%s': %s\n", describeDemoProblem(demo.scan));
            return false;
        }
        if (demo.scan.problem != DEMO_OK) {
            tell("lumenspire: demo '%s': %s\n", describeDemoProblem(demo.scan));
        }
        if (std::strcmp(demo.scan.header.gameVersion, LUMENSPIRE_VERSION) != 0) {
            // The version is text from the file: it is printed escaped.
            tell("lumenspire: demo '%s' was recorded by version %s of the game, not this "
                 "one (" LUMENSPIRE_VERSION "); it may go out of step\n",
                 printableText(demo.scan.header.gameVersion, sizeof demo.scan.header.gameVersion));
        }
        demo.reader = DemoFrameReader(demo.demoBytes, demo.scan);
        demo.mode = DEMO_PLAY;
        return true;
    }
    if (!request.recordPath.empty()) {
        std::string problem;
        demo.recordFile = -1;
        if (!prepareRecording(problem)) {
            tell("lumenspire: cannot record to '%s': %s\n", problem);
            return false;
        }
        demo.writer = DemoChunkWriter();
        demo.recordingStarted = false;
        demo.headerWritten = false;
        demo.headerLength = 0;
        demo.mode = DEMO_RECORD;
        catchSignals(demo.crashCatch);
    }
    return true;
}

bool takeDemoSettings(Settings& settings) {
    if (demo.mode != DEMO_PLAY) {
        return false;
    }
    settings.resolutionIndex = demo.scan.header.resolutionIndex;
    settings.colorDepth = demo.scan.header.colorDepth;
    // A recording of an older game may hold a stored value no launcher offers: it plays as it
    // was played, unfiltered.
    settings.filtering = filteringInUse(demo.scan.header.filtering);
    return true;
}

uint32_t demoSeed(uint32_t liveSeed, const Settings& settings, TowerRun& start, uint64_t& day) {
    if (demo.mode == DEMO_PLAY) {
        const DemoHeader& played = demo.scan.header;
        start = {played.runKind, played.runSeed, played.runPlace};
        day = played.runDay;
        return played.seed;
    }
    if (demo.mode == DEMO_RECORD && !demo.recordingStarted) {
        DemoHeader header;
        std::strncpy(header.gameVersion, LUMENSPIRE_VERSION, sizeof header.gameVersion - 1);
        header.seed = liveSeed;
        header.resolutionIndex = settings.resolutionIndex;
        header.colorDepth = settings.colorDepth;
        // What the screens draw with, so that any stored value makes a demo that replays.
        header.filtering = filteringInUse(settings.filtering);
        header.runKind = start.kind;
        header.runSeed = start.seed;
        header.runPlace = start.place;
        header.runDay = static_cast<uint32_t>(day);
        demo.headerLength = encodeDemoHeader(header, demo.headerBytes);
    }
    return liveSeed;
}

void takeDemoFrameTime(Run& run) {
    answerHangup();
    if (demo.mode == DEMO_RECORD) {
        if (!demo.recordingStarted) {
            startRecording();
        }
        std::memcpy(&demo.frameTimeBits, &frameTime().frameFactor, sizeof demo.frameTimeBits);
        return;
    }
    if (demo.mode != DEMO_PLAY) {
        return;
    }
    if (!demo.replayStarted) {
        demo.replayStarted = true;
        catchSignals(demo.interruptCatch);
        catchSignals(demo.hangupCatch);
    }
    if (!demo.reader.next(demo.playedFrame)) {
        endPlayback(true, run); // a demo without frames
        return;
    }
    FrameTime played;
    std::memcpy(&played.frameFactor, &demo.playedFrame.frameFactorBits, sizeof played.frameFactor);
    played.fps = 1.0f / played.frameFactor;
    played.cursorSpeed = played.fps;
    setFrameTime(played);
}

void takeDemoInput(Run& run) {
    if (demo.mode != DEMO_PLAY) {
        return;
    }
    std::memcpy(demo.liveKeys, run.inputState.keys, sizeof demo.liveKeys);
    demo.liveMouse = run.inputState.mouse;
    demo.liveFocusLost = run.inputState.focusLost;
    if (demo.liveKeys[KEY_ESCAPE] & 0x80) {
        endPlayback(false, run);
        return;
    }
    std::memcpy(run.inputState.keys, demo.playedFrame.keys, sizeof demo.playedFrame.keys);
    run.inputState.mouse = demo.playedFrame.mouse;
    // The recorded switch away pauses the replay where it paused the game; a live one does not.
    run.inputState.focusLost = demo.playedFrame.focusLost;
}

void endDemoPass(Run& run) {
    if (demo.mode == DEMO_RECORD) {
        ++demo.passNumber;
        demo.recordedFrame.frameFactorBits = demo.frameTimeBits;
        std::memcpy(demo.recordedFrame.keys, run.inputState.keys, sizeof demo.recordedFrame.keys);
        demo.recordedFrame.mouse = run.inputState.mouse;
        demo.recordedFrame.focusLost = run.inputState.focusLost;
        demo.recordedFrame.hasDigest = demo.passNumber % DEMO_DIGEST_INTERVAL == 0;
        demo.recordedFrame.digest = demo.recordedFrame.hasDigest ? currentGameDigest(run) : 0;
        if (demo.writer.add(demo.recordedFrame)) {
            writeOrStop(demo.writer.seal());
        }
        return;
    }
    if (demo.mode != DEMO_PLAY) {
        return;
    }
    demo.passNumber = demo.reader.framesRead();
    if (demo.playedFrame.hasDigest && !demo.outOfStep) {
        if (currentGameDigest(run) == demo.playedFrame.digest) {
            demo.lastFrameInStep = demo.passNumber;
            ++demo.report.checksInStep;
        } else {
            demo.outOfStep = true;
            demo.report.outOfStepAt = demo.passNumber;
            tell("lumenspire: demo '%s': %s\n",
                 "the replay went out of step between frame " +
                     std::to_string(demo.lastFrameInStep + 1) + " and frame " +
                     std::to_string(demo.passNumber) + " (the game state differs at frame " +
                     std::to_string(demo.passNumber) + ")");
        }
    }
    if (demo.reader.framesRead() >= demo.scan.playableFrames) {
        endPlayback(true, run);
    }
}

void stopReplay() {
    if (demo.mode == DEMO_PLAY) {
        demo.mode = DEMO_OFF;
        releaseSignals(demo.interruptCatch);
        releaseSignals(demo.hangupCatch);
        demo.report.framesPlayed = demo.reader.framesRead();
    }
    endRun(EXIT_STATUS_OK);
}

void saveRecordingAtOnce() {
    if (demo.mode != DEMO_RECORD) {
        return;
    }
    releaseSignals(demo.crashCatch);
    releaseSignals(demo.hangupCatch);
    finishRecording();
    if (demo.recordFile >= 0) {
        if (demo.headerWritten) {
            tell("lumenspire: the recording to '%s' was saved up to frame %s\n",
                 std::to_string(demo.writer.framesAdded()));
        }
        ::close(demo.recordFile);
        demo.recordFile = -1;
    }
    demo.mode = DEMO_OFF;
}

void closeDemo(const Run& run) {
    releaseSignals(demo.crashCatch);
    releaseSignals(demo.interruptCatch);
    releaseSignals(demo.hangupCatch);
    finishRecording();
    if (demo.recordFile >= 0) {
        ::close(demo.recordFile);
        demo.recordFile = -1;
    }
    if (demo.mode == DEMO_RECORD && !demo.recordingCut.empty()) {
        tell("lumenspire: the recording to '%s' is cut short: %s\n", demo.recordingCut);
    }
    if (demo.mode == DEMO_PLAY) {
        const std::string frames = std::to_string(demo.reader.framesRead());
        if (run.GameState == STATE_QUIT && !demo.outOfStep) {
            // The game ended itself while the recorded one went on: the replay left the
            // recording.
            demo.outOfStep = true;
            demo.report.outOfStepAt = demo.reader.framesRead();
            tell("lumenspire: demo '%s': %s\n",
                 "the replay went out of step: the game ended at frame " + frames +
                     ", where the recorded one went on to frame " +
                     std::to_string(demo.scan.playableFrames));
        } else if (demo.replayStarted || demo.interruptSignal != 0 || lastLoggedMessage()[0] == 0) {
            // Ended from outside: a signal, the close box, a lost device. A start that failed
            // before the first frame has told its own message.
            const std::string by = demo.interruptSignal != 0
                                       ? std::string(" by ") + signalName(demo.interruptSignal)
                                       : "";
            tell("lumenspire: demo '%s': %s\n", "the replay was interrupted" + by + " at frame " +
                                                    frames + ", before the demo's end at frame " +
                                                    std::to_string(demo.scan.playableFrames));
        }
        demo.report.framesPlayed = demo.reader.framesRead();
        demo.mode = DEMO_OFF;
    }
    if (demo.mode == DEMO_RECORD) {
        demo.mode = DEMO_OFF;
    }
}

int demoExitCode() {
    if (!demo.recordingCut.empty()) {
        return EXIT_STATUS_DEMO_CUT_SHORT;
    }
    if (!demo.quitAtEnd) {
        return EXIT_STATUS_OK;
    }
    if (demo.outOfStep) {
        return EXIT_STATUS_OUT_OF_STEP;
    }
    // Played wholly means up to the end record: bytes after it are left alone.
    const bool whole = demo.scan.problem == DEMO_OK || demo.scan.problem == DEMO_TRAILING;
    return demo.reachedEnd && whole ? EXIT_STATUS_OK : EXIT_STATUS_DEMO_CUT_SHORT;
}

DemoReport demoReport() {
    return demo.report;
}

bool demoPlaying() {
    return demo.mode == DEMO_PLAY;
}

bool demoRecording() {
    return demo.mode == DEMO_RECORD;
}
