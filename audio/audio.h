#pragma once
// Sound effects and music: nine short effects, two looping tracks and one master volume.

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

// Opens the first real output at 44100 Hz, else runs silent, and loads the effects.
void initAudio();
// Puts the volume back to full, frees the effects and closes the output.
void shutdownAudio();

void playSound(int32_t id);
void stopSound(int32_t id);
void stopSounds(); // effects 0 to 6; the life-lost and game-over clips play on
void startMusic(int32_t track);
void stopMusic();
void rampMusicVolume(bool fadeOut);
uint32_t musicFilePosition();

extern int32_t musicVolume;      // 0..100
extern int32_t musicRampCounter; // calls since the last volume step

// How often each effect was requested and each track started since start-up; for tests of the
// rooms that play them.
extern int32_t soundRequestCount[SOUND_COUNT];
extern int32_t musicStartCount[2];
