#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include "audio/audio.h"
#include "platform/sound/mixer.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("AudioTest", TEST_PROGRAM);

namespace {

void waitSeconds(double seconds) {
    SDL_Delay(static_cast<Uint32>(seconds * 1000.0));
}

double nowSeconds() {
    return static_cast<double>(SDL_GetTicks64()) / 1000.0;
}

// Opens the audio as the game does, over a chosen SDL driver; the driver is put back after.
class AudioTest : public ::testing::Test {
  protected:
    void TearDown() override {
        shutdownAudio();
        restoreEnvironment("SDL_AUDIODRIVER", driver_);
        restoreEnvironment("SDL_DISKAUDIOFILE", diskFile_);
        for (auto it = others_.rbegin(); it != others_.rend(); ++it) {
            restoreEnvironment(it->first.c_str(), it->second);
        }
    }

    // Any other variable, for the test's time.
    void setEnvironment(const char* name, const char* value) {
        others_.emplace_back(name, Saved{});
        remember(name, others_.back().second);
        setenv(name, value, 1);
    }

    void openWith(const char* driver, const std::string& diskFile = "") {
        if (!remembered_) {
            remember("SDL_AUDIODRIVER", driver_);
            remember("SDL_DISKAUDIOFILE", diskFile_);
            remembered_ = true;
        }
        setenv("SDL_AUDIODRIVER", driver, 1);
        restoreEnvironment("SDL_DISKAUDIOFILE", diskFile_);
        if (!diskFile.empty()) {
            setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
        }
        initAudio();
    }

    // The disk driver writes what is mixed, stereo floating point, to a file as it plays.
    void openToDisk() {
        output_ = folder_.path() / "mixed.raw";
        openWith("disk", output_.string());
        ASSERT_STREQ(platform::mixerOutputName(), "disk");
        int frequency = 0;
        int channels = 0;
        Uint16 format = 0;
        ASSERT_TRUE(Mix_QuerySpec(&frequency, &format, &channels));
        ASSERT_EQ(format, AUDIO_F32SYS);
        ASSERT_EQ(channels, 2);
    }
    size_t outputBytes() const {
        std::error_code ignored;
        const auto size = std::filesystem::file_size(output_, ignored);
        return ignored ? 0 : static_cast<size_t>(size);
    }
    // The samples written from a byte offset on, full scale at 1.
    std::vector<float> samplesSince(size_t offset) const {
        std::ifstream file(output_, std::ios::binary);
        file.seekg(static_cast<std::streamoff>(offset & ~size_t{7}));
        std::vector<char> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        std::vector<float> samples(bytes.size() / sizeof(float));
        std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
        return samples;
    }
    // The loudest sample written from a byte offset on, as a 16-bit output has it.
    int peakSince(size_t offset) const {
        float peak = 0.0f;
        for (float sample : samplesSince(offset)) {
            peak = std::max(peak, std::fabs(sample));
        }
        return static_cast<int>(std::lround(std::min(peak, 1.0f) * 32767.0f));
    }
    // Waits until the effect has played through, and the last mixed buffers reach the file.
    void waitUntilDone(int32_t id) {
        const double begin = nowSeconds();
        while (soundsPlaying(id) > 0 && nowSeconds() - begin < 10.0) {
            waitSeconds(0.02);
        }
        waitSeconds(0.3);
    }
    // What the output carries while the effect (if any) plays through once.
    int peakWhilePlaying(int32_t id) {
        const size_t from = outputBytes();
        if (id >= 0) {
            playSound(id);
            waitUntilDone(id);
        } else {
            waitSeconds(0.3);
        }
        return peakSince(from);
    }

  private:
    struct Saved {
        bool present = false;
        std::string value;
    };
    static void remember(const char* name, Saved& saved) {
        const char* value = std::getenv(name);
        saved.present = value != nullptr;
        saved.value = value ? value : "";
    }
    static void restoreEnvironment(const char* name, const Saved& saved) {
        if (saved.present) {
            setenv(name, saved.value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    bool remembered_ = false;
    Saved driver_;
    Saved diskFile_;
    std::vector<std::pair<std::string, Saved>> others_;
    TempFolder folder_;
    std::filesystem::path output_;
};

TEST_F(AudioTest, TheMasterVolumeScalesEffectsAndMusicAlike) {
    ASSERT_NO_FATAL_FAILURE(openToDisk());
    EXPECT_EQ(peakWhilePlaying(-1), 0); // nothing asked, nothing heard
    const int full = peakWhilePlaying(SOUND_CUBE_CHANGE);
    EXPECT_GT(full, 2000);

    // The menu track starts silent and takes the effects with it.
    startMusic(MUSIC_MENU);
    EXPECT_EQ(audioState().musicVolume, 0);
    EXPECT_EQ(peakWhilePlaying(SOUND_CUBE_CHANGE), 0);

    // Half way up, both channels and music stand at half.
    for (int call = 0; call < 300; ++call) {
        rampMusicVolume(false);
    }
    EXPECT_EQ(audioState().musicVolume, 50);
    EXPECT_EQ(platform::sampleMasterVolume(), 64);
    EXPECT_EQ(platform::musicMasterVolume(), 64);
    stopMusic();
    const int half = peakWhilePlaying(SOUND_CUBE_CHANGE);
    EXPECT_NEAR(half, full / 2, full / 25);

    // The game track is heard at full volume from its start.
    startMusic(MUSIC_GAME);
    EXPECT_EQ(audioState().musicVolume, 100);
    EXPECT_EQ(platform::musicMasterVolume(), 128);
    EXPECT_GT(peakWhilePlaying(-1), 2000);
}

// Muted, nothing reaches the output while the effects and the music play on as ever; unmuted, the
// music is heard where it has got to.
TEST_F(AudioTest, MutedTheOutputIsSilentWhileEverythingPlaysOn) {
    ASSERT_NO_FATAL_FAILURE(openToDisk());
    startMusic(MUSIC_GAME);
    EXPECT_GT(peakWhilePlaying(-1), 2000);
    setSoundMuted(true);
    waitSeconds(0.2); // what was mixed before reaches the file
    const uint32_t musicBefore = musicFilePosition();
    EXPECT_EQ(peakWhilePlaying(SOUND_CUBE_CHANGE), 0);
    EXPECT_EQ(audioState().soundStartCount[SOUND_CUBE_CHANGE], 1);
    EXPECT_EQ(platform::musicMasterVolume(), 128);
    EXPECT_EQ(peakWhilePlaying(-1), 0);
    EXPECT_NE(musicFilePosition(), musicBefore); // the music went on, unheard
    setSoundMuted(false);
    waitSeconds(0.2);
    EXPECT_GT(peakWhilePlaying(-1), 2000);
}

// The switch fades rather than cuts: around it no sample lies further from the one before than
// the music's own samples do from theirs, which is what a click would be; in between, silence.
TEST_F(AudioTest, MutingFadesOutAndInWithNoStepBeyondTheMusicsOwn) {
    ASSERT_NO_FATAL_FAILURE(openToDisk());
    startMusic(MUSIC_GAME);
    ASSERT_TRUE(platform::seekMusic(10.0)); // well into the track, where it plays loud
    waitSeconds(0.3);
    const size_t from = outputBytes();
    waitSeconds(0.4);
    setSoundMuted(true);
    waitSeconds(0.4);
    setSoundMuted(false);
    waitSeconds(0.4);
    const std::vector<float> mixed = samplesSince(from);
    const size_t frames = mixed.size() / 2;
    // The silence: the longest run of frames that are exactly zero.
    size_t silenceStart = 0, silenceLength = 0;
    for (size_t frame = 0, run = 0; frame < frames; ++frame) {
        run = mixed[2 * frame] == 0.0f && mixed[2 * frame + 1] == 0.0f ? run + 1 : 0;
        if (run > silenceLength) {
            silenceLength = run;
            silenceStart = frame + 1 - run;
        }
    }
    ASSERT_GT(silenceLength, 44100u / 4);
    const size_t silenceEnd = silenceStart + silenceLength;
    const size_t margin = 44100 / 20; // either side of the silence: the fades, and some music
    ASSERT_GT(silenceStart, 2 * margin);
    ASSERT_GT(frames, silenceEnd + 2 * margin);
    const auto largestStep = [&](size_t first, size_t last) {
        float largest = 0.0f;
        for (size_t frame = std::max<size_t>(first, 1); frame < last; ++frame) {
            for (size_t c = 0; c < 2; ++c) {
                largest =
                    std::max(largest, std::fabs(mixed[2 * frame + c] - mixed[2 * (frame - 1) + c]));
            }
        }
        return largest;
    };
    const float musicsOwn =
        std::max(largestStep(0, silenceStart - margin), largestStep(silenceEnd + margin, frames));
    EXPECT_GT(musicsOwn, 0.01f); // the music plays either side
    EXPECT_LE(largestStep(silenceStart - margin, silenceStart + 1), musicsOwn);
    EXPECT_LE(largestStep(silenceEnd, silenceEnd + margin), musicsOwn);
}

// The most the rules can sound at once: the five vanishing cubes of one click, the landing of the
// cubes above them, the turn loop, and the game's music at full volume. The mix gets headroom
// from the output's limiter: not one sample reaches full scale, where a device would clip it.
TEST_F(AudioTest, TheWorstCaseTheRulesAllowClipsNoSample) {
    ASSERT_NO_FATAL_FAILURE(openToDisk());
    startMusic(MUSIC_GAME);
    ASSERT_TRUE(platform::seekMusic(10.0)); // well into the track, where it plays loud
    waitSeconds(0.3);
    platform::takeLowestOutputGain();
    const size_t from = outputBytes();
    for (int cube = 0; cube < 5; ++cube) {
        playSound(SOUND_CUBE_VANISH);
    }
    playSound(SOUND_CUBES_LAND);
    playSound(SOUND_TOWER_TURN);
    EXPECT_EQ(soundsPlaying(SOUND_CUBE_VANISH), 5);
    waitUntilDone(SOUND_CUBE_VANISH);
    stopSound(SOUND_TOWER_TURN);
    const std::vector<float> mixed = samplesSince(from);
    ASSERT_GT(mixed.size(), 2u * 44100 / 2); // half a second at least
    int clipped = 0;
    float loudest = 0.0f;
    for (float sample : mixed) {
        clipped += std::fabs(sample) >= 1.0f;
        loudest = std::max(loudest, std::fabs(sample));
    }
    EXPECT_EQ(clipped, 0);
    EXPECT_GT(loudest, 0.9f); // loud, as it should be, only not past full scale
    EXPECT_LT(platform::takeLowestOutputGain(), 0.5f); // the overlap would have passed it
}

// The headroom costs a single effect nothing: alone it keeps the level it is mastered at, and over
// the music the limiter lowers the gain by less than a decibel, if at all.
TEST_F(AudioTest, ASingleEffectKeepsItsLoudness) {
    ASSERT_NO_FATAL_FAILURE(openToDisk());
    // The vanish sound peaks at -2 dB, that is 0.79 of full scale.
    EXPECT_NEAR(peakWhilePlaying(SOUND_CUBE_VANISH) / 32767.0, 0.794, 0.01);
    EXPECT_GT(platform::takeLowestOutputGain(), 0.999f);
    startMusic(MUSIC_GAME);
    ASSERT_TRUE(platform::seekMusic(10.0));
    waitSeconds(0.3);
    platform::takeLowestOutputGain();
    for (int32_t id : {SOUND_CUBE_VANISH, SOUND_CUBE_CHANGE, SOUND_CUBES_LAND, SOUND_UNDO}) {
        SCOPED_TRACE(id);
        playSound(id);
        waitUntilDone(id);
        EXPECT_GT(platform::takeLowestOutputGain(), 0.891f); // -1 dB
    }
}

TEST_F(AudioTest, AnEffectPlaysAsOftenAtOnceAsItsLimitAndDropsTheRest) {
    openWith("dummy");
    for (int32_t id = 0; id < SOUND_COUNT; ++id) {
        SCOPED_TRACE(id);
        ASSERT_GT(soundSeconds(id), 0.1);
        for (int request = 0; request <= soundPlays[id]; ++request) {
            playSound(id);
        }
        // One more than the limit was asked; the playing ones go on untouched.
        EXPECT_EQ(audioState().soundStartCount[id], soundPlays[id]);
        EXPECT_EQ(audioState().soundRequestCount[id], soundPlays[id] + 1);
        EXPECT_EQ(soundsPlaying(id), soundPlays[id]);
        stopSound(id);
        EXPECT_EQ(soundsPlaying(id), 0);
    }
    const int32_t limits[SOUND_COUNT] = {10, 10, 10, 1, 1, 5, 5, 1, 1};
    for (int32_t id = 0; id < SOUND_COUNT; ++id) {
        EXPECT_EQ(soundPlays[id], limits[id]) << id;
    }
    playSound(-1);
    playSound(SOUND_COUNT);
    stopSound(SOUND_COUNT);
}

// Asked for on every frame, a one-at-a-time clip is heard once, and again only once it ended.
TEST_F(AudioTest, AClipRequestedEveryFrameStartsAgainOnlyAfterItEnds) {
    openWith("dummy");
    for (int32_t id : {SOUND_LIFE_LOST, SOUND_TIME_TICK}) {
        SCOPED_TRACE(id);
        const double length = soundSeconds(id);
        std::vector<double> starts;
        const double begin = nowSeconds();
        while (nowSeconds() - begin < length + 0.6) {
            const int32_t before = audioState().soundStartCount[id];
            playSound(id);
            if (audioState().soundStartCount[id] != before) {
                starts.push_back(nowSeconds());
            }
            ASSERT_FALSE(starts.empty());
            if (nowSeconds() - starts.front() < length - 0.1) {
                EXPECT_EQ(soundsPlaying(id), 1);
                EXPECT_EQ(starts.size(), 1u);
            }
            waitSeconds(0.01);
        }
        ASSERT_GE(starts.size(), 2u);
        for (size_t i = 1; i < starts.size(); ++i) {
            EXPECT_GE(starts[i] - starts[i - 1], length - 0.1);
            EXPECT_LE(starts[i] - starts[i - 1], length + 1.0);
        }
        stopSound(id);
    }
}

TEST_F(AudioTest, TheTurnLoopsUntilStoppedEitherWay) {
    openWith("dummy");
    playSound(SOUND_TOWER_TURN);
    waitSeconds(soundSeconds(SOUND_TOWER_TURN) * 1.4);
    playSound(SOUND_TOWER_TURN); // held on: the loop goes on, no second start
    EXPECT_EQ(soundsPlaying(SOUND_TOWER_TURN), 1);
    EXPECT_EQ(audioState().soundStartCount[SOUND_TOWER_TURN], 1);
    stopSound(SOUND_TOWER_TURN);
    EXPECT_EQ(soundsPlaying(SOUND_TOWER_TURN), 0);

    playSound(SOUND_TOWER_TURN);
    EXPECT_EQ(soundsPlaying(SOUND_TOWER_TURN), 1);
    stopSounds();
    EXPECT_EQ(soundsPlaying(SOUND_TOWER_TURN), 0);
}

TEST_F(AudioTest, StoppingTheEffectsLetsLifeLostAndGameOverPlayOn) {
    openWith("dummy");
    for (int32_t id = 0; id < SOUND_COUNT; ++id) {
        playSound(id);
    }
    stopSounds();
    for (int32_t id = 0; id < SOUND_COUNT; ++id) {
        EXPECT_EQ(soundsPlaying(id), id >= SOUND_LIFE_LOST ? 1 : 0) << id;
    }
}

TEST(MusicRampTest, StepsCountCallsInOneCounterForBothDirections) {
    struct Case {
        const char* name;
        MusicRamp start;
        const char* calls; // 'i' fades in, 'o' fades out
        MusicRamp end;
    };
    const Case cases[] = {
        {"three in, then out lowers at once", {50, 0}, "iiio", {49, 0}},
        {"three in keep the counter", {50, 0}, "iii", {50, 3}},
        {"up every sixth call", {20, 0}, "iiiiii", {21, 0}},
        {"down every second call", {20, 0}, "oo", {19, 0}},
        {"nothing below 0", {0, 0}, "oooo", {0, 0}},
        {"nothing above 100", {100, 2}, "iiiiiiii", {100, 2}},
    };
    for (const Case& c : cases) {
        MusicRamp ramp = c.start;
        for (const char* call = c.calls; *call; ++call) {
            ramp = stepMusicRamp(ramp, *call == 'o');
        }
        EXPECT_EQ(ramp.volume, c.end.volume) << c.name;
        EXPECT_EQ(ramp.counter, c.end.counter) << c.name;
    }
    // A whole fade in and a whole fade out.
    MusicRamp ramp{0, 0};
    int calls = 0;
    for (; ramp.volume < 100; ++calls) {
        ramp = stepMusicRamp(ramp, false);
    }
    EXPECT_EQ(calls, 600);
    for (calls = 0, ramp.counter = 0; ramp.volume > 0; ++calls) {
        ramp = stepMusicRamp(ramp, true);
    }
    EXPECT_EQ(calls, 200);
}

TEST_F(AudioTest, TheRampSetsTheVolumeEvenAtItsBounds) {
    openWith("dummy");
    startMusic(MUSIC_MENU); // silent until the menu fades it in
    ASSERT_EQ(audioState().musicVolume, 0);
    platform::setMasterVolume(50); // the ramp has to set it back
    rampMusicVolume(true);
    EXPECT_EQ(audioState().musicVolume, 0);
    EXPECT_EQ(platform::sampleMasterVolume(), 0);
    EXPECT_EQ(platform::musicMasterVolume(), 0);
    startMusic(MUSIC_GAME); // at full volume
    ASSERT_EQ(audioState().musicVolume, 100);
    platform::setMasterVolume(50);
    rampMusicVolume(false);
    EXPECT_EQ(audioState().musicVolume, 100);
    EXPECT_EQ(platform::sampleMasterVolume(), 128);
    EXPECT_EQ(platform::musicMasterVolume(), 128);
}

// The menu's silent track still moves through its data; the position starts over when it loops.
TEST_F(AudioTest, TheMusicPositionGrowsAndStartsOverWhenTheTrackLoops) {
    openWith("dummy");
    EXPECT_EQ(musicFilePosition(), 0u);
    startMusic(MUSIC_MENU);
    EXPECT_EQ(platform::musicMasterVolume(), 0);
    uint32_t last = musicFilePosition();
    double begin = nowSeconds();
    while (musicFilePosition() <= 19000 && nowSeconds() - begin < 10.0) {
        EXPECT_GE(musicFilePosition(), last);
        last = musicFilePosition();
        waitSeconds(0.02);
    }
    EXPECT_GT(musicFilePosition(), 19000u);

    const double length = platform::playingMusicSeconds();
    ASSERT_GT(length, 1.0);
    ASSERT_TRUE(platform::seekMusic(length - 0.4));
    uint32_t highest = 0;
    begin = nowSeconds();
    while (nowSeconds() - begin < 3.0 && !(highest > 200000 && musicFilePosition() < 40000)) {
        highest = std::max(highest, musicFilePosition());
        waitSeconds(0.01);
    }
    EXPECT_GT(highest, 200000u);
    EXPECT_LT(musicFilePosition(), 40000u);
    EXPECT_NE(platform::playingMusicSeconds(), 0.0); // still playing after the loop

    // A new track is a new stream, read from its own start.
    startMusic(MUSIC_GAME);
    EXPECT_LT(musicFilePosition(), 40000u);
    EXPECT_EQ(audioState().musicStartCount[MUSIC_MENU], 1);
    EXPECT_EQ(audioState().musicStartCount[MUSIC_GAME], 1);
    stopMusic();
    EXPECT_EQ(platform::playingMusicSeconds(), 0.0);
}

// With no sound card the sound library's own account of every step it tried stays off standard
// error: what is there is the game's own line, which names the library's first complaint.
TEST_F(AudioTest, WithoutASoundDeviceStandardErrorHoldsTheGamesOwnLineOnly) {
    const struct {
        const char* label;
        const char* variable;
        const char* value;
    } cases[] = {
        {"no such card", "ALSA_CARD", "nosuchcard"},
        {"no such device", "AUDIODEV", "nosuchdevice"},
    };
    // Where the library's default device is a sound server's, there is none to be found.
    setEnvironment("PULSE_SERVER", "unix:/nonexistent/lumenspire-test");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setEnvironment(c.variable, c.value);
        testing::internal::CaptureStderr();
        openWith("alsa");
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_STREQ(platform::mixerOutputName(), "dummy");
        const std::vector<std::string> lines = linesOf(errors);
        ASSERT_EQ(lines.size(), 1u) << errors;
        EXPECT_EQ(lines[0].rfind("audio: cannot open the output: ALSA: ", 0), 0u) << errors;
        EXPECT_NE(lines[0].find(" (ALSA: "), std::string::npos) << errors;
        shutdownAudio();
        unsetenv(c.variable);
    }
}

// With no output to open the game goes on in silence: effects load and play, music advances.
TEST_F(AudioTest, AnOutputThatCannotOpenFallsBackToSilence) {
    struct Case {
        const char* driver;
        const char* diskFile;
    };
    const Case cases[] = {{"no-such-driver", ""}, {"disk", "/nonexistent-folder/mixed.raw"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        openWith(c.driver, c.diskFile);
        EXPECT_STREQ(platform::mixerOutputName(), "dummy");
        for (int32_t id = 0; id < SOUND_COUNT; ++id) {
            EXPECT_GT(soundSeconds(id), 0.0) << id;
        }
        const int32_t started = audioState().soundStartCount[SOUND_UNDO];
        playSound(SOUND_UNDO);
        EXPECT_EQ(audioState().soundStartCount[SOUND_UNDO], started + 1);
        startMusic(MUSIC_MENU);
        const uint32_t first = musicFilePosition();
        const double begin = nowSeconds();
        while (musicFilePosition() == first && nowSeconds() - begin < 5.0) {
            waitSeconds(0.02);
        }
        EXPECT_GT(musicFilePosition(), first);
        shutdownAudio();
        EXPECT_STREQ(platform::mixerOutputName(), "");
    }
}

} // namespace
