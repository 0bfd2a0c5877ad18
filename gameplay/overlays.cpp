/*
 * Draws the layers over the tower and runs its opening fade, its clock and its end. All of them
 * share the OverlayBlock: endOfTowerChecks starts a closing sequence by setting towerFlow and
 * clearing fadeAlpha, updateOverlays moves it on once per frame, and the step that finds the hold
 * over writes screen.handOver. drawOverlays changes nothing. It and closingStep both ask
 * closingFrame what the frame holds, so picture and sound agree as long as the frame is drawn
 * before it is updated. updateGameplay resets handOver before these steps, so a value set here
 * stands for that frame alone.
 */
#include "gameplay/overlays.h"

#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "frame/game_state.h"
#include "gameplay/gameplay.h"
#include "gameplay/screen_sprites.h"
#include "generator/tower_code.h"
#include "graphics/graphics_resources.h"
#include "hud/hud.h"
#include "hud/number_text.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"

namespace {

constexpr double CLOCK_TICK = 0.3;
// The first tick heard is the step from 30 to 29, the last the step to 0.
constexpr int32_t TICKING_BELOW = 30;
constexpr int32_t HINT_HIDDEN_TICKS = 10;
constexpr int32_t HINT_CYCLE_TICKS = 20;
// The fade counts as done a little short of 255: from 252 on the hold runs, and drawClosing draws
// the layer fully black whatever fadeAlpha says.
constexpr int32_t CLOSING_FADE_END = 252;
// Holds run down, so the higher limit comes first: of TOWER READY's 500, the time bonus appears
// once less than 450 is left, the spirit bonus once less than 430 is.
constexpr int32_t TIME_BONUS_FROM = 450;
constexpr int32_t SPIRIT_BONUS_FROM = 430;
constexpr float PAUSE_CODE_Y = 0.62f; // the tower's code under PAUSE, centred on the screen

// The cursor's wand by charge 0..5.
constexpr platform::SpriteRect cursorFrames[6] = {{293, 49, 314, 91},   {293, 92, 314, 135},
                                                  {293, 135, 314, 178}, {293, 178, 314, 221},
                                                  {293, 221, 314, 264}, {293, 264, 314, 307}};
constexpr platform::SpriteRect hintRect = {245, 314, 491, 340};
constexpr platform::SpriteRect pauseRect = {3, 190, 235, 285};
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
        return {&OPTIONS_GAME_OVER_RECT, 0.3898f, 100};
    case FLOW_LIFE_LOST:
        return {&lifeLostRect, 0.3898f, 100};
    // FLOW_NONE and FLOW_FADE_IN would land here too; drawOverlays and updateOverlays handle those
    // two before they turn to a closing sequence.
    default:
        return {&towerReadyRect, 0.38f, 500};
    }
}

// The position is given in fractions of the screen, so a word keeps its place at any resolution:
// 0.38 on a width of 1000 becomes 380.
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

// The bonuses shown are the ones the end of the hold adds to the score.
void drawBonuses(const ClosingFrame& closing, const GameCounters& counters,
                 const DisplayProfile& displayProfile) {
    const TowerBonus bonus = towerBonus(counters);
    if (closing.timeBonus) {
        drawWord(displayProfile, timeBonusRect, 0.38f, 0.55f);
        drawTimeBonus(bonus, displayProfile);
    }
    if (closing.spiritBonus) {
        drawWord(displayProfile, spiritBonusRect, 0.38f, 0.6f);
        drawSpiritBonus(bonus, displayProfile);
    }
}

// The tower after a closing sequence: a run of generated towers moves on to the place that
// follows, and ends with the tower if none does.
int32_t nextTowerOrEnd(Game& game, bool completed) {
    if (!generatedRun(game.run)) {
        return STATE_NEXT_TOWER;
    }
    const int32_t place = followingPlace(game.run, completed);
    // Place 0 means that no tower follows; the run then keeps the place of the tower just ended.
    if (place == 0) {
        stopMusic();
        return STATE_RESULTS;
    }
    game.run.place = place;
    return STATE_NEXT_TOWER;
}

// The hold is over: the screen hands over to the next tower or to the game's results.
void endClosingSequence(GameplayScreen& screen, Game& game) {
    GameCounters& counters = game.progress.counters;
    // towerFlow is left as it is, and startTower sets it back to the opening fade. If
    // updateOverlays ran again before that, the hold would still be over and the bonus would be
    // added a second time, so the hand-over must be acted on at once.
    switch (screen.overlays.towerFlow) {
    case FLOW_GAME_OVER:
        screen.handOver = STATE_RESULTS;
        stopSounds();
        stopMusic();
        break;
    case FLOW_LIFE_LOST:
        stopSounds();
        screen.handOver = nextTowerOrEnd(game, false);
        break;
    default:
        counters.score += towerBonus(counters).total();
        stopSounds();
        screen.handOver = nextTowerOrEnd(game, true);
        break;
    }
}

void drawClosing(const OverlayBlock& overlays, const GameCounters& counters,
                 const DisplayProfile& displayProfile) {
    const ClosingSequence sequence = closingOf(overlays.towerFlow);
    const ClosingFrame closing = closingFrame(overlays);
    drawBlackLayer(displayProfile, closing.fading ? overlays.fadeAlpha : 255);
    drawWord(displayProfile, *sequence.word, sequence.wordX, 0.46f);
    drawBonuses(closing, counters, displayProfile);
}

// To black under the word image, a hold, then the hand-over; one step per frame.
void closingStep(GameplayScreen& screen, Game& game) {
    OverlayBlock& overlays = screen.overlays;
    // The two clips play once at a time, so asking every frame sounds each once.
    if (overlays.towerFlow == FLOW_GAME_OVER) {
        playSound(SOUND_GAME_OVER);
        rampMusicVolume(true);
    } else if (overlays.towerFlow == FLOW_LIFE_LOST) {
        playSound(SOUND_LIFE_LOST);
    }
    // Asked before anything moves, from the state the frame was drawn from, so a bonus is heard in
    // the frame that first shows it.
    const ClosingFrame closing = closingFrame(overlays);
    if (closing.fading) {
        overlays.fadeAlpha = fadeStep(overlays.fadeAlpha, 255, true);
    }
    // closingFrame only works the hold out; storing it here is what makes it run down. During the
    // fade this stores the full 100 or 500, so the first frame of the hold doesn't count from what
    // an earlier sequence left.
    overlays.flowHold = closing.hold;
    // timeBonus stays true for the rest of the hold, so the pending flag limits the sound to one
    // start; startTower sets the flag again.
    if (closing.timeBonus && overlays.timeBonusSoundPending) {
        playSound(SOUND_BONUS);
        overlays.timeBonusSoundPending = false;
    }
    if (closing.spiritBonus && overlays.spiritBonusSoundPending) {
        playSound(SOUND_BONUS);
        overlays.spiritBonusSoundPending = false;
    }
    if (closing.over) {
        endClosingSequence(screen, game);
    }
}

} // namespace

ClosingFrame closingFrame(const OverlayBlock& overlays) {
    ClosingFrame closing;
    if (overlays.fadeAlpha < CLOSING_FADE_END) {
        // The hold starts afresh in every frame of the fade.
        closing.fading = true;
        closing.hold = closingOf(overlays.towerFlow).hold;
        return closing;
    }
    closing.hold = overlays.flowHold;
    if (closing.hold > 0) {
        closing.hold = fadeStep(closing.hold, 0, false);
        // The bonuses show in the hold once it has run down far enough, this frame's step taken.
        const bool ready = overlays.towerFlow == FLOW_TOWER_READY;
        // The other sequences hold for 100, which is below both limits from the start; without the
        // flow test a lost life would show bonuses too.
        closing.timeBonus = ready && closing.hold < TIME_BONUS_FROM;
        closing.spiritBonus = ready && closing.hold < SPIRIT_BONUS_FROM;
    }
    // Tested after this frame's step, so the frame that brings the hold to 0 also hands over.
    closing.over = closing.hold <= 0;
    return closing;
}

// Any page value but HELP_PAGE_CONTROLS gives the instructions, whose caption is drawn second to
// lie over the picture.
void drawHelpPage(int32_t page, const DisplayProfile& displayProfile) {
    if (page == HELP_PAGE_CONTROLS) {
        drawScreenPicture(TEXTURE_HELP_CONTROLS, nullptr, 0.0f, 0.0f, displayProfile.spriteScale);
        return;
    }
    drawScreenPicture(TEXTURE_HELP, nullptr, 0.0f, 0.0f, displayProfile.spriteScale);
    drawScreenPicture(TEXTURE_HELP_CAPTION, &HELP_CAPTION_RECT,
                      HELP_CAPTION_X * static_cast<float>(displayProfile.screenWidth),
                      HELP_CAPTION_Y * static_cast<float>(displayProfile.screenHeight),
                      displayProfile.spriteScale);
}

// The order of the calls is the order of the layers: pause covers the wand and the hint, help
// covers pause, and the flash and the fades lie over them all.
void drawOverlays(const GameplayScreen& screen, const Game& game, const FrameView& view) {
    const OverlayBlock& overlays = screen.overlays;
    if (overlays.fadeAlpha == 0) {
        const int32_t charge = game.aim.frame;
        // The charge picks one of six pictures, so it is clamped to 0..5 before it serves as an
        // index.
        const int32_t frame = charge < 0 ? 0 : (charge > 5 ? 5 : charge);
        drawScreenPicture(TEXTURE_OPTIONS, &cursorFrames[frame], view.inputState.cursorPos.x,
                          view.inputState.cursorPos.y, view.displayProfile.spriteScale);
    }
    if (game.progress.helpHintActive && overlays.helpHintVisible) {
        drawWord(view.displayProfile, hintRect, 0.7f, 0.05f);
    }
    if (screen.paused) {
        drawBlackLayer(view.displayProfile, 255);
        drawWord(view.displayProfile, pauseRect, 0.3898f, 0.46f);
        // A generated tower can be played again from its code: the pause names it.
        if (generatedRun(game.run)) {
            const DisplayProfile& profile = view.displayProfile;
            drawTowerCodeLine(towerCode(game.run.seed, game.run.place).text,
                              0.5f * static_cast<float>(profile.screenWidth),
                              PAUSE_CODE_Y * static_cast<float>(profile.screenHeight), profile);
        }
    }
    if (screen.helpShown) {
        drawHelpPage(screen.helpPage, view.displayProfile);
    }
    if (overlays.undoFlashAlpha > 0) {
        drawScreenPicture(TEXTURE_FADEWHITE, nullptr, 0.0f, 0.0f, view.displayProfile.fadeScale,
                          layerColour(overlays.undoFlashAlpha));
    }
    switch (overlays.towerFlow) {
    case FLOW_NONE:
        break;
    case FLOW_FADE_IN:
        if (overlays.fadeAlpha > 0) {
            drawBlackLayer(view.displayProfile, overlays.fadeAlpha);
        }
        break;
    default:
        drawClosing(overlays, game.progress.counters, view.displayProfile);
        break;
    }
}

// Pause and help hold back only the wand here: the flash, the opening fade and a closing sequence
// run on beneath them.
void updateOverlays(GameplayScreen& screen, Game& game) {
    OverlayBlock& overlays = screen.overlays;
    // Pause and help take the wand's charge every frame, so no click lands under them.
    if (screen.paused) {
        game.aim.timer = 0.0f;
        game.aim.frame = 0;
    }
    if (screen.helpShown) {
        game.aim.timer = 0.0f;
        game.aim.frame = 0;
        game.progress.helpHintActive = false;
    }
    if (overlays.undoFlashAlpha > 0) {
        // Two steps a frame, against the opening fade's one.
        overlays.undoFlashAlpha = fadeStep(overlays.undoFlashAlpha, 0, false);
        overlays.undoFlashAlpha = fadeStep(overlays.undoFlashAlpha, 0, false);
    }
    switch (overlays.towerFlow) {
    case FLOW_NONE:
        break;
    case FLOW_FADE_IN:
        if (overlays.fadeAlpha > 0) {
            overlays.fadeAlpha = fadeStep(overlays.fadeAlpha, 0, false);
        } else {
            // The flow ends one frame after fadeAlpha reaches 0. The clock may already run in
            // between, but endOfTowerChecks still waits for FLOW_NONE.
            overlays.towerFlow = FLOW_NONE;
        }
        break;
    default:
        closingStep(screen, game);
        break;
    }
}

void clockStep(GameplayScreen& screen, const FrameView& view, GameProgress& progress) {
    if (screen.paused || screen.overlays.fadeAlpha != 0 || screen.helpShown) {
        return;
    }
    // The frame that ticks adds no time of its own. With frames of 0.016 s, the 19th brings the
    // sum to 0.304 and the 20th ticks, so a unit of time lasts about 0.32 s.
    if (static_cast<double>(screen.overlays.clockAccum) <= CLOCK_TICK) {
        screen.overlays.clockAccum += view.frameFactor;
        return;
    }
    // The hint appears on the 11th tick and goes on the 21st, which restarts the count: 11 ticks
    // hidden, then 10 shown.
    if (progress.helpHintActive) {
        ++screen.overlays.helpHintTicks;
        if (screen.overlays.helpHintTicks > HINT_HIDDEN_TICKS) {
            screen.overlays.helpHintVisible = true;
        }
        if (screen.overlays.helpHintTicks > HINT_CYCLE_TICKS) {
            screen.overlays.helpHintTicks = 0;
            screen.overlays.helpHintVisible = false;
        }
    }
    screen.overlays.clockAccum = 0.0f; // the excess over a tick is dropped
    GameCounters& counters = progress.counters;
    if (counters.timeLeft > 0) {
        --counters.timeLeft;
        if (counters.timeLeft < TICKING_BELOW) {
            playSound(SOUND_TIME_TICK);
        }
    }
}

void endOfTowerChecks(GameplayScreen& screen, Game& game) {
    GameCounters& counters = game.progress.counters;
    const bool complete = towerIsComplete(game.tower.grid);
    // Leaving FLOW_NONE makes a tower count once, though its grid stays complete in the frames
    // that follow.
    if (complete && screen.overlays.towerFlow == FLOW_NONE && generatedRun(game.run)) {
        // A run of generated towers counts up and shows TOWER READY after every tower.
        ++game.run.towersCompleted;
        screen.overlays.towerFlow = FLOW_TOWER_READY;
        screen.overlays.fadeAlpha = 0;
    } else if (complete && screen.overlays.towerFlow == FLOW_NONE) {
        --counters.towersLeft;
        if (counters.towersLeft == 0) {
            // The last tower of the game: straight to the results, no overlay, no bonus.
            screen.handOver = STATE_RESULTS;
            stopMusic();
        } else {
            screen.overlays.towerFlow = FLOW_TOWER_READY;
            screen.overlays.fadeAlpha = 0;
        }
    }
    // ESC empties time and spirit but keeps its latch while held, so the life goes on release. A
    // tower completed in the frame its time runs out counts as completed.
    if (!screen.escapeKeyLatch && !complete && (counters.timeLeft == 0 || counters.spirit == 0) &&
        screen.overlays.towerFlow == FLOW_NONE) {
        --counters.lives;
        // The life is taken first: from 2 to 1 the tower is lost, from 1 to 0 the game is over.
        screen.overlays.towerFlow = counters.lives == 0 ? FLOW_GAME_OVER : FLOW_LIFE_LOST;
        screen.overlays.fadeAlpha = 0;
    }
}
