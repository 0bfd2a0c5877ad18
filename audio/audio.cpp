#include "audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

int32_t musicVolume = 0;
int32_t musicRampCounter = 0;
int32_t soundRequestCount[SOUND_COUNT] = {};
int32_t musicStartCount[2] = {};

namespace {
bool audioOpen = false;
}

void initAudio() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return; // no output: the game runs silent
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    audioOpen = true;
}

void shutdownAudio() {
    if (audioOpen) {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        audioOpen = false;
    }
}

void playSound(int32_t id) {
    if (id >= 0 && id < SOUND_COUNT) {
        ++soundRequestCount[id];
    }
}

void stopSound(int32_t) {}
void stopSounds() {}
void startMusic(int32_t track) {
    if (track == MUSIC_MENU || track == MUSIC_GAME) {
        ++musicStartCount[track];
    }
}
void stopMusic() {}
void rampMusicVolume(bool) {}
uint32_t musicFilePosition() {
    return 0;
}
