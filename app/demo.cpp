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
#include "audio/audio.h"
#include "menu/menu.h"
#include "platform/window.h"
#include "runtime/demo_file.h"
#include "runtime/frame_clock.h"
#include "runtime/game_state.h"
#include "runtime/settings.h"
#include "runtime/window_devices.h"

namespace {

enum DemoMode { DEMO_OFF, DEMO_RECORD, DEMO_PLAY };

DemoMode mode = DEMO_OFF;
std::string path;
std::FILE* messages = nullptr;
bool quitAtEnd = false;
uint32_t passNumber = 0;

// Recording.
volatile sig_atomic_t writing = 0; // a write of the file is under way
int recordFile = -1;
bool headerWritten = false;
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
DemoReport report;
uint8_t liveKeys[256] = {};
platform::MouseState liveMouse;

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

// A crash would lose the frames since the last whole chunk, which are the ones that show how it
// came about: they are written before the crash goes on. Only what a signal handler may do: the
// chunk is sealed in its fixed buffer and written with one system call.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousActions[std::size(kCrashSignals)];
bool crashHandlersSet = false;

void restoreCrashHandlers() {
    if (!crashHandlersSet) {
        return;
    }
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        sigaction(kCrashSignals[i], &previousActions[i], nullptr);
    }
    crashHandlersSet = false;
}

void writeOnCrash(int signal, siginfo_t* info, void*) {
    if (recordFile >= 0 && headerWritten && !writing && !writer.empty()) {
        const std::span<const uint8_t> chunk = writer.seal();
        if (::write(recordFile, chunk.data(), chunk.size()) < 0) {
            // Nothing more can be saved.
        }
    }
    restoreCrashHandlers();
    // A fault comes back as soon as the handler returns, now to whoever handled it before; a
    // signal that was sent is sent again.
    if (signal == SIGABRT || info == nullptr || info->si_code <= 0) {
        raise(signal);
    }
}

void setCrashHandlers() {
    struct sigaction action {};
    action.sa_sigaction = writeOnCrash;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (size_t i = 0; i < std::size(kCrashSignals); ++i) {
        sigaction(kCrashSignals[i], &action, &previousActions[i]);
    }
    crashHandlersSet = true;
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

bool readWholeFile(const std::string& name, std::string& problem) {
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (!file) {
        problem = std::strerror(errno);
        return false;
    }
    uint8_t block[65536];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        demoBytes.insert(demoBytes.end(), block, block + got);
        if (demoBytes.size() > (size_t{512} << 20)) {
            std::fclose(file);
            problem = "the file is too large to be a demo";
            return false;
        }
    }
    const int error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0) {
        problem = std::string("it cannot be read: ") + std::strerror(error);
        return false;
    }
    return true;
}

// The live input goes back in place and the game goes on from the menu, or ends.
void endPlayback() {
    mode = DEMO_OFF;
    report.framesPlayed = reader.framesRead();
    std::memcpy(inputState.keys, liveKeys, sizeof liveKeys);
    inputState.mouse = liveMouse;
    if (quitAtEnd) {
        platform::postQuitMessage(0);
        return;
    }
    if (GameState != STATE_MENU && GameState != STATE_QUIT) {
        stopSounds();
        stopMusic();
        GameState = STATE_MENU;
    }
    menuReady = false; // the menu sets itself up afresh
}

} // namespace

bool openDemo(const DemoRequest& request) {
    mode = DEMO_OFF;
    path = request.playPath.empty() ? request.recordPath : request.playPath;
    messages = request.messages;
    quitAtEnd = request.quitAtEnd;
    passNumber = 0;
    outOfStep = false;
    lastFrameInStep = 0;
    report = {};
    if (!request.playPath.empty()) {
        std::string problem;
        demoBytes.clear();
        if (!readWholeFile(path, problem)) {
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
            tell("lumenspire: demo '%s' was recorded by version %s of the game, not this "
                 "one (" LUMENSPIRE_VERSION "); it may go out of step\n",
                 scan.header.gameVersion);
        }
        reader = DemoFrameReader(demoBytes, scan);
        mode = DEMO_PLAY;
        return true;
    }
    if (!request.recordPath.empty()) {
        recordFile = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (recordFile < 0) {
            tell("lumenspire: cannot record to '%s': %s\n", std::strerror(errno));
            return false;
        }
        writer = DemoChunkWriter();
        headerWritten = false;
        mode = DEMO_RECORD;
        setCrashHandlers();
    }
    return true;
}

bool takeDemoSettings() {
    if (mode != DEMO_PLAY) {
        return false;
    }
    resolutionIndex = scan.header.resolutionIndex;
    colorDepth = scan.header.colorDepth;
    filtering = scan.header.filtering;
    GameState = STATE_MENU;
    return true;
}

uint32_t demoSeed(uint32_t liveSeed) {
    if (mode == DEMO_PLAY) {
        return scan.header.seed;
    }
    if (mode == DEMO_RECORD && !headerWritten) {
        DemoHeader header;
        std::strncpy(header.gameVersion, LUMENSPIRE_VERSION, sizeof header.gameVersion - 1);
        header.seed = liveSeed;
        header.resolutionIndex = resolutionIndex;
        header.colorDepth = colorDepth;
        header.filtering = filtering;
        uint8_t bytes[DEMO_HEADER_MAX];
        writeOrStop({bytes, encodeDemoHeader(header, bytes)});
        headerWritten = true;
    }
    return liveSeed;
}

void takeDemoFrameTime() {
    if (mode == DEMO_RECORD) {
        std::memcpy(&frameTimeBits, &frameFactor, sizeof frameTimeBits);
        return;
    }
    if (mode != DEMO_PLAY) {
        return;
    }
    if (!reader.next(playedFrame)) {
        endPlayback(); // a demo without frames
        return;
    }
    std::memcpy(&frameFactor, &playedFrame.frameFactorBits, sizeof frameFactor);
    fps = 1.0f / frameFactor;
    cursorSpeed = fps;
}

void takeDemoInput() {
    if (mode != DEMO_PLAY) {
        return;
    }
    std::memcpy(liveKeys, inputState.keys, sizeof liveKeys);
    liveMouse = inputState.mouse;
    if (liveKeys[KEY_ESCAPE] & 0x80) {
        endPlayback();
        return;
    }
    std::memcpy(inputState.keys, playedFrame.keys, sizeof playedFrame.keys);
    inputState.mouse = playedFrame.mouse;
}

void endDemoPass() {
    if (mode == DEMO_RECORD) {
        ++passNumber;
        recordedFrame.frameFactorBits = frameTimeBits;
        std::memcpy(recordedFrame.keys, inputState.keys, sizeof recordedFrame.keys);
        recordedFrame.mouse = inputState.mouse;
        recordedFrame.hasDigest = passNumber % DEMO_DIGEST_INTERVAL == 0;
        recordedFrame.digest = recordedFrame.hasDigest ? currentGameDigest() : 0;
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
        if (currentGameDigest() == playedFrame.digest) {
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
        endPlayback();
    }
}

void closeDemo() {
    restoreCrashHandlers();
    if (recordFile >= 0) {
        if (headerWritten) {
            if (!writer.empty()) {
                writeOrStop(writer.seal());
            }
            uint8_t end[DEMO_END_SIZE];
            writeOrStop({end, encodeDemoEnd(writer.framesAdded(), end)});
        }
    }
    if (recordFile >= 0) {
        // The game never started: an empty file is left to no one, but only a plain file.
        struct stat status {};
        const bool emptyFile = !headerWritten && fstat(recordFile, &status) == 0 &&
                               S_ISREG(status.st_mode) && status.st_size == 0;
        ::close(recordFile);
        recordFile = -1;
        if (emptyFile) {
            ::unlink(path.c_str());
        }
    }
    if (mode == DEMO_PLAY) {
        // The game ended itself while the recorded one went on: the replay left the recording.
        if (GameState == STATE_QUIT && !outOfStep) {
            outOfStep = true;
            report.outOfStepAt = reader.framesRead();
            tell("lumenspire: demo '%s': %s\n",
                 "the replay went out of step: the game ended at frame " +
                     std::to_string(reader.framesRead()) +
                     ", where the recorded one went on to frame " +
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
    return quitAtEnd && outOfStep ? 1 : 0;
}

DemoReport demoReport() {
    return report;
}

bool demoPlaying() {
    return mode == DEMO_PLAY;
}

bool demoRecording() {
    return mode == DEMO_RECORD;
}
