#pragma once
// The sound output over SDL2_mixer: decoded samples played on channel groups, one looping music
// stream read from memory through a reader whose position can be asked, one master volume, a
// limiter on the mix, and an output opened again when its device goes away.

#include <cstddef>
#include <cstdint>

namespace platform {

struct MixerSample;
struct MixerMusic;

// Opens the default output at this frequency; false when it cannot be opened.
bool openMixer(int frequency);
// Opens SDL's dummy output instead: nothing is heard, but mixing and the music stream advance as
// usual. False when even that fails.
bool openSilentMixer(int frequency);
// Frees nothing else; the caller frees its samples and music first.
void closeMixer();
// The name of the output in use ("dummy" when silent), or "" when none is open.
const char* mixerOutputName();
// Called once a frame. When the device in use has gone away (unplugged, its sound server ended),
// says so on standard error and tries off the frame to open an output again; once one opens, the
// mixer moves over to it with what was playing, and says so too. Meanwhile the mixer runs on
// unheard, so nothing of the game changes. The silent output never goes away.
void checkSoundOutput();

// Null when the data cannot be decoded (the reason goes to standard error).
MixerSample* loadSample(const unsigned char* bytes, size_t size);
void freeSample(MixerSample* sample);
double sampleSeconds(const MixerSample* sample);

// Makes count channels, all ungrouped.
void allocateChannels(int count);
// Puts channels first..last into a group.
void groupChannels(int first, int last, int group);
// Plays the sample on a free channel of the group, looping until halted if asked; -1 when every
// channel of the group is busy (a playing one is never taken over).
int playInGroup(MixerSample* sample, int group, bool loop);
void haltGroup(int group);
// How many of channels first..last are playing.
int playingChannels(int first, int last);

// The data must outlive the music. Null when it cannot be decoded.
MixerMusic* loadMusic(const unsigned char* bytes, size_t size);
// Halts the music first if it is the one playing.
void freeMusic(MixerMusic* music);
void playMusic(MixerMusic* music, bool loop);
void haltMusic();
// The byte offset the decoder has read up to in the music's data.
uint32_t musicReadOffset(const MixerMusic* music);
// Moves the playing music to this time in seconds.
bool seekMusic(double seconds);
// The length of the playing music in seconds, 0 with none.
double playingMusicSeconds();

// 0..100 for the sample channels and the music alike.
void setMasterVolume(int volume);

// Silences what reaches the output, and nothing before it: the channels, the music and its
// position, the volumes and the limiter go on as if it were heard. The output fades out and in
// over 10 ms rather than cutting, which would click.
void setOutputMuted(bool muted);
bool outputMuted();

// The lowest gain the output's limiter has applied since the last call: 1 when nothing came near
// full scale. The output is mixed in floating point and limited before it is converted for the
// device, so that overlapping sounds never clip (platform/output_limiter.h).
float takeLowestOutputGain();
// What the mixer holds now, 0..128 each.
int sampleMasterVolume();
int musicMasterVolume();

} // namespace platform
