#pragma once
// Sound effects and music: nine short effects, one of two looping tracks at a time and one master
// volume for both.

#include <cstdint>

enum SoundId : int32_t {
    SOUND_CUBE_CHANGE = 0,
    SOUND_CUBE_VANISH = 1,
    SOUND_CUBES_LAND = 2,
    SOUND_TOWER_TURN = 3,
    SOUND_TIME_TICK = 4,
    SOUND_BONUS = 5,
    SOUND_UNDO = 6,
    SOUND_LIFE_LOST = 7,
    SOUND_GAME_OVER = 8,
    SOUND_COUNT = 9
};

enum MusicTrack : int32_t { MUSIC_MENU = 0, MUSIC_GAME = 1 };

// How many playbacks of each effect may sound at once, by SoundId.
extern const int32_t soundPlays[SOUND_COUNT];

// Opens the default output at 44100 Hz, else a silent one on which everything still runs. The
// nine effects are decoded by the first use of an effect, of the music or of the output, unless
// startSoundDecoding has set a thread of their own to it, which that use then waits for.
void initAudio();
void startSoundDecoding();
// Puts the master volume back to 100, frees the effects and the music and closes the output.
void shutdownAudio();
// Called once a frame: an output device that went away is opened again as soon as it can be,
// with the music where it has got to; meanwhile everything plays on unheard.
void checkSoundOutput();

// Starts the effect unless all of its playbacks are busy, in which case the request is dropped;
// SOUND_TOWER_TURN loops until stopped. An id outside 0..8 does nothing.
void playSound(int32_t id);
// Stops every playback of the effect.
void stopSound(int32_t id);
// Stops effects 0 to 6; a life-lost or game-over clip plays on.
void stopSounds();
// Sets musicVolume and the master volume to the track's start volume (menu 0, game 100) and
// plays the track looped from its start; the track playing before is released.
void startMusic(int32_t track);
void stopMusic();
// One step of a fade, called once a frame while it runs: down by 1 every second call, up by 1
// every sixth; the master volume is set on every call, also at the bounds.
void rampMusicVolume(bool fadeOut);
// The byte offset the music decoder has reached in the current track's data; back near 0 when
// the track loops. 0 with no track.
uint32_t musicFilePosition();

// One step of the ramp over plain values.
struct MusicRamp {
    int32_t volume;
    int32_t counter;
};
MusicRamp stepMusicRamp(MusicRamp ramp, bool fadeOut);

// What the audio holds besides the mixer's own: the music's volume and ramp, and what was asked of
// it since start-up, which the tests of the rooms that play sounds read.
struct AudioState {
    int32_t musicVolume = 0;      // 0..100, the master volume last set by the music or the ramp
    int32_t musicRampCounter = 0; // calls since the last step; one for both directions
    int32_t soundRequestCount[SOUND_COUNT] = {}; // each effect asked for
    int32_t soundStartCount[SOUND_COUNT] = {};   // each effect started (not dropped as busy)
    int32_t musicStartCount[2] = {};             // each track started
};
const AudioState& audioState();

// Nothing is heard while muted, yet every effect and track plays on unheard, so what is asked of
// the audio and when stays the same.
void setSoundMuted(bool muted);
bool soundMuted();

// How many of an effect's playbacks sound now; for tests.
int32_t soundsPlaying(int32_t id);
// The decoded length of an effect in seconds, 0 when it is not loaded.
double soundSeconds(int32_t id);
