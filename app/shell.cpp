#include "app/shell.h"

#include <new>

#include "app/error_log.h"
#include "app/frame_clock.h"
#include "app/window_devices.h"
#include "audio/audio.h"
#include "gameplay/gameplay.h"
#include "gfx/graphics_resources.h"
#include "menu/menu.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "platform/window.h"
#include "puzzle/levels.h"
#include "settings/launcher.h"
#include "settings/settings.h"

#include <SDL.h>

int32_t GameState = STATE_MENU;

ParticleSystem* burstLeft = nullptr;
ParticleSystem* burstRight = nullptr;
ParticleSystem* burstCentre = nullptr;
ParticleSystem* burstAbove = nullptr;
ParticleSystem* burstBelow = nullptr;
ParticleSystem* menuMotes = nullptr;
ParticleSystem* towerSparkles = nullptr;

namespace {

FrameHook frameHook = nullptr;
void* frameHookContext = nullptr;

// Storage for the seven systems, so that their construction cannot fail for want of memory
// beyond their own element arrays.
alignas(ParticleSystem) unsigned char particleStorage[7][sizeof(ParticleSystem)];

ParticleSystem** const particleSystems[7] = {&burstLeft,  &burstRight, &burstCentre,  &burstAbove,
                                             &burstBelow, &menuMotes,  &towerSparkles};
const int particleCounts[7] = {10, 10, 10, 10, 10, 98, 30};

void createParticleSystems() {
    for (int i = 0; i < 7; ++i) {
        *particleSystems[i] = new (particleStorage[i]) ParticleSystem(particleCounts[i]);
    }
}

void releaseParticleSystems() {
    for (int i = 0; i < 7; ++i) {
        if (*particleSystems[i]) {
            (*particleSystems[i])->release();
            (*particleSystems[i])->~ParticleSystem();
            *particleSystems[i] = nullptr;
        }
    }
}

// One pass: a message, or a frame when none is pending.
void runLoop(platform::WindowMessage& message) {
    for (;;) {
        if (message.message == platform::MESSAGE_QUIT) {
            return;
        }
        if (platform::peekMessage(message)) {
            platform::translateMessage(message);
            platform::dispatchMessage(message);
            continue;
        }
        if (platform::testCooperativeLevel(device) != platform::DEVICE_OK) {
            logError("Alt-Tab - fast exit code");
            platform::postQuitMessage(0);
            continue;
        }
        tickFrameClock();
        switch (GameState) {
        case STATE_MENU:
            menuFrame();
            break;
        case STATE_NEW_GAME:
        case STATE_NEXT_TOWER:
            enterGameplay();
            break;
        case STATE_PLAYING:
            gameplayFrame();
            break;
        case STATE_QUIT:
            platform::postQuitMessage(0);
            break;
        default:
            break;
        }
        pollInputDevices();
        moveCursor();
        if (frameHook) {
            frameHook(frameHookContext);
        }
    }
}

} // namespace

void setFrameHook(FrameHook hook, void* context) {
    frameHook = hook;
    frameHookContext = context;
}

void moveCursor() {
    inputState.cursorX += cursorSpeed * frameFactor * static_cast<float>(inputState.mouse.lX);
    inputState.cursorY += cursorSpeed * frameFactor * static_cast<float>(inputState.mouse.lY);
    if (inputState.cursorX < 0) {
        inputState.cursorX = 0;
    }
    if (inputState.cursorX > static_cast<float>(screenWidth - 7)) {
        inputState.cursorX = static_cast<float>(screenWidth - 7);
    }
    if (inputState.cursorY < 0) {
        inputState.cursorY = 0;
    }
    if (inputState.cursorY > static_cast<float>(screenHeight - 7)) {
        inputState.cursorY = static_cast<float>(screenHeight - 7);
    }
    inputState.cursorPos = {inputState.cursorX, inputState.cursorY};
    inputState.cursorFracX = inputState.cursorX / static_cast<float>(screenWidth);
    inputState.cursorFracY = inputState.cursorY / static_cast<float>(screenHeight);
}

void enterGameplay() {
    if (GameState == STATE_NEW_GAME) {
        menuReady = false;
        menuChoice = CHOICE_NONE;
        menuWordsShown = false;
        menuLeaving = false;
        inGame = 1;
        GameState = STATE_PLAYING;
        firstTower = true;
        towerReady = false;
    }
    if (GameState == STATE_NEXT_TOWER) {
        GameState = STATE_PLAYING;
        towerReady = false;
    }
}

int runGame() {
    platform::WindowMessage message;
    initErrorLog();
    initAudio();
    createParticleSystems();
    if (runLauncher()) {
        platform::seedRandom(platform::millisecondClock());
        selectDisplayProfile();
        if (createMainWindow()) {
            if (createDevices()) {
                if (initFrameClock() && createGraphicsResources()) {
                    message = {};
                    runLoop(message);
                }
                releaseGraphicsResources(); // S1
            }
            releaseDevices(); // S2
        }
        destroyMainWindow(); // S3
    }
    releaseParticleSystems(); // S4
    shutdownAudio();          // S5
    reportFatalError();       // S6
    SDL_Quit();
    return static_cast<int>(message.wParam);
}
