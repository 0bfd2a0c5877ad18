#include "audio/audio.h"

#include "platform/os/resources.h"
#include "platform/os/thread_priority.h"
#include "platform/sound/mixer.h"

#include <system_error>
#include <thread>

// Playbacks of each sound that can run at once, by sound id; they add up to the 44 channels that
// loadSounds allocates.
const int32_t soundPlays[SOUND_COUNT] = {10, 10, 10, 1, 1, 5, 5, 1, 1};

namespace {

constexpr int OUTPUT_FREQUENCY = 44100;

struct SoundEntry {
    int32_t resourceId;
    bool loop;
};

const SoundEntry soundTable[SOUND_COUNT] = {
    {176, false}, // SOUND_CUBE_CHANGE
    {174, false}, // SOUND_CUBE_VANISH
    {175, false}, // SOUND_CUBES_LAND
    {177, true},  // SOUND_TOWER_TURN
    {173, false}, // SOUND_TIME_TICK
    {172, false}, // SOUND_BONUS
    {178, false}, // SOUND_UNDO
    {183, false}, // SOUND_LIFE_LOST
    {182, false}, // SOUND_GAME_OVER
};

struct TrackEntry {
    int32_t resourceId;
    int32_t startVolume;
};

const TrackEntry trackTable[2] = {
    {180, 0},   // MUSIC_MENU: silent until the menu fades it in
    {181, 100}, // MUSIC_GAME
};

// What the audio holds for the run: what was asked of it, the effects and the track loaded.
struct Audio {
    AudioState state;
    platform::MixerSample* samples[SOUND_COUNT] = {};
    platform::MixerMusic* currentMusic = nullptr;
    platform::ResourceData currentTrackData; // the embedded bytes the music decodes from
    // Each effect has a group of its own channels, as many as its playbacks; the group is the id.
    int firstChannel[SOUND_COUNT] = {};
    std::thread decoding;         // the effects' decoding while the launcher waits for the player
    bool decodingPending = false; // opened, the effects not decoded yet nor being decoded
};
Audio sound;

bool validSound(int32_t id) {
    return id >= 0 && id < SOUND_COUNT;
}

void decodeSounds() {
    sound.decodingPending = false;
    for (int32_t id = 0; id < SOUND_COUNT; ++id) {
        const platform::ResourceData data =
            platform::findResource(platform::RESOURCE_SOUND, soundTable[id].resourceId);
        sound.samples[id] = platform::loadSample(data.bytes, data.size);
        platform::releaseResourcePages(data); // the mixer holds the decoded effect
    }
}

// Whatever touches the effects or the mixer's decoders first waits for the decoding to end, or
// decodes them itself when nothing has started it.
void soundsDecoded() {
    if (sound.decoding.joinable()) {
        sound.decoding.join();
    }
    if (sound.decodingPending) {
        decodeSounds();
    }
}

void loadSounds() {
    soundsDecoded();
    int channels = 0;
    for (int32_t id = 0; id < SOUND_COUNT; ++id) {
        channels += soundPlays[id];
    }
    platform::allocateChannels(channels);
    int next = 0;
    for (int32_t id = 0; id < SOUND_COUNT; ++id) {
        sound.firstChannel[id] = next;
        platform::groupChannels(next, next + soundPlays[id] - 1, id);
        next += soundPlays[id];
    }
    sound.decodingPending = true;
}

void freeSounds() {
    for (int32_t id = 0; id < SOUND_COUNT; ++id) {
        platform::freeSample(sound.samples[id]);
        sound.samples[id] = nullptr;
    }
}

} // namespace

void initAudio() {
    if (!platform::openMixer(OUTPUT_FREQUENCY)) {
        platform::openSilentMixer(OUTPUT_FREQUENCY);
    }
    loadSounds();
}

void startSoundDecoding() {
    if (!sound.decodingPending || sound.decoding.joinable()) {
        return;
    }
    sound.decodingPending = false;
    try {
        sound.decoding = std::thread([] {
            platform::workInBackground(); // what the player sees meanwhile comes first
            decodeSounds();
        });
    } catch (const std::system_error&) {
        sound.decodingPending = true; // decoded by whatever needs them first
    }
}

void shutdownAudio() {
    soundsDecoded();
    platform::setMasterVolume(100);
    platform::setOutputMuted(false); // a later run in the process starts heard
    freeSounds();
    platform::freeMusic(sound.currentMusic);
    sound.currentMusic = nullptr;
    sound.currentTrackData = {};
    platform::closeMixer();
}

void checkSoundOutput() {
    soundsDecoded(); // an output opened anew takes the effects with it
    platform::checkSoundOutput();
}

void setSoundMuted(bool muted) {
    platform::setOutputMuted(muted);
}

bool soundMuted() {
    return platform::outputMuted();
}

void playSound(int32_t id) {
    if (!validSound(id)) {
        return;
    }
    ++sound.state.soundRequestCount[id];
    soundsDecoded();
    if (platform::playInGroup(sound.samples[id], id, soundTable[id].loop) >= 0) {
        ++sound.state.soundStartCount[id];
    }
}

void stopSound(int32_t id) {
    if (validSound(id)) {
        platform::haltGroup(id);
    }
}

void stopSounds() {
    // Life lost and game over come after SOUND_UNDO in the table and are left to play on.
    for (int32_t id = SOUND_CUBE_CHANGE; id <= SOUND_UNDO; ++id) {
        stopSound(id);
    }
}

void startMusic(int32_t track) {
    if (track != MUSIC_MENU && track != MUSIC_GAME) {
        return;
    }
    ++sound.state.musicStartCount[track];
    soundsDecoded(); // the mixer's decoders are not to be used from two threads at once
    sound.state.musicVolume = trackTable[track].startVolume;
    const platform::ResourceData data =
        platform::findResource(platform::RESOURCE_SOUND, trackTable[track].resourceId);
    platform::MixerMusic* music = platform::loadMusic(data.bytes, data.size);
    // Only one track ever plays: the old one is done with, and so are its bytes until it
    // starts again.
    platform::freeMusic(sound.currentMusic);
    if (sound.currentTrackData.bytes != data.bytes) {
        platform::releaseResourcePages(sound.currentTrackData);
    }
    sound.currentTrackData = data;
    sound.currentMusic = music;
    platform::setMasterVolume(sound.state.musicVolume);
    platform::playMusic(sound.currentMusic, true);
}

void stopMusic() {
    platform::haltMusic();
}

// Moves a ramp on by one call. From a counter of 0, a point down takes 2 calls and a point up
// takes 6, since the counter has to pass 4 first; 100 down to 0 is 200 calls. A ramp already at
// the end it is heading for comes back unchanged.
MusicRamp stepMusicRamp(MusicRamp ramp, bool fadeOut) {
    if (fadeOut) {
        if (ramp.volume > 0) {
            if (ramp.counter > 0) {
                ramp.volume -= 1;
                ramp.counter = 0;
            } else {
                ramp.counter += 1;
            }
        }
    } else if (ramp.volume < 100) {
        if (ramp.counter > 4) {
            ramp.volume += 1;
            ramp.counter = 0;
        } else {
            ramp.counter += 1;
        }
    }
    return ramp;
}

void rampMusicVolume(bool fadeOut) {
    const MusicRamp next =
        stepMusicRamp({sound.state.musicVolume, sound.state.musicRampCounter}, fadeOut);
    sound.state.musicVolume = next.volume;
    sound.state.musicRampCounter = next.counter;
    platform::setMasterVolume(sound.state.musicVolume);
}

uint32_t musicFilePosition() {
    return platform::musicReadOffset(sound.currentMusic);
}

const AudioState& audioState() {
    return sound.state;
}

int32_t soundsPlaying(int32_t id) {
    if (!validSound(id)) {
        return 0;
    }
    return platform::playingChannels(sound.firstChannel[id],
                                     sound.firstChannel[id] + soundPlays[id] - 1);
}

double soundSeconds(int32_t id) {
    soundsDecoded();
    return validSound(id) ? platform::sampleSeconds(sound.samples[id]) : 0.0;
}
