#include "gameplay/gameplay.h"

#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "fx/particle_system.h"
#include "fx/particle_systems.h"
#include "gameplay/click_effects.h"
#include "gameplay/column_drop.h"
#include "gameplay/overlays.h"
#include "gameplay/screen_sprites.h"
#include "graphics/graphics_resources.h"
#include "hud/hud.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/undo.h"
#include "render/tower_renderer.h"

bool towerReady = false;
int32_t turnState = TURN_NONE;
float turnProgress = 0.0f;
int32_t targetSide = 1;
int32_t incomingSide = 1;
PanelOffset outgoingPanel;
PanelOffset incomingPanel;
float targetZoomX = 0.4f;
float targetZoomY = 0.4f;
float zoomRepeatTimer = 0.0f;
bool paused = false;
bool helpShown = false;
bool pauseKeyLatch = false;
bool helpKeyLatch = false;
bool escapeKeyLatch = false;

namespace {

constexpr float PANEL_SLIDE_SPEED = 270.0f; // pixels per second
constexpr float PANEL_SLIDE_FROM = -400.0f;
constexpr double QUARTER_TURN = 1.571;
constexpr float FULL_TURN = 6.284f;
constexpr double ZOOM_REPEAT = 0.06;
constexpr float ZOOM_STEP = 0.015f;
constexpr float PANEL_EXTRA_HEIGHT = 0.12f;

// The four target pictures in INGAMEOPTIONS, by side 1..4.
constexpr platform::SpriteRect panelRects[4] = {
    {0, 0, 165, 215}, {0, 256, 165, 471}, {256, 0, 421, 215}, {256, 256, 421, 471}};

bool keyDown(const InputState& input, uint8_t key) {
    return (input.keys[key] & 0x80) != 0;
}

int32_t clampedSide(int32_t side) {
    return side < 1 ? 1 : (side > 4 ? 4 : side);
}

void startTurn(const InputState& input) {
    // Both keys: the RIGHT start runs second and its values stand.
    if (keyDown(input, KEY_LEFT)) {
        playSound(SOUND_TOWER_TURN);
        turnProgress = 0.0f;
        turnState = TURN_LEFT;
        aimFrame = 0;
        incomingSide = targetSide + 1 > 4 ? 1 : targetSide + 1;
        outgoingPanel = {0.0f, 0.0f};
        incomingPanel = {0.0f, PANEL_SLIDE_FROM};
    }
    if (keyDown(input, KEY_RIGHT)) {
        playSound(SOUND_TOWER_TURN);
        turnProgress = 0.0f;
        turnState = TURN_RIGHT;
        aimFrame = 0;
        incomingSide = targetSide - 1 < 1 ? 4 : targetSide - 1;
        outgoingPanel = {0.0f, 0.0f};
        incomingPanel = {PANEL_SLIDE_FROM, 0.0f};
    }
}

// The angle only moves while the turn is still within its quarter, so a turn ends a little short
// and snaps on to the quarter it was heading for.
float snappedAngle(int32_t turn, float angle) {
    const double a = angle;
    if (turn == TURN_LEFT) {
        if (a > 4.713) {
            return 0.0f;
        }
        if (a > 3.142) {
            return 4.713f;
        }
        if (a > 1.571) {
            return 3.142f;
        }
        if (a > 0.0) {
            return 1.571f;
        }
        return angle;
    }
    if (a > 4.713) {
        return 4.713f;
    }
    if (a > 3.142) {
        return 3.142f;
    }
    if (a > 1.571) {
        return 1.571f;
    }
    if (a > 0.0) {
        return 0.0f;
    }
    return angle;
}

void advanceTurn(float seconds) {
    const float f = seconds;
    turnProgress += f;
    if (static_cast<double>(turnProgress) <= QUARTER_TURN) {
        if (turnState == TURN_LEFT) {
            outgoingPanel.x -= PANEL_SLIDE_SPEED * f;
            if (incomingPanel.y < 0.0f) {
                incomingPanel.y += PANEL_SLIDE_SPEED * f;
            }
            towerAngle += f;
        } else {
            outgoingPanel.y -= PANEL_SLIDE_SPEED * f;
            if (incomingPanel.x < 0.0f) {
                incomingPanel.x += PANEL_SLIDE_SPEED * f;
            }
            towerAngle -= f;
            if (towerAngle < 0.0f) {
                towerAngle += FULL_TURN;
            }
        }
        return;
    }
    const int32_t turn = turnState;
    turnState = TURN_NONE;
    targetSide = incomingSide;
    incomingPanel = {0.0f, 0.0f};
    stopSound(SOUND_TOWER_TURN);
    towerAngle = snappedAngle(turn, towerAngle);
}

// While cubes fall nothing else moves; otherwise turning, then aiming and clicking, then undo.
void interactionStep(const FrameView& view) {
    if (anyDropActive()) {
        animateDrops(view.frameFactor);
        return;
    }
    if (turnState != TURN_NONE) {
        advanceTurn(view.frameFactor);
    }
    if (turnState == TURN_NONE && !paused) {
        startTurn(view.inputState);
    }
    if (turnState == TURN_NONE) {
        aimAndClick(view);
        if (!anyDropActive()) {
            undoWithFlash(view);
        }
    }
}

// Held keys repeat about every 0.06 s; only the width is tested, the height moves with it.
void zoomStep(const FrameView& view) {
    if (static_cast<double>(zoomRepeatTimer) <= ZOOM_REPEAT) {
        zoomRepeatTimer += view.frameFactor;
        return;
    }
    zoomRepeatTimer = 0.0f;
    if (keyDown(view.inputState, KEY_EQUALS) && targetZoomX < 1.0f) {
        targetZoomX += ZOOM_STEP;
        targetZoomY += ZOOM_STEP;
    }
    if (keyDown(view.inputState, KEY_MINUS) && targetZoomX > 0.0f) {
        targetZoomX -= ZOOM_STEP;
        targetZoomY -= ZOOM_STEP;
    }
}

// Each key acts once per press: a key held while its action is blocked stays spent.
void toggleKeys(const InputState& input) {
    const bool p = keyDown(input, KEY_P);
    if (p && !pauseKeyLatch && !helpShown) {
        paused = !paused;
    }
    pauseKeyLatch = p;

    const bool h = keyDown(input, KEY_H);
    if (h && !helpKeyLatch && !paused) {
        helpShown = !helpShown;
    }
    helpKeyLatch = h;

    const bool escape = keyDown(input, KEY_ESCAPE);
    if (escape && !escapeKeyLatch) {
        if (paused) {
            GameState = STATE_MENU;
            stopMusic();
        } else {
            // Giving up: the loss check takes the life once ESC is released.
            gameCounters.spirit = 0;
            gameCounters.timeLeft = 0;
        }
    }
    escapeKeyLatch = escape;
}

} // namespace

void setupTower(const FrameView& view) {
    towerReady = true;
    resetDropSlots();
    particleTriangleCount = 0;
    if (towerSparkles) {
        towerSparkles->emit(PARTICLE_ORBIT, 0.0f, 0.0f);
    }
    resetUndoHistory();
    undoFlashAlpha = 0;
    towerTriangleCount = 0;
    resetAim();
    const TowerMusic music = buildTower();
    markTowerChanged();
    if (music != TOWER_MUSIC_NONE) {
        startMusic(music);
    }
    towerAngle = 0.0f;
    turnState = TURN_NONE;
    turnProgress = 0.0f;
    setupTowerScene(view.displayProfile, view.filtering);
}

void startTower(const FrameView& view) {
    clockAccum = 0.0f;
    zoomRepeatTimer = 0.0f;
    targetSide = 1;
    incomingSide = 1;
    outgoingPanel = {0.0f, 0.0f};
    incomingPanel = {0.0f, 0.0f};
    towerFlow = FLOW_FADE_IN;
    fadeAlpha = 255;
    paused = false;
    pauseKeyLatch = false;
    timeBonusSoundPending = true;
    spiritBonusSoundPending = true;
    setupTower(view);
}

void drawGameplayScreen(const FrameView& view) {
    using namespace platform;
    clear(device, CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f);
    beginScene(device);

    beginSprites(graphics().spriteBatch);
    drawScreenPicture(TEXTURE_WORLDBROWN, nullptr, 0.0f, 0.0f, view.displayProfile.spriteScale);
    drawHudCounters(view.displayProfile);
    const Vector2 pictureScale = {view.displayProfile.spriteScale.x + targetZoomX,
                                  view.displayProfile.spriteScale.y + targetZoomY +
                                      PANEL_EXTRA_HEIGHT};
    drawScreenPicture(TEXTURE_INGAMEOPTIONS, &panelRects[clampedSide(targetSide) - 1],
                      outgoingPanel.x, outgoingPanel.y, pictureScale);
    drawScreenPicture(TEXTURE_INGAMEOPTIONS, &panelRects[clampedSide(incomingSide) - 1],
                      incomingPanel.x, incomingPanel.y, pictureScale);
    endSprites(graphics().spriteBatch);

    drawTowerPass();
    drawParticlePass();

    beginSprites(graphics().spriteBatch);
    drawOverlays(view);
    endSprites(graphics().spriteBatch);

    endScene(device);
    present(device);
    setTexture(device, 0, nullptr);
}

void gameplayFrame(const FrameView& view) {
    if (!towerReady) {
        startTower(view);
    }
    drawGameplayScreen(view);
    playLandingSounds();
    interactionStep(view);
    fillGameplayParticles(view.frameFactor);
    buildTowerVertices();
    clockStep(view);
    zoomStep(view);
    toggleKeys(view.inputState);
    endOfTowerChecks();
}
