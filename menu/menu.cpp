#include "menu/menu.h"

#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "fx/particle_effects.h"
#include "graphics/graphics_resources.h"
#include "graphics/passes.h"
#include "hud/sound_sign.h"
#include "menu/mist.h"
#include "menu/title_best_score.h"
#include "platform/gl/pipeline.h"
#include "platform/gl/sprite.h"
#include "puzzle/levels.h"
#include "render/tower_renderer.h"
#include "scores/player_scores.h"

namespace {

MenuScreen menu;

constexpr float FULL_TURN = 6.284f; // a little past 2 pi: the angle restarts at 0 beyond it
constexpr float TOWER_TURN_RATE = 0.1f;
constexpr float MIST_TURN_RATE = 0.01f;
// The decoder has read this far into the menu track before its volume starts to rise.
constexpr uint32_t MUSIC_RAMP_START_BYTES = 19000;
constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t HALF_WHITE = 0x7FFFFFFFu; // CONTINUE is shown but cannot be chosen

// Indexed by MenuWord, as are wordColours, wordFracY and menuWordPos, so a change of order has to
// be made in all of them.
const platform::SpriteRect wordRects[MENU_WORDS] = {
    {3, 2, 227, 37}, {3, 40, 227, 75}, {3, 78, 220, 113}};
const uint32_t wordColours[MENU_WORDS] = {WHITE, HALF_WHITE, WHITE};
// Fractions of the screen height for the tops of the words. menuChoiceAt repeats 0.46 and 0.62 as
// the upper edges of its boxes, so a word that moves needs its box moved too.
const float wordFracY[MENU_WORDS] = {0.46f, 0.54f, 0.62f};
constexpr float WORD_FRAC_X = 0.3898f;
const platform::SpriteRect arrowRect{231, 2, 247, 21};

// The line of the runs in RUNS, 250 x 26 each: at the sprite scale (a 1024th of the width, about
// a 1020th of the height) a quarter of the width, side by side beneath EXIT.
const platform::SpriteRect runEntryRects[RUN_ENTRIES] = {{0, 0, 250, 26}, {254, 0, 504, 26}};
constexpr float RUN_LINE_Y = 0.71f;

bool menuEnterDown(const InputState& input) {
    return keyDown(input, KEY_RETURN) || keyDown(input, KEY_NUMPAD_ENTER);
}

glm::vec2 toVec2(const Vector2& v) {
    return {v.x, v.y};
}

// The fixed camera of the menu scene and the texture filter chosen.
void setupMenuDevice(const FrameView& view) {
    using namespace platform;
    setViewMatrix(device, matrixLookAtLH(glm::vec3(0.0f, -9.8f, -85.0f),
                                         glm::vec3(0.0f, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
    setProjectionMatrix(
        device, matrixPerspectiveFovLH(0.7853982f,
                                       static_cast<float>(view.displayProfile.screenWidth) /
                                           static_cast<float>(view.displayProfile.screenHeight),
                                       1.0f, 150.0f));
    chooseSceneFilter(view.filtering);
}

// The mist floor, added onto the backdrop from both sides, turning slowly.
void drawMistPass(float mistAngle) {
    using namespace platform;
    applyPass(device, withSceneFilter(MENU_MIST_PASS));
    setWorldMatrix(device, matrixRotationY(mistAngle));
    setTexture(device, graphics().textures[TEXTURE_MYST]);
    drawTriangles(device, graphics().backgroundMystVB, 0, MIST_TRIANGLES);
}

// The motes, added on in world space.
void drawMenuParticlePass() {
    using namespace platform;
    const int particleTriangleCount = particleFrame().particleTriangleCount;
    if (particleTriangleCount == 0) {
        return;
    }
    applyPass(device, withSceneFilter(MENU_MOTE_PASS));
    setWorldMatrix(device, matrixTranslation(0.0f, 0.0f, 0.0f));
    setTexture(device, graphics().textures[TEXTURE_PARTICLE]);
    drawTriangles(device, graphics().particleVB, 0, static_cast<uint32_t>(particleTriangleCount));
}

void drawWordsAndArrow(const MenuScreen& shown, const FrameView& view) {
    const glm::vec2 scale = toVec2(view.displayProfile.spriteScale);
    for (int word = 0; word < MENU_WORDS; ++word) {
        const glm::vec2 at = toVec2(shown.menuWordPos[word]);
        platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_OPTIONS],
                             &wordRects[word], &scale, nullptr, 0.0f, &at, wordColours[word]);
    }
    const float width = static_cast<float>(view.displayProfile.screenWidth);
    const float height = static_cast<float>(view.displayProfile.screenHeight);
    for (int entry = 0; entry < RUN_ENTRIES; ++entry) {
        const glm::vec2 at(runEntryBoxes[entry].left * width, runEntryBoxes[entry].top * height);
        platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_RUNS],
                             &runEntryRects[entry], &scale, nullptr, 0.0f, &at, WHITE);
    }
    const glm::vec2 cursor = toVec2(view.inputState.cursorPos);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_OPTIONS], &arrowRect,
                         &scale, nullptr, 0.0f, &cursor, WHITE);
}

// The black layer as this frame shows it; the music's step does not change the picture.
void drawFade(const MenuScreen& shown, const FrameView& view) {
    const MenuFade fade = stepMenuFade(shown.menuChoice, shown.menuLeaving, shown.fadeAlpha, 0);
    if (fade.drawQuad) {
        const glm::vec2 scale = toVec2(view.displayProfile.fadeScale);
        platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_FADE], nullptr,
                             &scale, nullptr, 0.0f, nullptr, fade.quadColour);
    }
}

// The black layer's and the music's step of this frame; the screen state to go on with.
int32_t fadeAndHandOver() {
    const uint32_t position = menu.menuChoice == CHOICE_NONE ? musicFilePosition() : 0;
    const MenuFade fade = stepMenuFade(menu.menuChoice, menu.menuLeaving, menu.fadeAlpha, position);
    menu.fadeAlpha = fade.alpha;
    switch (fade.music) {
    case MENU_MUSIC_RAMP_IN:
        rampMusicVolume(false);
        break;
    case MENU_MUSIC_RAMP_OUT:
        rampMusicVolume(true);
        break;
    case MENU_MUSIC_STOP:
        stopMusic();
        break;
    case MENU_MUSIC_NONE:
        break;
    }
    return fade.nextState;
}

} // namespace

const MenuBox runEntryBoxes[RUN_ENTRIES] = {
    {0.49f - 250.0f / 1024.0f, RUN_LINE_Y, 250.0f / 1024.0f, 26.0f / 1020.0f},
    {0.51f, RUN_LINE_Y, 250.0f / 1024.0f, 26.0f / 1020.0f},
};

const MenuScreen& menuScreen() {
    return menu;
}

// Leaves fadeAlpha, the latches and the mist angle as they are, since buildMenuScene sets them
// again before the next menu frame is drawn.
void leaveMenu() {
    menu.menuReady = false;
    menu.menuChoice = CHOICE_NONE;
    menu.menuWordsShown = false;
    menu.menuLeaving = false;
}

void rebuildMenu() {
    menu.menuReady = false;
}

#ifdef LUMENSPIRE_TEST_SEAMS
void setMenuScene(const MenuScreen& scene) {
    menu = scene;
}
#endif

// On a screen of 800 x 600 the NEW GAME box spans x 312 to 488 and y 276 to 294. The boxes do not
// overlap, so the order of the tests does not matter, and CONTINUE, at 0.54, lies in neither.
int32_t menuChoiceAt(float x, float y, int32_t choice) {
    if (x > 0.39f && x < 0.61f && y > 0.46f && y < 0.49f) {
        choice = CHOICE_NEW_GAME;
    }
    if (x > 0.45f && x < 0.5455f && y > 0.62f && y < 0.65f) {
        choice = CHOICE_EXIT;
    }
    return choice;
}

int32_t menuChoiceOfKeys(bool enterPressed, bool escapePressed, int32_t choice) {
    if (enterPressed) {
        choice = CHOICE_NEW_GAME;
    }
    if (escapePressed) {
        choice = CHOICE_EXIT;
    }
    return choice;
}

int32_t runChoiceAt(float x, float y, int32_t choice) {
    const int32_t choices[RUN_ENTRIES] = {CHOICE_ENDLESS, CHOICE_DAILY};
    for (int entry = 0; entry < RUN_ENTRIES; ++entry) {
        const MenuBox& box = runEntryBoxes[entry];
        if (x > box.left && x < box.left + box.width && y > box.top && y < box.top + box.height) {
            choice = choices[entry];
        }
    }
    return choice;
}

int32_t runChoiceOfKeys(bool endlessPressed, bool dailyPressed, int32_t choice) {
    if (endlessPressed) {
        choice = CHOICE_ENDLESS;
    }
    if (dailyPressed) {
        choice = CHOICE_DAILY;
    }
    return choice;
}

// The overshoot is dropped, not carried over: 6.28 plus 0.1 * 0.05 gives 6.285, which is past
// 6.284 and becomes 0. Only a positive rate is brought back into range.
float advanceMenuAngle(float angle, float radiansPerSecond, float seconds) {
    angle += radiansPerSecond * seconds;
    if (angle > FULL_TURN) {
        angle = 0.0f;
    }
    return angle;
}

MenuFade stepMenuFade(int32_t choice, bool leaving, int32_t alpha, uint32_t musicPosition) {
    MenuFade fade;
    fade.alpha = alpha;
    if (choice == CHOICE_NONE) {
        const BlackLayer in = fadeInStep(alpha);
        fade.drawQuad = in.drawQuad;
        fade.quadColour = in.quadColour;
        fade.alpha = in.alpha;
        if (musicPosition > MUSIC_RAMP_START_BYTES) {
            fade.music = MENU_MUSIC_RAMP_IN;
        }
    }
    if (leaving) {
        const BlackLayer out = fadeOutStep(alpha);
        fade.drawQuad = out.drawQuad;
        fade.quadColour = out.quadColour;
        fade.alpha = out.alpha;
        fade.music = out.black ? MENU_MUSIC_STOP : MENU_MUSIC_RAMP_OUT;
        if (out.black && choice == CHOICE_EXIT) {
            fade.nextState = STATE_QUIT;
        } else if (out.black && choice == CHOICE_NEW_GAME) {
            fade.nextState = STATE_NEW_GAME;
        } else if (out.black && choice == CHOICE_ENDLESS) {
            fade.nextState = STATE_NEW_ENDLESS;
        } else if (out.black && choice == CHOICE_DAILY) {
            fade.nextState = STATE_NEW_DAILY;
        }
    }
    return fade;
}

void buildMenuScene(const FrameView& view, GameProgress& game) {
    menu.menuReady = true;
    game.inGame = 0;
    menu.fadeAlpha = 255;
    menu.menuLeaving = false;
    // The whole cursor goes to the corner, fractions too: a button still held from the game must
    // not find an entry where the cursor was.
    homeCursor(view.inputState);
    menu.menuChoice = CHOICE_NONE;
    // A key still held from the game (ESC that left the pause screen) is no choice here.
    menu.menuEnterLatch = menuEnterDown(view.inputState);
    menu.menuEscapeLatch = keyDown(view.inputState, KEY_ESCAPE);
    menu.menuEndlessLatch = keyDown(view.inputState, KEY_E);
    menu.menuDailyLatch = keyDown(view.inputState, KEY_T);
    resetTowerBuild();
    clearParticleFrame();
    if (particleEffects().menuMotes) {
        particleEffects().menuMotes->emit(PARTICLE_MOTE, 0.0f, 0.0f);
    }
    const BuiltTower tower = buildTower(menu.tower, game); // all black, as the game is out of play
    if (tower.musicToStart != TOWER_MUSIC_NONE) {
        startMusic(tower.musicToStart);
    }
    fillMistBuffer();
    menu.towerAngle = 0.0f;
    menu.mistAngle = 0.0f;
    setupMenuDevice(view);
    menu.bestScore = bestScoreOf(readPlayerScores());
}

void menuHitTest(const FrameView& view) {
    const InputState& input = view.inputState;
    menu.menuWordsShown = true;
    for (int word = 0; word < MENU_WORDS; ++word) {
        menu.menuWordPos[word] = {WORD_FRAC_X * static_cast<float>(view.displayProfile.screenWidth),
                                  wordFracY[word] *
                                      static_cast<float>(view.displayProfile.screenHeight)};
    }
    // A choice read last frame starts the fade-out now, so the frame between has no fade at all.
    if (menu.menuChoice != CHOICE_NONE) {
        menu.menuLeaving = true;
    }
    // The line of the runs is read first, so that the words' own order (EXIT, and ESC, the last)
    // decides as it always did.
    if (input.mouse.buttons[0] != 0) {
        menu.menuChoice = runChoiceAt(input.cursorFracX, input.cursorFracY, menu.menuChoice);
        menu.menuChoice = menuChoiceAt(input.cursorFracX, input.cursorFracY, menu.menuChoice);
    }
    // The keys choose as a click on the entry would, once per press.
    const bool endless = keyDown(input, KEY_E);
    const bool daily = keyDown(input, KEY_T);
    menu.menuChoice = runChoiceOfKeys(endless && !menu.menuEndlessLatch,
                                      daily && !menu.menuDailyLatch, menu.menuChoice);
    menu.menuEndlessLatch = endless;
    menu.menuDailyLatch = daily;
    const bool enter = menuEnterDown(input);
    const bool escape = keyDown(input, KEY_ESCAPE);
    menu.menuChoice = menuChoiceOfKeys(enter && !menu.menuEnterLatch,
                                       escape && !menu.menuEscapeLatch, menu.menuChoice);
    menu.menuEnterLatch = enter;
    menu.menuEscapeLatch = escape;
}

void prepareMenu(const FrameView& view, GameProgress& game) {
    if (!menu.menuReady) {
        buildMenuScene(view, game);
    }
}

void drawMenu(const MenuScreen& shown, const FrameView& view) {
    const glm::vec2 backdropScale = toVec2(view.displayProfile.spriteScale);
    platform::beginSprites(graphics().spriteBatch);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_MMBACK], nullptr,
                         &backdropScale, nullptr, 0.0f, nullptr, WHITE);
    platform::endSprites(graphics().spriteBatch);
    drawMistPass(shown.mistAngle);
    drawMenuTowerPass(shown.towerAngle);
    drawMenuParticlePass();
    platform::beginSprites(graphics().spriteBatch);
    drawTitleBestScore(shown.bestScore, view);
    if (shown.menuWordsShown) {
        drawWordsAndArrow(shown, view);
    }
    drawFade(shown, view);
    drawSoundSign(view.displayProfile);
    platform::endSprites(graphics().spriteBatch);
}

int32_t updateMenu(const FrameView& view) {
    const int32_t next = fadeAndHandOver();
    // What the next frame draws.
    menu.towerAngle = advanceMenuAngle(menu.towerAngle, TOWER_TURN_RATE, view.frameFactor);
    menu.mistAngle = advanceMenuAngle(menu.mistAngle, MIST_TURN_RATE, view.frameFactor);
    fillMenuParticles(view.frameFactor); // the motes of the next frame
    buildTowerVertices(menu.tower.grid, menu.towerAngle);
    animateMist(view.frameFactor);
    menuHitTest(view);
    return next;
}
