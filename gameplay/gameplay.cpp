#include "gameplay/gameplay.h"

#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "fx/particle_effects.h"
#include "fx/particle_system.h"
#include "gameplay/click_effects.h"
#include "gameplay/column_drop.h"
#include "gameplay/overlays.h"
#include "gameplay/run_towers.h"
#include "gameplay/screen_sprites.h"
#include "graphics/graphics_resources.h"
#include "hud/hud.h"
#include "hud/sound_sign.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/undo.h"
#include "render/colour_marks.h"
#include "render/tower_renderer.h"

namespace {

GameplayScreen screen;

constexpr float PANEL_SLIDE_SPEED = 270.0f; // pixels per second
constexpr float PANEL_SLIDE_FROM = -400.0f;
constexpr double QUARTER_TURN = 1.571;
constexpr float FULL_TURN = 6.284f;
constexpr double ZOOM_REPEAT = 0.06;
constexpr float ZOOM_STEP = 0.015f;
constexpr float PANEL_EXTRA_HEIGHT = 0.12f;
constexpr int32_t WHEEL_NOTCH = 120;    // the mouse's wheel counts per notch
constexpr int32_t WHEEL_TURNS_HELD = 3; // a fourth quarter would only come back to the face

// The four target pictures in INGAMEOPTIONS, by side 1..4.
constexpr platform::SpriteRect panelRects[4] = {
    {0, 0, 165, 215}, {0, 256, 165, 471}, {256, 0, 421, 215}, {256, 256, 421, 471}};

// Keeps the index into panelRects within 0 to 3 even for a side set from outside.
int32_t clampedSide(int32_t side) {
    return side < 1 ? 1 : (side > 4 ? 4 : side);
}

void beginTurn(int32_t turn, AimState& aim) {
    playSound(SOUND_TOWER_TURN);
    screen.turnProgress = 0.0f;
    screen.turnState = turn;
    aim.frame = 0;
    screen.outgoingPanel = {0.0f, 0.0f};
    if (turn == TURN_LEFT) {
        screen.incomingSide = screen.targetSide + 1 > 4 ? 1 : screen.targetSide + 1;
        screen.incomingPanel = {0.0f, PANEL_SLIDE_FROM};
    } else {
        screen.incomingSide = screen.targetSide - 1 < 1 ? 4 : screen.targetSide - 1;
        screen.incomingPanel = {PANEL_SLIDE_FROM, 0.0f};
    }
}

void startTurn(const InputState& input, AimState& aim) {
    // Both keys: the RIGHT start runs second and its values stand.
    const bool left = keyDown(input, KEY_LEFT);
    const bool right = keyDown(input, KEY_RIGHT);
    if (left) {
        beginTurn(TURN_LEFT, aim);
    }
    if (right) {
        beginTurn(TURN_RIGHT, aim);
    }
    // The wheel's notches wait for the arrow keys.
    if (!left && !right && screen.wheelTurns != 0) {
        beginTurn(screen.wheelTurns > 0 ? TURN_LEFT : TURN_RIGHT, aim);
        screen.wheelTurns += screen.wheelTurns > 0 ? -1 : 1;
    }
}

// Each notch asks for a quarter turn, away from the player as LEFT; the turns asked for wait for
// the tower to stand still. The pause takes no notches.
void takeWheel(const InputState& input) {
    if (screen.paused) {
        return;
    }
    const int32_t turns = screen.wheelTurns + input.mouse.wheel / WHEEL_NOTCH;
    screen.wheelTurns = turns > WHEEL_TURNS_HELD
                            ? WHEEL_TURNS_HELD
                            : (turns < -WHEEL_TURNS_HELD ? -WHEEL_TURNS_HELD : turns);
}

// The angle only moves while the turn is still within its quarter, so a turn ends a little short
// and snaps on to the quarter it was heading for.
float snappedAngle(int32_t turn, float angle) {
    // A left turn from 1.571 that stops at 3.13 snaps up to 3.142, and one from 4.713 ends at 0,
    // the full circle. A right turn from 0 wraps below 6.284, stops just above 4.713 and snaps
    // down to it.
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

void advanceTurn(float seconds, float& towerAngle) {
    const float f = seconds;
    screen.turnProgress += f;
    if (static_cast<double>(screen.turnProgress) <= QUARTER_TURN) {
        if (screen.turnState == TURN_LEFT) {
            screen.outgoingPanel.x -= PANEL_SLIDE_SPEED * f;
            if (screen.incomingPanel.y < 0.0f) {
                screen.incomingPanel.y += PANEL_SLIDE_SPEED * f;
            }
            towerAngle += f;
        } else {
            screen.outgoingPanel.y -= PANEL_SLIDE_SPEED * f;
            if (screen.incomingPanel.x < 0.0f) {
                screen.incomingPanel.x += PANEL_SLIDE_SPEED * f;
            }
            towerAngle -= f;
            if (towerAngle < 0.0f) {
                towerAngle += FULL_TURN;
            }
        }
        return;
    }
    const int32_t turn = screen.turnState;
    screen.turnState = TURN_NONE;
    screen.targetSide = screen.incomingSide;
    screen.incomingPanel = {0.0f, 0.0f};
    stopSound(SOUND_TOWER_TURN);
    towerAngle = snappedAngle(turn, towerAngle);
}

// While cubes fall nothing else moves; otherwise turning, then aiming and clicking, then undo.
// The aim keys step only where the wand aims and can be seen.
void interactionStep(const FrameView& view, Game& game) {
    takeWheel(view.inputState);
    if (anyDropActive(game.drops)) {
        animateDrops(view.frameFactor, game.tower.grid, game.drops);
        aimByKeys(view, game, false);
        return;
    }
    if (screen.turnState != TURN_NONE) {
        advanceTurn(view.frameFactor, game.towerAngle);
    }
    if (screen.turnState == TURN_NONE && !screen.paused) {
        startTurn(view.inputState, game.aim);
    }
    const bool atRest = screen.turnState == TURN_NONE;
    aimByKeys(view, game, atRest && !screen.paused && !screen.helpShown);
    if (atRest) {
        aimAndClick(view, game);
        if (!anyDropActive(game.drops)) {
            undoWithFlash(screen.overlays, view, game);
        }
    }
}

// Held keys repeat about every 0.06 s; only the width is tested, the height moves with it.
void zoomStep(const FrameView& view) {
    // With frames of 0.016 s, four calls bring the timer to 0.064 and the fifth performs the step.
    if (static_cast<double>(screen.zoomRepeatTimer) <= ZOOM_REPEAT) {
        screen.zoomRepeatTimer += view.frameFactor;
        return;
    }
    screen.zoomRepeatTimer = 0.0f;
    // The limit is tested before the step, so the width can end slightly beyond 1, and likewise
    // slightly below 0.
    if (keyDown(view.inputState, KEY_EQUALS) && screen.targetZoomX < 1.0f) {
        screen.targetZoomX += ZOOM_STEP;
        screen.targetZoomY += ZOOM_STEP;
    }
    if (keyDown(view.inputState, KEY_MINUS) && screen.targetZoomX > 0.0f) {
        screen.targetZoomX -= ZOOM_STEP;
        screen.targetZoomY -= ZOOM_STEP;
    }
}

// Each key acts once per press: a key held while its action is blocked stays spent.
void toggleKeys(const InputState& input, Game& game) {
    GameCounters& counters = game.progress.counters;
    const bool p = keyDown(input, KEY_P);
    if (p && !screen.pauseKeyLatch && !screen.helpShown) {
        screen.paused = !screen.paused;
    }
    screen.pauseKeyLatch = p;

    // Tab turns the help screen's page; it is read before H, so that it never acts on a help
    // screen H opens in the same frame, which shows its first page. Alt+Tab is the desktop's.
    const bool tab = keyDown(input, KEY_TAB);
    const bool alt = keyDown(input, KEY_LALT) || keyDown(input, KEY_RALT);
    if (tab && !screen.helpPageKeyLatch && !alt && screen.helpShown) {
        screen.helpPage =
            screen.helpPage == HELP_PAGE_INSTRUCTIONS ? HELP_PAGE_CONTROLS : HELP_PAGE_INSTRUCTIONS;
    }
    screen.helpPageKeyLatch = tab;

    const bool h = keyDown(input, KEY_H);
    if (h && !screen.helpKeyLatch && !screen.paused) {
        screen.helpShown = !screen.helpShown;
        screen.helpPage = HELP_PAGE_INSTRUCTIONS;
    }
    screen.helpKeyLatch = h;

    const bool escape = keyDown(input, KEY_ESCAPE);
    if (escape && !screen.escapeKeyLatch) {
        if (screen.paused) {
            // A game left before any tower was completed counts for nothing.
            screen.handOver = towersCompletedIn(game) > 0 ? STATE_RESULTS : STATE_MENU;
            stopMusic();
        } else {
            // Giving up: the loss check takes the life once ESC is released.
            counters.spirit = 0;
            counters.timeLeft = 0;
        }
    }
    screen.escapeKeyLatch = escape;
}

// The next tower: the game's next level, or the tower of its run's place.
BuiltTower buildNextTower(Game& game) {
    if (!generatedRun(game.run)) {
        return buildTower(game.tower, game.progress);
    }
    const GeneratedTower* made = takeRunTower(game.run);
    if (!made) {
        screen.noTowerLeft = true;
        return {};
    }
    const GivenTower given{&made->start, &made->target, made->spirit, made->time, game.run.place};
    return buildTower(game.tower, game.progress, &given);
}

} // namespace

void setupTower(const FrameView& view, Game& game) {
    screen.towerReady = true;
    resetDropSlots(game.drops);
    clearParticleFrame();
    if (particleEffects().towerSparkles) {
        particleEffects().towerSparkles->emit(PARTICLE_ORBIT, 0.0f, 0.0f);
    }
    resetUndoHistory(game.undo);
    screen.overlays.undoFlashAlpha = 0;
    resetTowerBuild();
    game.aim = AimState{};
    game.keyAim = KeyAim{};
    const BuiltTower tower = buildNextTower(game);
    if (tower.musicToStart != TOWER_MUSIC_NONE) {
        startMusic(tower.musicToStart);
    }
    game.towerAngle = 0.0f;
    screen.turnState = TURN_NONE;
    screen.turnProgress = 0.0f;
    screen.wheelTurns = 0;
    setupTowerScene(view.displayProfile, view.filtering);
}

void startTower(const FrameView& view, Game& game) {
    screen.overlays.clockAccum = 0.0f;
    screen.zoomRepeatTimer = 0.0f;
    screen.targetSide = 1;
    screen.incomingSide = 1;
    screen.outgoingPanel = {0.0f, 0.0f};
    screen.incomingPanel = {0.0f, 0.0f};
    screen.overlays.towerFlow = FLOW_FADE_IN;
    screen.overlays.fadeAlpha = 255;
    screen.paused = false;
    screen.pauseKeyLatch = false;
    screen.overlays.timeBonusSoundPending = true;
    screen.overlays.spiritBonusSoundPending = true;
    setupTower(view, game);
}

void pauseFromOutside() {
    // P itself does nothing while the help screen is shown, whose clock stands still anyway.
    if (screen.towerReady && screen.overlays.towerFlow == FLOW_NONE && !screen.helpShown) {
        screen.paused = true;
    }
}

GameCounters hudCounters(const Game& game) {
    GameCounters shown = game.progress.counters;
    if (generatedRun(game.run)) {
        shown.towersLeft = game.run.towersCompleted;
    }
    return shown;
}

Vector2 targetPictureScale(const DisplayProfile& displayProfile, const GameplayScreen& shown) {
    return {displayProfile.spriteScale.x + shown.targetZoomX,
            displayProfile.spriteScale.y + shown.targetZoomY + PANEL_EXTRA_HEIGHT};
}

void drawGameplay(const GameplayScreen& shown, const Game& game, const FrameView& view) {
    using namespace platform;
    beginSprites(graphics().spriteBatch);
    drawScreenPicture(TEXTURE_WORLDBROWN, nullptr, 0.0f, 0.0f, view.displayProfile.spriteScale);
    drawHudCounters(hudCounters(game), view.displayProfile);
    const Vector2 pictureScale = targetPictureScale(view.displayProfile, shown);
    drawScreenPicture(TEXTURE_INGAMEOPTIONS, &panelRects[clampedSide(shown.targetSide) - 1],
                      shown.outgoingPanel.x, shown.outgoingPanel.y, pictureScale);
    drawScreenPicture(TEXTURE_INGAMEOPTIONS, &panelRects[clampedSide(shown.incomingSide) - 1],
                      shown.incomingPanel.x, shown.incomingPanel.y, pictureScale);
    // The marks show while the tower stands still: on the picture in place and the face in front.
    const bool marked = view.colourMarks != 0 && shown.turnState == TURN_NONE;
    if (marked) {
        drawTargetMarks(game.tower.grid, clampedSide(shown.incomingSide) - 1,
                        {shown.incomingPanel.x, shown.incomingPanel.y}, pictureScale);
    }
    endSprites(graphics().spriteBatch);

    drawTowerPass(game.towerAngle);
    drawParticlePass(particleFrame().particleTriangleCount);

    beginSprites(graphics().spriteBatch);
    if (marked) {
        drawCubeMarks(game.tower.grid, game.drops, game.towerAngle, view.displayProfile);
    }
    drawOverlays(shown, game, view);
    drawSoundSign(view.displayProfile);
    endSprites(graphics().spriteBatch);
}

void prepareGameplay(const FrameView& view, Game& game) {
    if (!screen.towerReady) {
        startTower(view, game);
    }
}

int32_t updateGameplay(const FrameView& view, Game& game) {
    screen.handOver = STATE_PLAYING;
    if (screen.noTowerLeft) {
        screen.noTowerLeft = false;
        stopMusic();
        return STATE_RESULTS; // the run ends as after its last place
    }
    updateOverlays(screen, game);
    playLandingSounds(game.drops);
    interactionStep(view, game);
    fillGameplayParticles(view.frameFactor);
    buildTowerVertices(game.tower.grid, game.towerAngle);
    clockStep(screen, view, game.progress);
    zoomStep(view);
    toggleKeys(view.inputState, game);
    endOfTowerChecks(screen, game);
    makeNextTowerAhead(game.run);
    return screen.handOver;
}

const GameplayScreen& gameplayScreen() {
    return screen;
}

void requestTowerStart() {
    screen.towerReady = false;
}

#ifdef LUMENSPIRE_TEST_SEAMS
void setGameplayScene(const GameplayScreen& scene) {
    screen = scene;
}
#endif
