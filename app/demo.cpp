#include "app/demo.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iterator>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/demo_file.h"
#include "app/game_digest.h"
#include "app/shell.h"
#include "audio/audio.h"
#include "clock/frame_clock.h"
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

DemoMode mode = DEMO_OFF;
std::string path;
std::FILE* messages = nullptr;
bool quitAtEnd = false;
uint32_t passNumber = 0;

// Recording. The path is only looked at before the game starts; the file is emptied, or made,
// when the first frame is recorded, so that a run that ends at the launcher changes nothing.
volatile sig_atomic_t writing = 0; // a write of the file is under way
int recordFile = -1;
bool recordFileIsNew = false; // nothing stood at the path when the run began
bool recordingStarted = false;
bool headerWritten = false;
uint8_t headerBytes[DEMO_HEADER_MAX];
size_t headerLength = 0;
uint32_t frameTimeBits = 0;
DemoChunkWriter writer; // a fixed buffer, sealed into a chunk every FRAMES_PER_CHUNK frames
DemoFrame recordedFrame;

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

void tell(const char* format, const std::string& detail) {
    std::FILE* stream = messages ? messages : stderr;
    std::fprintf(stream, format, path.c_str(), detail.c_str());
    std::fflush(stream);
}

// 0, or the reason the bytes could not all be written.
int writeAll(const uint8_t* data, size_t size) {
    writing = 1;
    int error = 0;
    while (size > 0 && error == 0) {
        const ssize_t written = ::write(recordFile, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<size_t>(written);
        } else if (written == 0) {
            error = ENOSPC;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    writing = 0;
    return error;
}

// Handlers of ours on a few signals, and what handled them before, which is put back.
constexpr size_t kMostSignalsCaught = 8;
struct SignalCatch {
    std::span<const int> signals;
    void (*handler)(int, siginfo_t*, void*);
    int flags;
    struct sigaction before[kMostSignalsCaught] = {};
    bool set = false;
};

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
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
static_assert(std::size(kCrashSignals) <= kMostSignalsCaught);
void writeOnCrash(int signal, siginfo_t* info, void*);
SignalCatch crashCatch{kCrashSignals, writeOnCrash, 0};

void writeOnCrash(int signal, siginfo_t* info, void*) {
    if (recordFile >= 0 && headerWritten && !writing && !writer.empty()) {
        const std::span<const uint8_t> chunk = writer.seal();
        if (::write(recordFile, chunk.data(), chunk.size()) < 0) {
            // Nothing more can be saved.
        }
    }
    releaseSignals(crashCatch);
    // A fault comes back as soon as the handler returns, now to whoever handled it before; a
    // signal that was sent is sent again.
    if (signal == SIGABRT || info == nullptr || info->si_code <= 0) {
        raise(signal);
    }
}

// A recording that cannot be written any more stops; the game goes on.
void writeOrStop(std::span<const uint8_t> bytes) {
    const int error = recordFile < 0 ? 0 : writeAll(bytes.data(), bytes.size());
    if (error == 0) {
        return;
    }
    tell("lumenspire: the recording to '%s' stopped after frame %s\n",
         std::to_string(passNumber) + ": " + std::strerror(error));
    ::close(recordFile);
    recordFile = -1;
}

std::string notARegularFile(mode_t kind) {
    return std::string("it is ") + platform::fileKindName(kind) + ", not a regular file";
}

// The path may take a recording: a regular file, held open (unchanged) until the game starts, or
// a new name in a folder that can be written. A pipe, a device or a folder is refused: opening a
// pipe would wait for a reader, and a device or a folder cannot hold a demo.
bool prepareRecording(std::string& problem) {
    recordFileIsNew = false;
    struct stat status {};
    if (stat(path.c_str(), &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            problem = notARegularFile(status.st_mode);
            return false;
        }
        recordFile = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (recordFile < 0) {
            problem = std::strerror(errno);
            return false;
        }
        // Something else may have been put there since.
        if (fstat(recordFile, &status) != 0 || !S_ISREG(status.st_mode)) {
            problem = notARegularFile(status.st_mode);
            ::close(recordFile);
            recordFile = -1;
            return false;
        }
        return true;
    }
    if (errno != ENOENT) {
        problem = std::strerror(errno);
        return false;
    }
    if (lstat(path.c_str(), &status) == 0) {
        problem = "it is a symbolic link that leads nowhere";
        return false;
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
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
    recordFileIsNew = true;
    return true;
}

// The game's first frame: only now is the old file emptied, or the new one made, and the header
// written.
void startRecording() {
    recordingStarted = true;
    if (recordFile >= 0) {
        if (ftruncate(recordFile, 0) != 0) {
            tell("lumenspire: cannot record to '%s': %s\n", std::strerror(errno));
            ::close(recordFile);
            recordFile = -1;
            return;
        }
    } else if (recordFileIsNew) {
        // Never over a file that was put there meanwhile: it is not ours.
        recordFile = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (recordFile < 0) {
            tell("lumenspire: cannot record to '%s': %s\n", std::strerror(errno));
            return;
        }
    }
    writeOrStop({headerBytes, headerLength});
    headerWritten = recordFile >= 0;
}

// What the recording still holds, and its end record.
void finishRecording() {
    if (recordFile < 0 || !headerWritten) {
        return;
    }
    if (!writer.empty()) {
        writeOrStop(writer.seal());
    }
    uint8_t end[DEMO_END_SIZE];
    writeOrStop({end, encodeDemoEnd(writer.framesAdded(), end)});
}

constexpr size_t kDemoMaxBytes = size_t{512} << 20;

// Reads the demo to play: only a regular file, and only one its size shows to be small enough,
// so that a pipe or a device cannot hold the start and a huge file is not read at all.
bool readDemoFile(std::string& problem) {
    demoBytes.clear();
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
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
    demoBytes.resize(problem.empty() ? static_cast<size_t>(status.st_size) : 0);
    size_t got = 0;
    while (problem.empty() && got < demoBytes.size()) {
        const ssize_t n = ::read(file, demoBytes.data() + got, demoBytes.size() - got);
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
    demoBytes.resize(got);
    ::close(file);
    return problem.empty();
}

// The signals that end a replay from outside are told apart from the close box: the replay
// notes which came and hands it on to whoever handled it before (SDL turns it into a request to
// quit). SDL puts its own handler back when it is called, which leaves the first signal noted.
constexpr int kInterruptSignals[] = {SIGTERM, SIGINT};
static_assert(std::size(kInterruptSignals) <= kMostSignalsCaught);
volatile sig_atomic_t interruptSignal = 0;
void noteInterrupt(int signal, siginfo_t* info, void* context);
SignalCatch interruptCatch{kInterruptSignals, noteInterrupt, SA_RESTART};

void noteInterrupt(int signal, siginfo_t* info, void* context) {
    if (interruptSignal == 0) {
        interruptSignal = signal;
    }
    for (size_t i = 0; i < std::size(kInterruptSignals); ++i) {
        if (kInterruptSignals[i] != signal) {
            continue;
        }
        const struct sigaction& before = interruptCatch.before[i];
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
                              : "a signal";
}

// The live input goes back in place and the game goes on from the menu, or ends.
void endPlayback(bool atEnd, Run& run) {
    mode = DEMO_OFF;
    reachedEnd = atEnd;
    releaseSignals(interruptCatch);
    report.framesPlayed = reader.framesRead();
    std::memcpy(run.inputState.keys, liveKeys, sizeof liveKeys);
    run.inputState.mouse = liveMouse;
    run.inputState.focusLost = liveFocusLost;
    if (quitAtEnd) {
        if (!atEnd) {
            tell("lumenspire: demo '%s': %s\n",
                 "ESC ended the replay at frame " + std::to_string(reader.framesRead()) +
                     ", before the demo's end at frame " + std::to_string(scan.playableFrames));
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
    mode = DEMO_OFF;
    path = request.playPath.empty() ? request.recordPath : request.playPath;
    messages = request.messages;
    quitAtEnd = request.quitAtEnd;
    passNumber = 0;
    outOfStep = false;
    replayStarted = false;
    reachedEnd = false;
    interruptSignal = 0;
    lastFrameInStep = 0;
    report = {};
    if (!request.playPath.empty()) {
        std::string problem;
        if (!readDemoFile(problem)) {
            tell("lumenspire: cannot play the demo '%s': %s\n", problem);
            return false;
        }
        scan = scanDemo(demoBytes);
        if (scan.refused()) {
            tell("lumenspire: cannot play the demo '%s': %s\n", describeDemoProblem(scan));
            return false;
        }
        if (scan.problem != DEMO_OK) {
            tell("lumenspire: demo '%s': %s\n", describeDemoProblem(scan));
        }
        if (std::strcmp(scan.header.gameVersion, LUMENSPIRE_VERSION) != 0) {
            // The version is text from the file: it is printed escaped.
            tell("lumenspire: demo '%s' was recorded by version %s of the game, not this "
                 "one (" LUMENSPIRE_VERSION "); it may go out of step\n",
                 printableText(scan.header.gameVersion, sizeof scan.header.gameVersion));
        }
        reader = DemoFrameReader(demoBytes, scan);
        mode = DEMO_PLAY;
        return true;
    }
    if (!request.recordPath.empty()) {
        std::string problem;
        recordFile = -1;
        if (!prepareRecording(problem)) {
            tell("lumenspire: cannot record to '%s': %s\n", problem);
            return false;
        }
        writer = DemoChunkWriter();
        recordingStarted = false;
        headerWritten = false;
        headerLength = 0;
        mode = DEMO_RECORD;
        catchSignals(crashCatch);
    }
    return true;
}

bool takeDemoSettings(Settings& settings) {
    if (mode != DEMO_PLAY) {
        return false;
    }
    settings.resolutionIndex = scan.header.resolutionIndex;
    settings.colorDepth = scan.header.colorDepth;
    settings.filtering = scan.header.filtering;
    return true;
}

uint32_t demoSeed(uint32_t liveSeed, const Settings& settings) {
    if (mode == DEMO_PLAY) {
        return scan.header.seed;
    }
    if (mode == DEMO_RECORD && !recordingStarted) {
        DemoHeader header;
        std::strncpy(header.gameVersion, LUMENSPIRE_VERSION, sizeof header.gameVersion - 1);
        header.seed = liveSeed;
        header.resolutionIndex = settings.resolutionIndex;
        header.colorDepth = settings.colorDepth;
        header.filtering = settings.filtering;
        headerLength = encodeDemoHeader(header, headerBytes);
    }
    return liveSeed;
}

void takeDemoFrameTime(Run& run) {
    if (mode == DEMO_RECORD) {
        if (!recordingStarted) {
            startRecording();
        }
        std::memcpy(&frameTimeBits, &frameTime().frameFactor, sizeof frameTimeBits);
        return;
    }
    if (mode != DEMO_PLAY) {
        return;
    }
    if (!replayStarted) {
        replayStarted = true;
        catchSignals(interruptCatch);
    }
    if (!reader.next(playedFrame)) {
        endPlayback(true, run); // a demo without frames
        return;
    }
    FrameTime played;
    std::memcpy(&played.frameFactor, &playedFrame.frameFactorBits, sizeof played.frameFactor);
    played.fps = 1.0f / played.frameFactor;
    played.cursorSpeed = played.fps;
    setFrameTime(played);
}

void takeDemoInput(Run& run) {
    if (mode != DEMO_PLAY) {
        return;
    }
    std::memcpy(liveKeys, run.inputState.keys, sizeof liveKeys);
    liveMouse = run.inputState.mouse;
    liveFocusLost = run.inputState.focusLost;
    if (liveKeys[KEY_ESCAPE] & 0x80) {
        endPlayback(false, run);
        return;
    }
    std::memcpy(run.inputState.keys, playedFrame.keys, sizeof playedFrame.keys);
    run.inputState.mouse = playedFrame.mouse;
    // The recorded switch away pauses the replay where it paused the game; a live one does not.
    run.inputState.focusLost = playedFrame.focusLost;
}

void endDemoPass(Run& run) {
    if (mode == DEMO_RECORD) {
        ++passNumber;
        recordedFrame.frameFactorBits = frameTimeBits;
        std::memcpy(recordedFrame.keys, run.inputState.keys, sizeof recordedFrame.keys);
        recordedFrame.mouse = run.inputState.mouse;
        recordedFrame.focusLost = run.inputState.focusLost;
        recordedFrame.hasDigest = passNumber % DEMO_DIGEST_INTERVAL == 0;
        recordedFrame.digest = recordedFrame.hasDigest ? currentGameDigest(run) : 0;
        if (writer.add(recordedFrame)) {
            writeOrStop(writer.seal());
        }
        return;
    }
    if (mode != DEMO_PLAY) {
        return;
    }
    passNumber = reader.framesRead();
    if (playedFrame.hasDigest && !outOfStep) {
        if (currentGameDigest(run) == playedFrame.digest) {
            lastFrameInStep = passNumber;
            ++report.checksInStep;
        } else {
            outOfStep = true;
            report.outOfStepAt = passNumber;
            tell("lumenspire: demo '%s': %s\n", "the replay went out of step between frame " +
                                                    std::to_string(lastFrameInStep + 1) +
                                                    " and frame " + std::to_string(passNumber) +
                                                    " (the game state differs at frame " +
                                                    std::to_string(passNumber) + ")");
        }
    }
    if (reader.framesRead() >= scan.playableFrames) {
        endPlayback(true, run);
    }
}

void stopReplay() {
    if (mode == DEMO_PLAY) {
        mode = DEMO_OFF;
        releaseSignals(interruptCatch);
        report.framesPlayed = reader.framesRead();
    }
    endRun(EXIT_STATUS_OK);
}

void saveRecordingAtOnce() {
    if (mode != DEMO_RECORD) {
        return;
    }
    releaseSignals(crashCatch);
    finishRecording();
    if (recordFile >= 0) {
        if (headerWritten) {
            tell("lumenspire: the recording to '%s' was saved up to frame %s\n",
                 std::to_string(writer.framesAdded()));
        }
        ::close(recordFile);
        recordFile = -1;
    }
    mode = DEMO_OFF;
}

void closeDemo(const Run& run) {
    releaseSignals(crashCatch);
    releaseSignals(interruptCatch);
    finishRecording();
    if (recordFile >= 0) {
        ::close(recordFile);
        recordFile = -1;
    }
    if (mode == DEMO_PLAY) {
        const std::string frames = std::to_string(reader.framesRead());
        if (run.GameState == STATE_QUIT && !outOfStep) {
            // The game ended itself while the recorded one went on: the replay left the
            // recording.
            outOfStep = true;
            report.outOfStepAt = reader.framesRead();
            tell("lumenspire: demo '%s': %s\n",
                 "the replay went out of step: the game ended at frame " + frames +
                     ", where the recorded one went on to frame " +
                     std::to_string(scan.playableFrames));
        } else if (replayStarted || interruptSignal != 0 || lastLoggedMessage()[0] == 0) {
            // Ended from outside: a signal, the close box, a lost device. A start that failed
            // before the first frame has told its own message.
            const std::string by =
                interruptSignal != 0 ? std::string(" by ") + signalName(interruptSignal) : "";
            tell("lumenspire: demo '%s': %s\n", "the replay was interrupted" + by + " at frame " +
                                                    frames + ", before the demo's end at frame " +
                                                    std::to_string(scan.playableFrames));
        }
        report.framesPlayed = reader.framesRead();
        mode = DEMO_OFF;
    }
    if (mode == DEMO_RECORD) {
        mode = DEMO_OFF;
    }
}

int demoExitCode() {
    if (!quitAtEnd) {
        return EXIT_STATUS_OK;
    }
    if (outOfStep) {
        return EXIT_STATUS_OUT_OF_STEP;
    }
    // Played wholly means up to the end record: bytes after it are left alone.
    const bool whole = scan.problem == DEMO_OK || scan.problem == DEMO_TRAILING;
    return reachedEnd && whole ? EXIT_STATUS_OK : EXIT_STATUS_DEMO_CUT_SHORT;
}

DemoReport demoReport() {
    return report;
}

bool demoPlaying() {
    return mode == DEMO_PLAY;
}
