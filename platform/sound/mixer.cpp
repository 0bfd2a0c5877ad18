#include "platform/sound/mixer.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/os/resources.h"
#include "platform/sound/library_messages.h"
#include "platform/sound/output_limiter.h"
#include "platform/sound/output_probe.h"

namespace platform {

// The music's data as the decoder sees it. The mixing thread moves the offset while the game
// asks for it, hence the atomic.
struct MemoryReader {
    const unsigned char* bytes = nullptr;
    size_t size = 0;
    std::atomic<size_t> offset{0};
    std::atomic<size_t> released{0}; // the bytes before it are let go, behind the decoder
};

struct MixerSample {
    Mix_Chunk* chunk = nullptr;
};

struct MixerMusic {
    Mix_Music* music = nullptr;
    SDL_RWops* source = nullptr;
    MemoryReader reader;
};

namespace {

// Muting ramps the output's gain down and up over a few milliseconds: a cut from a sample of the
// music straight to silence, or back, is heard as a click.
constexpr double MUTE_FADE_SECONDS = 0.01;
constexpr int MAX_CHANNELS = 64;

// The mixer of the run.
struct Mixer {
    bool open = false;

    // The mix is made in floating point, so that a sum past full scale is kept whole until the
    // limiter has brought it back under its ceiling; only then does the output's own format clip
    // anything.
    OutputLimiter limiter;
    std::atomic<float> lowestGain{1.0f};
    std::atomic<bool> muted{false};
    // The fade's gain, which lives on the mixing thread.
    float outputGain = 1.0f;
    float outputGainStep = 1.0f; // per frame

    // A new track is loaded before the old one is let go, so two slots suffice; starting a track
    // then takes nothing from the C++ heap, as it may happen inside a frame.
    MixerMusic musicSlots[2];
    bool musicSlotUsed[2] = {};

    // The output as it was first opened. A new one after a lost device is asked for exactly the
    // same, since the decoded effects and the music's converter are made for it.
    int outputFrequency = 0;
    int outputChannels = 0;
    // SDL_mixer keeps its device's id to itself; it is the one output playing right after the
    // mixer opened, since nothing else of the game opens one then. 0 on the silent output, which
    // cannot go away.
    SDL_AudioDeviceID outputDevice = 0;
    bool outputLost = false;

    // What the game set up on the mixer, to be set up again on a new output.
    int channelCount = 0;
    int channelGroup[MAX_CHANNELS] = {};
    bool channelLoops[MAX_CHANNELS] = {};
    MixerMusic* musicPlaying = nullptr;
    bool musicLoops = false;
    int mixedVolume = MIX_MAX_VOLUME;
};
Mixer mixer;

void fadeOutput(float* samples, int frames, int channels, float target) {
    if (mixer.outputGain == target) {
        if (target == 0.0f) {
            std::memset(samples, 0, sizeof(float) * static_cast<size_t>(frames) * channels);
        }
        return;
    }
    for (int frame = 0; frame < frames; ++frame) {
        mixer.outputGain = target > mixer.outputGain
                               ? std::fmin(target, mixer.outputGain + mixer.outputGainStep)
                               : std::fmax(target, mixer.outputGain - mixer.outputGainStep);
        float* sample = samples + static_cast<ptrdiff_t>(frame) * channels;
        for (int c = 0; c < channels; ++c) {
            sample[c] *= mixer.outputGain;
        }
    }
}

void SDLCALL limitMixedOutput(void*, Uint8* stream, int length) {
    const int frameBytes = mixer.limiter.channels * static_cast<int>(sizeof(float));
    if (frameBytes == 0) {
        return;
    }
    float* samples = reinterpret_cast<float*>(stream);
    const int frames = length / frameBytes;
    limitFrames(mixer.limiter, samples, frames);
    if (mixer.limiter.lowestGain < mixer.lowestGain.load(std::memory_order_relaxed)) {
        mixer.lowestGain.store(mixer.limiter.lowestGain, std::memory_order_relaxed);
    }
    mixer.limiter.lowestGain = 1.0f;
    fadeOutput(samples, frames, mixer.limiter.channels,
               mixer.muted.load(std::memory_order_relaxed) ? 0.0f : 1.0f);
}

MemoryReader& readerOf(SDL_RWops* context) {
    return *static_cast<MemoryReader*>(context->hidden.unknown.data1);
}

Sint64 SDLCALL readerSize(SDL_RWops* context) {
    return static_cast<Sint64>(readerOf(context).size);
}

Sint64 SDLCALL readerSeek(SDL_RWops* context, Sint64 offset, int whence) {
    MemoryReader& reader = readerOf(context);
    Sint64 base = 0;
    if (whence == RW_SEEK_CUR) {
        base = static_cast<Sint64>(reader.offset.load());
    } else if (whence == RW_SEEK_END) {
        base = static_cast<Sint64>(reader.size);
    } else if (whence != RW_SEEK_SET) {
        return SDL_SetError("unknown seek origin %d", whence);
    }
    const Sint64 target = base + offset;
    if (target < 0 || target > static_cast<Sint64>(reader.size)) {
        return SDL_SetError("seek outside the music data");
    }
    reader.offset.store(static_cast<size_t>(target));
    if (static_cast<size_t>(target) < reader.released.load()) {
        reader.released.store(static_cast<size_t>(target));
    }
    return target;
}

// The track's bytes behind the decoder are read again only when it starts over: they are let go
// a stretch at a time as it plays, rather than the whole track staying resident by its end. A
// stretch is left behind the decoder, which may step back a little.
constexpr size_t RELEASED_STRETCH = 64 * 1024;

void releaseBehind(MemoryReader& reader, size_t offset) {
    const size_t released = reader.released.load();
    if (offset < released + 2 * RELEASED_STRETCH) {
        return;
    }
    // Ends on a stretch's boundary in memory, so that no page is left between two releases.
    size_t upTo = offset - RELEASED_STRETCH;
    upTo -= (reinterpret_cast<uintptr_t>(reader.bytes) + upTo) % RELEASED_STRETCH;
    releaseResourcePages({reader.bytes + released, upTo - released});
    reader.released.store(upTo);
}

size_t SDLCALL readerRead(SDL_RWops* context, void* out, size_t size, size_t count) {
    MemoryReader& reader = readerOf(context);
    if (size == 0 || count == 0) {
        return 0;
    }
    const size_t offset = reader.offset.load();
    const size_t left = reader.size - offset;
    const size_t whole = left / size < count ? left / size : count;
    std::memcpy(out, reader.bytes + offset, whole * size);
    reader.offset.store(offset + whole * size);
    releaseBehind(reader, offset + whole * size);
    return whole;
}

size_t SDLCALL readerWrite(SDL_RWops*, const void*, size_t, size_t) {
    SDL_SetError("the music data is read-only");
    return 0;
}

int SDLCALL readerClose(SDL_RWops* context) {
    SDL_FreeRW(context);
    return 0;
}

void reportMissingDecoders() {
    const int wanted = MIX_INIT_MP3 | MIX_INIT_OGG;
    const int got = Mix_Init(wanted);
    if (!(got & MIX_INIT_MP3)) {
        std::fprintf(stderr, "audio: no MP3 decoder, the effects stay silent: %s\n",
                     Mix_GetError());
    }
    if (!(got & MIX_INIT_OGG)) {
        std::fprintf(stderr, "audio: no Ogg Vorbis decoder, the music stays silent: %s\n",
                     Mix_GetError());
    }
}

SDL_AudioDeviceID findOutputDevice() {
    for (SDL_AudioDeviceID id = 2; id <= 16; ++id) {
        if (SDL_GetAudioDeviceStatus(id) == SDL_AUDIO_PLAYING) {
            return id;
        }
    }
    return 0;
}

// Opens the mixer on the running driver: the first time as the driver likes it best, later
// exactly as the first time. The reason of a failure goes into why.
bool openOutput(int frequency, bool asBefore, char* why, int whySize) {
    char library[300];
    takeSoundLibraryMessage(library, sizeof library); // what an earlier open said
    const int failed = asBefore ? Mix_OpenAudioDevice(mixer.outputFrequency, AUDIO_F32SYS,
                                                      mixer.outputChannels, 1024, nullptr, 0)
                                : Mix_OpenAudio(frequency, AUDIO_F32SYS, 2, 1024);
    if (failed != 0) {
        takeSoundLibraryMessage(library, sizeof library);
        std::snprintf(why, static_cast<size_t>(whySize), "%s%s", Mix_GetError(), library);
        return false;
    }
    mixer.open = true;
    int openedFrequency = 0;
    int channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&openedFrequency, &format, &channels);
    if (!asBefore) {
        mixer.outputFrequency = openedFrequency;
        mixer.outputChannels = channels;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    const bool silent = driver && std::strcmp(driver, "dummy") == 0;
    mixer.outputDevice = silent ? 0 : findOutputDevice();
    mixer.outputLost = false;
    mixer.mixedVolume = MIX_MAX_VOLUME;
    mixer.lowestGain.store(1.0f);
    if (format == AUDIO_F32SYS && resetLimiter(mixer.limiter, channels, openedFrequency)) {
        // A new output in the middle of the game fades in rather than starting with a click.
        mixer.outputGain = mixer.muted.load() || asBefore ? 0.0f : 1.0f;
        mixer.outputGainStep = static_cast<float>(1.0 / (MUTE_FADE_SECONDS * openedFrequency));
        Mix_SetPostMix(limitMixedOutput, nullptr);
    } else {
        resetLimiter(mixer.limiter, 0, 0);
        std::fprintf(stderr,
                     "audio: the output mixes %d channels of format 0x%04X: loud overlaps "
                     "may clip\n",
                     channels, format);
    }
    if (!asBefore) {
        reportMissingDecoders();
    }
    return true;
}

// Starts the audio on SDL's dummy driver, on which the mixer runs unheard at real time.
bool startSilentDriver(char* why, int whySize) {
    // The driver is chosen when the subsystem starts; the caller's own choice is put back after.
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    if (!started) {
        std::snprintf(why, static_cast<size_t>(whySize), "%s", SDL_GetError());
    }
    return started;
}

// What was playing when the output went away.
struct Playing {
    bool music = false;
    double musicSeconds = 0.0;
    Mix_Chunk* loop[MAX_CHANNELS] = {};
    int volume = MIX_MAX_VOLUME;
};

Playing whatIsPlaying() {
    Playing playing;
    playing.music = mixer.musicPlaying && Mix_PlayingMusic();
    if (playing.music) {
        playing.musicSeconds = Mix_GetMusicPosition(mixer.musicPlaying->music);
    }
    for (int channel = 0; channel < mixer.channelCount; ++channel) {
        if (mixer.channelLoops[channel] && Mix_Playing(channel)) {
            playing.loop[channel] = Mix_GetChunk(channel);
        }
    }
    playing.volume = mixer.mixedVolume;
    return playing;
}

// Puts back on a new output what the game had set up and what was playing: the channels and
// their groups, the volume, the music where it had got to, and the effects that loop (the
// short ones were played on unheard and are over soon enough).
void playAgain(const Playing& playing) {
    Mix_AllocateChannels(mixer.channelCount);
    for (int channel = 0; channel < mixer.channelCount; ++channel) {
        Mix_GroupChannel(channel, mixer.channelGroup[channel]);
        if (playing.loop[channel]) {
            Mix_PlayChannel(channel, playing.loop[channel], -1);
        }
    }
    mixer.mixedVolume = playing.volume;
    Mix_MasterVolume(mixer.mixedVolume);
    Mix_VolumeMusic(mixer.mixedVolume);
    if (playing.music) {
        Mix_FadeInMusicPos(mixer.musicPlaying->music, mixer.musicLoops ? -1 : 1, 0,
                           playing.musicSeconds > 0.0 ? playing.musicSeconds : 0.0);
    }
}

// The device went away and another output can be opened: the mixer moves over to it. Should
// that fail after all, the game goes on on the silent output, as one started without sound does.
void reopenOutput() {
    const Playing playing = whatIsPlaying();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    mixer.open = false;
    char why[512];
    if (openOutput(mixer.outputFrequency, true, why, sizeof why)) {
        std::fprintf(stderr, "audio: the sound output is back (%s)\n", mixerOutputName());
    } else {
        std::fprintf(stderr,
                     "audio: the sound output cannot be opened again: %s; the game goes "
                     "on without sound\n",
                     why);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        char silentWhy[512];
        if (!startSilentDriver(silentWhy, sizeof silentWhy) ||
            !openOutput(mixer.outputFrequency, true, silentWhy, sizeof silentWhy)) {
            std::fprintf(stderr, "audio: no silent output either: %s\n", silentWhy);
            return;
        }
    }
    playAgain(playing);
}

} // namespace

bool openMixer(int frequency) {
    if (mixer.open) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: no sound driver: %s\n", SDL_GetError());
        return false;
    }
    // Starting the driver only loads the libraries; opening the output is what they complain of.
    keepSoundLibraryMessages();
    char why[512];
    if (!openOutput(frequency, false, why, sizeof why)) {
        std::fprintf(stderr, "audio: cannot open the output: %s\n", why);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool openSilentMixer(int frequency) {
    if (mixer.open) {
        return true;
    }
    char why[512];
    if (!startSilentDriver(why, sizeof why)) {
        std::fprintf(stderr, "audio: no silent output either: %s\n", why);
        return false;
    }
    if (!openOutput(frequency, false, why, sizeof why)) {
        std::fprintf(stderr, "audio: cannot open the output: %s\n", why);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

void checkSoundOutput() {
    if (!mixer.open || mixer.outputDevice == 0) {
        return;
    }
    if (!mixer.outputLost) {
        if (SDL_GetAudioDeviceStatus(mixer.outputDevice) != SDL_AUDIO_STOPPED) {
            return;
        }
        mixer.outputLost = true;
        std::fprintf(stderr,
                     "audio: the sound output went away (%s); the game goes on without sound "
                     "until it can be opened again\n",
                     mixerOutputName());
        startOutputProbe(mixer.outputFrequency, mixer.outputChannels);
        return;
    }
    if (outputProbeSucceeded()) {
        reopenOutput();
    }
}

void closeMixer() {
    stopOutputProbe();
    if (!mixer.open) {
        return;
    }
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixer.open = false;
    mixer.outputDevice = 0;
    mixer.outputLost = false;
    mixer.channelCount = 0;
    mixer.musicPlaying = nullptr;
}

const char* mixerOutputName() {
    const char* name = mixer.open ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

MixerSample* loadSample(const unsigned char* bytes, size_t size) {
    if (!mixer.open || !bytes) {
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes, static_cast<int>(size)), 1);
    if (!chunk) {
        std::fprintf(stderr, "audio: cannot decode a sound effect: %s\n", Mix_GetError());
        return nullptr;
    }
    MixerSample* sample = new (std::nothrow) MixerSample;
    if (!sample) {
        Mix_FreeChunk(chunk);
        return nullptr;
    }
    sample->chunk = chunk;
    return sample;
}

void freeSample(MixerSample* sample) {
    if (sample) {
        Mix_FreeChunk(sample->chunk); // halts the channels still playing it
        delete sample;
    }
}

double sampleSeconds(const MixerSample* sample) {
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    if (!sample || !Mix_QuerySpec(&frequency, &format, &channels) || frequency <= 0) {
        return 0.0;
    }
    const int frameBytes = channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
    return frameBytes > 0 ? static_cast<double>(sample->chunk->alen) / frameBytes / frequency : 0.0;
}

void allocateChannels(int count) {
    if (!mixer.open || count <= 0) {
        return;
    }
    mixer.channelCount = Mix_AllocateChannels(count < MAX_CHANNELS ? count : MAX_CHANNELS);
    Mix_GroupChannels(0, mixer.channelCount - 1, -1);
    for (int channel = 0; channel < mixer.channelCount; ++channel) {
        mixer.channelGroup[channel] = -1;
        mixer.channelLoops[channel] = false;
    }
}

void groupChannels(int first, int last, int group) {
    if (!mixer.open) {
        return;
    }
    Mix_GroupChannels(first, last, group);
    for (int channel = first < 0 ? 0 : first; channel <= last && channel < mixer.channelCount;
         ++channel) {
        mixer.channelGroup[channel] = group;
    }
}

int playInGroup(MixerSample* sample, int group, bool loop) {
    if (!sample) {
        return -1;
    }
    const int channel = Mix_GroupAvailable(group);
    if (channel < 0) {
        return -1;
    }
    const int played = Mix_PlayChannel(channel, sample->chunk, loop ? -1 : 0);
    if (played >= 0 && played < mixer.channelCount) {
        mixer.channelLoops[played] = loop;
    }
    return played;
}

void haltGroup(int group) {
    if (mixer.open) {
        Mix_HaltGroup(group);
    }
}

int playingChannels(int first, int last) {
    int playing = 0;
    if (!mixer.open) {
        return 0;
    }
    for (int channel = first; channel <= last; ++channel) {
        playing += Mix_Playing(channel) ? 1 : 0;
    }
    return playing;
}

MixerMusic* loadMusic(const unsigned char* bytes, size_t size) {
    if (!mixer.open || !bytes) {
        return nullptr;
    }
    int slot = 0;
    while (slot < 2 && mixer.musicSlotUsed[slot]) {
        ++slot;
    }
    if (slot == 2) {
        std::fprintf(stderr, "audio: two music tracks are loaded already\n");
        return nullptr;
    }
    SDL_RWops* source = SDL_AllocRW();
    if (!source) {
        return nullptr;
    }
    MixerMusic* music = &mixer.musicSlots[slot];
    music->reader.bytes = bytes;
    music->reader.size = size;
    music->reader.offset.store(0);
    music->reader.released.store(0);
    source->type = SDL_RWOPS_UNKNOWN;
    source->size = readerSize;
    source->seek = readerSeek;
    source->read = readerRead;
    source->write = readerWrite;
    source->close = readerClose;
    source->hidden.unknown.data1 = &music->reader;
    music->source = source;
    music->music = Mix_LoadMUSType_RW(source, MUS_OGG, SDL_FALSE);
    if (!music->music) {
        std::fprintf(stderr, "audio: cannot decode a music track: %s\n", Mix_GetError());
        SDL_RWclose(source);
        return nullptr;
    }
    mixer.musicSlotUsed[slot] = true;
    return music;
}

void freeMusic(MixerMusic* music) {
    if (music) {
        if (music == mixer.musicPlaying) {
            mixer.musicPlaying = nullptr;
        }
        Mix_FreeMusic(music->music);
        SDL_RWclose(music->source);
        music->music = nullptr;
        music->source = nullptr;
        mixer.musicSlotUsed[music - mixer.musicSlots] = false;
    }
}

void playMusic(MixerMusic* music, bool loop) {
    if (music) {
        Mix_PlayMusic(music->music, loop ? -1 : 1);
        mixer.musicPlaying = music;
        mixer.musicLoops = loop;
    }
}

void haltMusic() {
    if (mixer.open) {
        Mix_HaltMusic();
    }
}

uint32_t musicReadOffset(const MixerMusic* music) {
    return music ? static_cast<uint32_t>(music->reader.offset.load()) : 0;
}

bool seekMusic(double seconds) {
    return mixer.open && Mix_SetMusicPosition(seconds) == 0;
}

double playingMusicSeconds() {
    if (!mixer.open || !Mix_PlayingMusic()) {
        return 0.0;
    }
    const double seconds = Mix_MusicDuration(nullptr);
    return seconds > 0.0 ? seconds : 0.0;
}

void setMasterVolume(int volume) {
    if (!mixer.open) {
        return;
    }
    const int clamped = volume < 0 ? 0 : (volume > 100 ? 100 : volume);
    mixer.mixedVolume = (clamped * MIX_MAX_VOLUME + 50) / 100;
    Mix_MasterVolume(mixer.mixedVolume);
    Mix_VolumeMusic(mixer.mixedVolume);
}

int sampleMasterVolume() {
    return mixer.open ? Mix_MasterVolume(-1) : 0;
}

int musicMasterVolume() {
    return mixer.open ? Mix_VolumeMusic(-1) : 0;
}

void setOutputMuted(bool silent) {
    mixer.muted.store(silent, std::memory_order_relaxed);
}

bool outputMuted() {
    return mixer.muted.load(std::memory_order_relaxed);
}

float takeLowestOutputGain() {
    return mixer.lowestGain.exchange(1.0f);
}

} // namespace platform
