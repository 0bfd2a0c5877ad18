// The game against a real sound server of the test's own: a user-level pulseaudio with a null
// sink, in a runtime folder of its own and with no autospawn, whose monitor is recorded. The
// server is killed and started again in the middle of a game.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>

#include "app/shell.h"
#include "audio/audio.h"
#include "frame/game_state.h"
#include "platform/sound/mixer.h"
#include "tests/game_harness.h"
#include "tests/run_command.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("SoundServer", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

// Sets environment variables for the test's time, and puts them back after.
class Environment {
  public:
    void set(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first, it->second->c_str(), 1);
            } else {
                unsetenv(it->first);
            }
        }
    }

  private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

// A program started in the background, its standard output and error into a file. Everything
// is made ready before the fork: the game's threads run meanwhile, and the child may do no more
// than the system calls up to the new program.
pid_t startProgram(const std::vector<std::string>& arguments, const fs::path& output) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        // Gone with the test, should it end without ending its programs.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(127);
        }
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
        }
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (out >= 0) {
        close(out);
    }
    return child;
}

void endProgram(pid_t& pid, int signal) {
    if (pid > 0) {
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        pid = -1;
    }
}

// The sound server, on a null sink whose monitor the recordings read. The recordings and the
// test's questions go through a socket of their own, so that the server can be up for them while
// the game cannot find it yet.
class SoundServer {
  public:
    explicit SoundServer(const fs::path& folder)
        : folder_(folder), socket_("unix:" + (folder / "recorder.socket").string()) {}
    ~SoundServer() {
        stopRecording();
        endProgram(server_, SIGKILL);
    }

    // Starts the server and waits until it answers; with forTheGame its usual socket, where the
    // game looks for it, is open from the start.
    bool start(bool forTheGame) {
        std::vector<std::string> arguments = {
            "pulseaudio",
            "-n",
            "--daemonize=no",
            "--exit-idle-time=-1",
            "--use-pid-file=no",
            "-L",
            "module-null-sink sink_name=game",
            "-L",
            "module-native-protocol-unix auth-anonymous=1 socket=" +
                (folder_ / "recorder.socket").string()};
        if (forTheGame) {
            arguments.insert(arguments.end(),
                             {"-L", "module-native-protocol-unix auth-anonymous=1"});
        }
        server_ =
            startProgram(arguments, folder_ / ("server" + std::to_string(starts_++) + ".log"));
        for (int attempt = 0; attempt < 100; ++attempt) {
            if (streams() >= 0) {
                return true;
            }
            SDL_Delay(100);
        }
        return false;
    }
    bool openForTheGame() {
        return runCommand("pactl --server=" + socket_ +
                              " load-module module-native-protocol-unix auth-anonymous=1",
                          folder_)
                   .exitCode == 0;
    }
    // Ends it as a crash would, without a word to its clients.
    void kill() {
        endProgram(server_, SIGKILL);
        // The recording ends with its connection.
        for (int wait = 0; wait < 50 && recorder_ > 0; ++wait) {
            if (waitpid(recorder_, nullptr, WNOHANG) == recorder_) {
                recorder_ = -1;
            } else {
                SDL_Delay(20);
            }
        }
        endProgram(recorder_, SIGKILL);
    }

    // Records the sink's monitor, 16-bit stereo at 44.1 kHz, into a file of its own.
    void startRecording() {
        recordings_.push_back(folder_ / ("monitor" + std::to_string(recordings_.size()) + ".raw"));
        recorder_ =
            startProgram({"parec", "--server=" + socket_, "--device=game.monitor", "--format=s16le",
                          "--rate=44100", "--channels=2", "--latency-msec=20"},
                         recordings_.back());
    }
    void stopRecording() { endProgram(recorder_, SIGTERM); }
    // The samples recorded so far by recording n.
    std::vector<int16_t> recorded(size_t n) const {
        const std::string bytes = readFile(recordings_[n]);
        std::vector<int16_t> samples(bytes.size() / 2);
        if (!samples.empty()) {
            std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        }
        return samples;
    }

    // How many playback streams the server has; -1 when it does not answer.
    int streams() const {
        const Finished answer =
            runCommand("pactl --server=" + socket_ + " list short sink-inputs", folder_);
        if (answer.exitCode != 0) {
            return -1;
        }
        return static_cast<int>(std::count(answer.output.begin(), answer.output.end(), '\n'));
    }

  private:
    fs::path folder_;
    std::string socket_;
    pid_t server_ = -1;
    pid_t recorder_ = -1;
    int starts_ = 0;
    std::vector<fs::path> recordings_;
};

// The loudest sample of each tenth of a second, full scale 32767.
std::vector<int> peaksByTenth(const std::vector<int16_t>& samples) {
    std::vector<int> peaks;
    const size_t tenth = 44100 / 10 * 2;
    for (size_t at = 0; at + tenth <= samples.size(); at += tenth) {
        int peak = 0;
        for (size_t i = at; i < at + tenth; ++i) {
            peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
        }
        peaks.push_back(peak);
    }
    return peaks;
}

double nowSeconds() {
    return static_cast<double>(SDL_GetTicks64()) / 1000.0;
}

} // namespace

// Before the server goes the game is heard; while it is away the game goes on silent and
// unchanged; once the server is back the game's stream is too, with the music where it had got
// to and at its volume, the effects playing on, and standard error says when it went and when it
// came back.
TEST(SoundServer, AServerKilledAndStartedAgainMidGameHearsTheGameAgain) {
    if (!haveTool("pulseaudio") || !haveTool("parec") || !haveTool("pactl")) {
        GTEST_SKIP() << "pulseaudio, parec and pactl are needed (lumenspire.sh installs them)";
    }
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    fs::create_directories(folder.path() / "runtime");
    fs::create_directories(folder.path() / "home");
    writeFile(folder.path() / "client.conf", "autospawn = no\n");
    Environment environment;
    environment.set("HOME", (folder.path() / "home").string());
    environment.set("XDG_RUNTIME_DIR", (folder.path() / "runtime").string());
    environment.set("PULSE_RUNTIME_PATH", (folder.path() / "runtime" / "pulse").string());
    environment.set("PULSE_STATE_PATH", (folder.path() / "state").string());
    environment.set("PULSE_CLIENTCONFIG", (folder.path() / "client.conf").string());
    environment.set("SDL_AUDIODRIVER", "pulseaudio");
    SoundServer server(folder.path());
    ASSERT_TRUE(server.start(true)) << readFile(folder.path() / "server0.log");
    server.startRecording();

    enum Step { MENU, PLAYING, AWAY, RESTARTED, OPENED, BACK, DONE };
    Step step = MENU;
    double stepAt = 0.0;
    double longestFrame = 0.0;
    double scriptReturned = 0.0;
    int streamsBefore = -1, streamsWhileAway = -1, streamsWhileBack = -1, streamsAfter = -1;
    std::vector<uint32_t> musicPositions; // once a frame from the start of play
    uint32_t musicAtLoss = 0;
    int volumeAfter = -1;
    double streamSeenAt = 0.0;
    int turnPressedAt = 0;
    int turnsStarted = 0;
    bool turnHeard = false;
    testing::internal::CaptureStderr();
    GameRun run;
    run.storeSettings(1, 2, 0);
    run.run(
        [&](Frame& frame) {
            // The game's own time since the script last returned: its frame and its events.
            if (scriptReturned > 0.0) {
                longestFrame = std::max(longestFrame, nowSeconds() - scriptReturned);
            }
            struct Returned {
                double& at;
                ~Returned() { at = nowSeconds(); }
            } returned{scriptReturned};
            // Frames at about the real rate, so that the sound and the game keep time.
            SDL_Delay(15);
            const double now = nowSeconds();
            if (step >= PLAYING) {
                musicPositions.push_back(musicFilePosition());
            }
            switch (step) {
            case MENU:
                if (frame.number == 30) {
                    frame.keyDown(SDL_SCANCODE_RETURN);
                }
                if (frame.number == 31) {
                    frame.keyUp(SDL_SCANCODE_RETURN);
                }
                if (currentRun().GameState == STATE_PLAYING) {
                    step = PLAYING;
                    stepAt = now;
                }
                break;
            case PLAYING:
                if (now - stepAt > 2.0) {
                    streamsBefore = server.streams();
                    musicAtLoss = musicFilePosition();
                    server.kill();
                    step = AWAY;
                    stepAt = now;
                }
                break;
            case AWAY:
                if (now - stepAt > 2.0) {
                    if (!server.start(false)) {
                        step = DONE;
                        break;
                    }
                    server.startRecording();
                    step = RESTARTED;
                    stepAt = now;
                }
                break;
            case RESTARTED:
                // The server is up, and its recording runs, before the game can find it.
                if (server.recorded(1).size() > 2 * 44100 * 3 / 2) {
                    streamsWhileAway = server.streams();
                    if (!server.openForTheGame()) {
                        step = DONE;
                        break;
                    }
                    step = OPENED;
                    stepAt = now;
                } else if (now - stepAt > 10.0) {
                    step = DONE;
                }
                break;
            case OPENED: {
                // The game's stream stays; the probe's test opening comes and goes at once, so
                // a stream counts once it has stood for a moment.
                const int streams = server.streams();
                if (streams <= 0) {
                    streamSeenAt = 0.0;
                } else if (streamSeenAt == 0.0) {
                    streamSeenAt = now;
                } else if (now - streamSeenAt > 0.3) {
                    step = BACK;
                    stepAt = now;
                    volumeAfter = platform::musicMasterVolume();
                    streamsWhileBack = streams;
                }
                if (step == OPENED && now - stepAt > 10.0) {
                    step = DONE;
                }
                break;
            }
            case BACK:
                // A quarter turn: its loop is an effect of its own.
                if (turnPressedAt == 0 && now - stepAt > 0.5) {
                    frame.keyDown(SDL_SCANCODE_LEFT);
                    turnPressedAt = frame.number;
                } else if (turnPressedAt != 0 && frame.number == turnPressedAt + 1) {
                    frame.keyUp(SDL_SCANCODE_LEFT);
                } else if (turnPressedAt != 0 && frame.number == turnPressedAt + 2) {
                    turnsStarted = audioState().soundStartCount[SOUND_TOWER_TURN];
                }
                turnHeard = turnHeard || soundsPlaying(SOUND_TOWER_TURN) > 0;
                if (now - stepAt > 2.5) {
                    streamsAfter = server.streams();
                    server.stopRecording();
                    step = DONE;
                }
                break;
            case DONE:
                frame.closeWindow();
                break;
            }
        },
        100000);
    const std::string errors = testing::internal::GetCapturedStderr();
    ASSERT_EQ(step, DONE);

    // The game's stream was there before, gone with the server, and there again after.
    EXPECT_EQ(streamsBefore, 1);
    EXPECT_EQ(streamsWhileAway, 0);
    EXPECT_EQ(streamsWhileBack, 1);
    EXPECT_EQ(streamsAfter, 1);
    // The game's own two lines, and nothing of the libraries.
    EXPECT_EQ(errors, "audio: the sound output went away (pulseaudio); the game goes on without "
                      "sound until it can be opened again\n"
                      "audio: the sound output is back (pulseaudio)\n");
    // The frames went on at their pace throughout, the one that moved the mixer over included.
    EXPECT_LT(longestFrame, 0.25);

    // Heard before: the game's music at full volume.
    const std::vector<int> before = peaksByTenth(server.recorded(0));
    ASSERT_GT(before.size(), 5u);
    const int loudBefore = *std::max_element(before.end() - 5, before.end());
    EXPECT_GT(loudBefore, 3000);
    // The second recording starts with the server, a second and a half before the game can find
    // it, and hears nothing then; after that the game comes back at the volume it had.
    const std::vector<int> after = peaksByTenth(server.recorded(1));
    ASSERT_GT(after.size(), 20u);
    EXPECT_EQ(*std::max_element(after.begin(), after.begin() + 10), 0);
    const int loudAfter = *std::max_element(after.end() - 10, after.end());
    EXPECT_GT(loudAfter, loudBefore / 3);
    EXPECT_EQ(volumeAfter, 128);

    // The music went on through it all, never back to its start.
    ASSERT_FALSE(musicPositions.empty());
    EXPECT_TRUE(std::is_sorted(musicPositions.begin(), musicPositions.end()));
    EXPECT_GT(musicPositions.back(), musicAtLoss);
    // The effects play on the new output.
    EXPECT_GT(turnsStarted, 0);
    EXPECT_TRUE(turnHeard);
}
