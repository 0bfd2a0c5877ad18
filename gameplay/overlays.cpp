#include "gameplay/overlays.h"

#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "frame/game_state.h"
#include "gameplay/gameplay.h"
#include "gameplay/screen_sprites.h"
#include "hud/hud.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"

int32_t towerFlow = FLOW_NONE;
int32_t flowHold = 0;
bool timeBonusSoundPending = true;
bool spiritBonusSoundPending = true;
float clockAccum = 0.0f;
bool helpHintVisible = false;
int32_t helpHintTicks = 0;
int32_t undoFlashAlpha = 0;

namespace {

constexpr double CLOCK_TICK = 0.3;
constexpr int32_t TICKING_BELOW = 30;
constexpr int32_t HINT_HIDDEN_TICKS = 10;
constexpr int32_t HINT_CYCLE_TICKS = 20;
constexpr int32_t CLOSING_FADE_END = 252;
constexpr int32_t TIME_BONUS_FROM = 450;
constexpr int32_t SPIRIT_BONUS_FROM = 430;

// The cursor's wand by charge 0..5.
constexpr platform::SpriteRect cursorFrames[6] = {{293, 49, 314, 91},   {293, 92, 314, 135},
                                                  {293, 135, 314, 178}, {293, 178, 314, 221},
                                                  {293, 221, 314, 264}, {293, 264, 314, 307}};
constexpr platform::SpriteRect hintRect = {245, 314, 491, 340};
constexpr platform::SpriteRect pauseRect = {3, 190, 235, 285};
constexpr platform::SpriteRect gameOverRect = {3, 115, 245, 154};
constexpr platform::SpriteRect lifeLostRect = {270, 430, 512, 512};
constexpr platform::SpriteRect towerReadyRect = {220, 340, 512, 380};
constexpr platform::SpriteRect timeBonusRect = {290, 382, 410, 402};
constexpr platform::SpriteRect spiritBonusRect = {285, 403, 415, 424};

struct ClosingSequence {
    const platform::SpriteRect* word;
    float wordX; // fractions of the screen
    int32_t hold;
};

ClosingSequence closingOf(int32_t flow) {
    switch (flow) {
    case FLOW_GAME_OVER:
        return {&gameOverRect, 0.3898f, 100};
    case FLOW_LIFE_LOST:
        return {&lifeLostRect, 0.3898f, 100};
    default:
        return {&towerReadyRect, 0.38f, 500};
    }
}

void drawWord(const DisplayProfile& displayProfile, const platform::SpriteRect& rect, float x,
              float y) {
    drawScreenPicture(TEXTURE_OPTIONS, &rect, x * static_cast<float>(displayProfile.screenWidth),
                      y * static_cast<float>(displayProfile.screenHeight),
                      displayProfile.spriteScale);
}

void drawBlackLayer(const DisplayProfile& displayProfile, int32_t alpha) {
    drawScreenPicture(TEXTURE_FADE, nullptr, 0.0f, 0.0f, displayProfile.fadeScale,
                      layerColour(alpha));
}

void drawBonuses(const DisplayProfile& displayProfile) {
    if (flowHold < TIME_BONUS_FROM) {
        drawWord(displayProfile, timeBonusRect, 0.38f, 0.55f);
        drawTimeBonus(displayProfile);
        if (timeBonusSoundPending) {
            playSound(SOUND_BONUS);
            timeBonusSoundPending = false;
        }
    }
    if (flowHold < SPIRIT_BONUS_FROM) {
        drawWord(displayProfile, spiritBonusRect, 0.38f, 0.6f);
        drawSpiritBonus(displayProfile);
        if (spiritBonusSoundPending) {
            playSound(SOUND_BONUS);
            spiritBonusSoundPending = false;
        }
    }
}

// The hold is over: the screen hands over to the next tower or to the menu.
void endClosingSequence() {
    switch (towerFlow) {
    case FLOW_GAME_OVER:
        GameState = STATE_MENU;
        stopSounds();
        stopMusic();
        break;
    case FLOW_LIFE_LOST:
        GameState = STATE_NEXT_TOWER;
        stopSounds();
        break;
    default:
        gameCounters.score += gameCounters.timeLeft + 10 * gameCounters.spirit;
        GameState = STATE_NEXT_TOWER;
        stopSounds();
        break;
    }
}

// To black under the word image, a hold, then the hand-over; one step per frame.
void closingStep(const DisplayProfile& displayProfile) {
    const ClosingSequence sequence = closingOf(towerFlow);
    // The two clips play once at a time, so asking every frame sounds each once.
    if (towerFlow == FLOW_GAME_OVER) {
        playSound(SOUND_GAME_OVER);
        rampMusicVolume(true);
    } else if (towerFlow == FLOW_LIFE_LOST) {
        playSound(SOUND_LIFE_LOST);
    }
    if (fadeAlpha < CLOSING_FADE_END) {
        drawBlackLayer(displayProfile, fadeAlpha);
        fadeAlpha = fadeStep(fadeAlpha, 255, true);
        drawWord(displayProfile, *sequence.word, sequence.wordX, 0.46f);
        flowHold = sequence.hold;
        return;
    }
    drawBlackLayer(displayProfile, 255);
    drawWord(displayProfile, *sequence.word, sequence.wordX, 0.46f);
    if (flowHold > 0) {
        flowHold = fadeStep(flowHold, 0, false);
        if (towerFlow == FLOW_TOWER_READY) {
            drawBonuses(displayProfile);
        }
    }
    if (flowHold <= 0) {
        endClosingSequence();
    }
}

} // namespace

void drawOverlays(const FrameView& view) {
    if (fadeAlpha == 0) {
        const int32_t frame = aimFrame < 0 ? 0 : (aimFrame > 5 ? 5 : aimFrame);
        drawScreenPicture(TEXTURE_OPTIONS, &cursorFrames[frame], view.inputState.cursorPos.x,
                          view.inputState.cursorPos.y, view.displayProfile.spriteScale);
    }
    if (helpHintActive && helpHintVisible) {
        drawWord(view.displayProfile, hintRect, 0.7f, 0.05f);
    }
    // Pause and help take the wand's charge every frame, so no click lands under them.
    if (paused) {
        aimTimer = 0.0f;
        aimFrame = 0;
        drawBlackLayer(view.displayProfile, 255);
        drawWord(view.displayProfile, pauseRect, 0.3898f, 0.46f);
    }
    if (helpShown) {
        aimTimer = 0.0f;
        aimFrame = 0;
        helpHintActive = false;
        drawScreenPicture(TEXTURE_HELP, nullptr, 0.0f, 0.0f, view.displayProfile.spriteScale);
    }
    if (undoFlashAlpha > 0) {
        drawScreenPicture(TEXTURE_FADEWHITE, nullptr, 0.0f, 0.0f, view.displayProfile.fadeScale,
                          layerColour(undoFlashAlpha));
        undoFlashAlpha = fadeStep(undoFlashAlpha, 0, false);
        undoFlashAlpha = fadeStep(undoFlashAlpha, 0, false);
    }
    switch (towerFlow) {
    case FLOW_NONE:
        break;
    case FLOW_FADE_IN:
        if (fadeAlpha > 0) {
            drawBlackLayer(view.displayProfile, fadeAlpha);
            fadeAlpha = fadeStep(fadeAlpha, 0, false);
        } else {
            towerFlow = FLOW_NONE;
        }
        break;
    default:
        closingStep(view.displayProfile);
        break;
    }
}

void clockStep(const FrameView& view) {
    if (paused || fadeAlpha != 0 || helpShown) {
        return;
    }
    if (static_cast<double>(clockAccum) <= CLOCK_TICK) {
        clockAccum += view.frameFactor;
        return;
    }
    if (helpHintActive) {
        ++helpHintTicks;
        if (helpHintTicks > HINT_HIDDEN_TICKS) {
            helpHintVisible = true;
        }
        if (helpHintTicks > HINT_CYCLE_TICKS) {
            helpHintTicks = 0;
            helpHintVisible = false;
        }
    }
    clockAccum = 0.0f; // the excess over a tick is dropped
    if (gameCounters.timeLeft > 0) {
        --gameCounters.timeLeft;
        if (gameCounters.timeLeft < TICKING_BELOW) {
            playSound(SOUND_TIME_TICK);
        }
    }
}

void endOfTowerChecks() {
    const bool complete = towerIsComplete();
    if (complete && towerFlow == FLOW_NONE) {
        --gameCounters.towersLeft;
        if (gameCounters.towersLeft == 0) {
            // The last tower of the game: straight back to the menu, no overlay, no bonus.
            GameState = STATE_MENU;
            stopMusic();
        } else {
            towerFlow = FLOW_TOWER_READY;
            fadeAlpha = 0;
        }
    }
    if (!escapeKeyLatch && !complete && (gameCounters.timeLeft == 0 || gameCounters.spirit == 0) &&
        towerFlow == FLOW_NONE) {
        --gameCounters.lives;
        towerFlow = gameCounters.lives == 0 ? FLOW_GAME_OVER : FLOW_LIFE_LOST;
        fadeAlpha = 0;
    }
}
