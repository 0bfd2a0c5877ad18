#include "platform/sound/output_probe.h"

#include <SDL.h>

#include <atomic>
#include <cstring>
#include <new>

#include "platform/sound/library_messages.h"

namespace platform {

namespace {

constexpr Uint32 TRY_EVERY_MS = 1000;
constexpr Uint32 STOP_WAIT_MS = 500;

// What the probe's thread uses. It stays with a thread that is let go still trying.
struct Probe {
    SDL_Thread* thread = nullptr;
    SDL_sem* stopSignal = nullptr; // ends the wait between two tries
    SDL_sem* ended = nullptr;      // posted by the thread as it returns
    std::atomic<bool> stopping{false};
    std::atomic<bool> succeeded{false};
    int frequency = 0;
    int channels = 0;
};

Probe* probe = nullptr;

void SDLCALL playSilence(void*, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<size_t>(length));
}

int SDLCALL tryOutput(void* data) {
    Probe& p = *static_cast<Probe*>(data);
    while (!p.stopping.load()) {
        SDL_AudioSpec wanted{};
        wanted.freq = p.frequency;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = static_cast<Uint8>(p.channels);
        wanted.samples = 1024;
        wanted.callback = playSilence;
        const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        char repeated[8];
        takeSoundLibraryMessage(repeated, sizeof repeated); // each failed try says it again
        if (device != 0) {
            SDL_CloseAudioDevice(device);
            p.succeeded.store(true);
            break;
        }
        SDL_SemWaitTimeout(p.stopSignal, TRY_EVERY_MS);
    }
    SDL_SemPost(p.ended);
    return 0;
}

void freeProbe(Probe* p) {
    SDL_DestroySemaphore(p->stopSignal);
    SDL_DestroySemaphore(p->ended);
    delete p;
}

// Joins a thread that has ended or soon will; one still caught in an open is let go, with what it
// uses.
void letProbeGo() {
    if (SDL_SemWaitTimeout(probe->ended, STOP_WAIT_MS) == 0) {
        SDL_WaitThread(probe->thread, nullptr);
        freeProbe(probe);
    } else {
        SDL_DetachThread(probe->thread);
    }
    probe = nullptr;
}

} // namespace

void startOutputProbe(int frequency, int channels) {
    if (probe) {
        return;
    }
    Probe* p = new (std::nothrow) Probe;
    if (!p) {
        return;
    }
    p->frequency = frequency;
    p->channels = channels;
    p->stopSignal = SDL_CreateSemaphore(0);
    p->ended = SDL_CreateSemaphore(0);
    if (p->stopSignal && p->ended) {
        p->thread = SDL_CreateThread(tryOutput, "output probe", p);
    }
    if (!p->thread) {
        freeProbe(p);
        return;
    }
    probe = p;
}

bool outputProbeSucceeded() {
    if (!probe || !probe->succeeded.load()) {
        return false;
    }
    letProbeGo(); // it returns right after it says so
    return true;
}

void stopOutputProbe() {
    if (!probe) {
        return;
    }
    probe->stopping.store(true);
    SDL_SemPost(probe->stopSignal);
    letProbeGo();
}

} // namespace platform
