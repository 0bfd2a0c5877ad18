/*
 * Shows how an ended game went and leads on to the menu state. One ResultsScreen, shared by the
 * functions here, holds all that is shown. prepareResults fills it while ready is false, so it has
 * to run before the first draw or update of an ended game; drawResults then draws the state it is
 * handed, and updateResults moves the fade on and reads the inputs. The layout is kept as
 * fractions of the screen, which Screen turns into pixels for the drawing helpers.
 */
#include "results/results_screen.h"

#include <glm/glm.hpp>

#include "clock/frame_clock.h"
#include "devices/window_devices.h"
#include "frame/game_state.h"
#include "graphics/graphics_resources.h"
#include "hud/number_text.h"
#include "hud/sound_sign.h"
#include "platform/gl/sprite.h"
#include "puzzle/levels.h"
#include "scores/player_scores.h"

namespace {

// Written by showResults, updateResults and resetResultsScreen; code outside reads it through
// resultsScreen().
ResultsScreen results;

constexpr uint32_t WHITE = 0xFFFFFFFFu;
// The top byte is the alpha: 0xA8 is 168 of 255, so about a third of the backdrop shows through.
constexpr uint32_t PANEL_COLOUR = 0xA8FFFFFFu; // the black panel under the table
constexpr uint32_t COLUMN_HEAD_COLOUR = 0xC0FFFFFFu;
constexpr uint32_t MARK_COLOUR = 0x48FFD070u; // the gold bar under the game's row

// RESULTS (tools/art/layout.py) and OPTIONS.
constexpr platform::SpriteRect allTowersRect = {0, 0, 400, 40};
constexpr platform::SpriteRect bestScoresRect = {0, 42, 224, 78};
constexpr platform::SpriteRect scoreLabelRect = {0, 80, 100, 100};
constexpr platform::SpriteRect towersLabelRect = {104, 80, 214, 100};
constexpr platform::SpriteRect levelLabelRect = {218, 80, 308, 100};
constexpr platform::SpriteRect dateLabelRect = {312, 80, 392, 100};
constexpr platform::SpriteRect leadOnRect = {0, 124, 270, 146};
constexpr platform::SpriteRect noScoresRect = {274, 124, 444, 146};
constexpr platform::SpriteRect starRect = {440, 0, 460, 26};
constexpr platform::SpriteRect leftGameRect = {0, 150, 360, 190};
// The headings of the runs in RUNS.
constexpr platform::SpriteRect endlessHeadingRect = {0, 50, 330, 90};
constexpr platform::SpriteRect dailyHeadingRect = {0, 92, 370, 132};
constexpr platform::SpriteRect codeCompleteRect = {0, 134, 350, 174};
// isSoundEntry turns away a row of the runs' table whose place is above MOST_PLACES_IN_A_RUN, so
// the two limits have to move together.
static_assert(MOST_PLACES_IN_A_RUN == RUN_PLACE_LAST, "the runs' table holds every place");

// Fractions of the screen.
constexpr float HEADING_Y = 0.31f;
constexpr float GAME_LINE_Y = 0.385f;
// A run's game line stands higher, to leave room for the last tower's code beneath it.
constexpr float RUN_GAME_LINE_Y = 0.362f;
constexpr float CODE_LINE_Y = 0.401f;
constexpr float LABEL_DROP = 0.002f; // a label sits a little lower than the digits beside it
constexpr float TABLE_HEADING_Y = 0.45f;
constexpr float COLUMN_HEADS_Y = 0.505f;
constexpr float FIRST_ROW_Y = 0.545f;
// Ten rows have to fit the panel: the tenth starts at 0.545 + 9 * 0.034 = 0.851 and its step ends
// at 0.885, just above the panel's lower edge at 0.44 + 0.45 = 0.89.
constexpr float ROW_STEP = 0.034f;
constexpr float NO_SCORES_Y = 0.6f;
constexpr float LEAD_ON_Y = 0.915f;
constexpr float PANEL_LEFT = 0.2f, PANEL_TOP = 0.44f, PANEL_WIDTH = 0.6f, PANEL_HEIGHT = 0.45f;
constexpr float ADVANCE = 0.011f;    // from one character to the next, as in the HUD
constexpr float DIGIT_WIDTH = 18.0f; // a glyph's cell in atlas pixels

// The columns of a row: the rank and the score end at their right edges, the towers and the level
// are centred, the date starts at its left edge.
constexpr float RANK_RIGHT = 0.27f;
constexpr float SCORE_RIGHT = 0.43f;
constexpr float TOWERS_MIDDLE = 0.515f;
constexpr float LEVEL_MIDDLE = 0.615f;
constexpr float DATE_LEFT = 0.665f;

struct GameLineItem {
    const platform::SpriteRect* label;
    float labelX;
    float numberX;
};
// In the order of the numbers array in drawGameLine, which is paired with it by index.
constexpr GameLineItem gameLine[3] = {
    {&scoreLabelRect, 0.24f, 0.34f},
    {&towersLabelRect, 0.44f, 0.555f},
    {&levelLabelRect, 0.61f, 0.705f},
};

// The screen's measures of one frame: fractions of its size to pixels, and the scales.
struct Screen {
    // A reference, so a Screen must not outlive the frame's display profile; drawResults makes one
    // for each draw.
    const DisplayProfile& profile;

    float atWidth(float fraction) const {
        return fraction * static_cast<float>(profile.screenWidth);
    }
    float atHeight(float fraction) const {
        return fraction * static_cast<float>(profile.screenHeight);
    }
    // x of a word whose rectangle is centred on the screen.
    float centred(const platform::SpriteRect& rect) const {
        return centredOn(rect, static_cast<float>(profile.screenWidth) / 2.0f);
    }
    // x of a word whose rectangle's middle stands over x.
    float centredOn(const platform::SpriteRect& rect, float x) const {
        // The rectangle is in atlas pixels, so its width is scaled before it is halved: 224 pixels
        // at scale 1 around x = 960 start at 848.
        return x - static_cast<float>(rect.right - rect.left) * profile.spriteScale.x / 2.0f;
    }
    // Pixels from the first character's left edge to the last one's right.
    float textWidth(int length) const {
        // The last character takes its whole cell, not an advance: five characters on a screen
        // 1000 pixels wide at scale 1 take 4 * 11 + 18 = 62 pixels.
        return atWidth(ADVANCE) * static_cast<float>(length - 1) +
               DIGIT_WIDTH * profile.spriteScale.x;
    }
};

// Every sprite this file draws itself goes through here, and it needs the batch that drawResults
// has begun. The position is in pixels; colour carries the alpha in its top byte.
void drawPicture(TextureId texture, const platform::SpriteRect* rect, float x, float y,
                 const Vector2& scale, uint32_t colour = WHITE) {
    const glm::vec2 scaling(scale.x, scale.y);
    const glm::vec2 at(x, y);
    platform::drawSprite(graphics().spriteBatch, graphics().textures[texture], rect, &scaling,
                         nullptr, 0.0f, &at, colour);
}

void drawWord(const Screen& screen, TextureId texture, const platform::SpriteRect& rect, float x,
              float y, uint32_t colour = WHITE) {
    drawPicture(texture, &rect, x, y, screen.profile.spriteScale, colour);
}

enum Align { ALIGN_LEFT, ALIGN_MIDDLE, ALIGN_RIGHT };

void drawNumber(const Screen& screen, int32_t value, float x, float y, Align align) {
    char text[NUMBER_TEXT_SIZE];
    const int length = numberText(value, text);
    const float width = screen.textWidth(length);
    // x is the left edge, the middle or the right edge of the number, as align says. A number 62
    // pixels wide that ends at x = 430 starts at 368.
    const float left = align == ALIGN_LEFT     ? x
                       : align == ALIGN_MIDDLE ? x - width / 2.0f
                                               : x - width;
    drawCharacters(text, length, left, y, screen.atWidth(ADVANCE), screen.profile.spriteScale,
                   WHITE);
}

void drawRow(const Screen& screen, const ResultsScreen& shown, int32_t row, float y) {
    const ScoreEntry& entry = shown.table.rows[row];
    // A game that took no row has -1 here, which equals no row index, so nothing is marked.
    if (row == shown.row) {
        // fadeScale stretches the fade picture over the whole screen, so a fraction of it gives a
        // bar of that fraction. The bar is 98% of the panel's width and starts 1% in, which leaves
        // the same margin on both sides. It is drawn before the star and the digits so that they
        // stand on top of it.
        const Vector2 barScale = {screen.profile.fadeScale.x * PANEL_WIDTH * 0.98f,
                                  screen.profile.fadeScale.y * ROW_STEP * 0.9f};
        drawPicture(TEXTURE_FADEWHITE, nullptr, screen.atWidth(PANEL_LEFT + PANEL_WIDTH * 0.01f),
                    y - screen.atHeight(0.004f), barScale, MARK_COLOUR);
        drawWord(screen, TEXTURE_RESULTS, starRect, screen.atWidth(0.212f),
                 y - screen.atHeight(0.002f));
    }
    drawNumber(screen, row + 1, screen.atWidth(RANK_RIGHT), y, ALIGN_RIGHT);
    drawNumber(screen, entry.score, screen.atWidth(SCORE_RIGHT), y, ALIGN_RIGHT);
    drawNumber(screen, entry.towersCompleted, screen.atWidth(TOWERS_MIDDLE), y, ALIGN_MIDDLE);
    drawNumber(screen, entry.lastLevel, screen.atWidth(LEVEL_MIDDLE), y, ALIGN_MIDDLE);
    char date[NUMBER_TEXT_SIZE];
    const int length = dateText(entry.date.year, entry.date.month, entry.date.day, date);
    drawCharacters(date, length, screen.atWidth(DATE_LEFT), y, screen.atWidth(ADVANCE),
                   screen.profile.spriteScale, WHITE);
}

void drawGameLine(const Screen& screen, const ResultsScreen& shown) {
    const int32_t numbers[3] = {shown.game.score, shown.game.towersCompleted, shown.game.lastLevel};
    // True for an endless run, a daily run and a single tower played from its code: these have a
    // tower code to show under the line.
    const bool run = shown.run.run != RUN_LEVELS;
    const float y = screen.atHeight(run ? RUN_GAME_LINE_Y : GAME_LINE_Y);
    for (int i = 0; i < 3; ++i) {
        drawWord(screen, TEXTURE_RESULTS, *gameLine[i].label, screen.atWidth(gameLine[i].labelX),
                 y + screen.atHeight(LABEL_DROP));
        drawNumber(screen, numbers[i], screen.atWidth(gameLine[i].numberX), y, ALIGN_LEFT);
    }
    if (run) {
        drawTowerCodeLine(shown.run.code.text, screen.atWidth(0.5f), screen.atHeight(CODE_LINE_Y),
                          screen.profile);
    }
}

// GAME OVER, or what the game came to: all twenty towers, a code's tower complete, or the run
// of generated towers it was.
void drawHeading(const Screen& screen, const ResultsScreen& shown) {
    // GAME OVER stays when no case below applies: a lost game of the levels or a lost code tower.
    TextureId texture = TEXTURE_OPTIONS;
    const platform::SpriteRect* heading = &OPTIONS_GAME_OVER_RECT;
    // Endless and daily runs are tested before the way the game ended, so they keep their own
    // heading even when left from the pause screen. The won code tower has to be tested before the
    // plain win, or it would get the heading for all twenty towers.
    if (shown.run.run == RUN_ENDLESS) {
        texture = TEXTURE_RUNS;
        heading = &endlessHeadingRect;
    } else if (shown.run.run == RUN_DAILY) {
        texture = TEXTURE_RUNS;
        heading = &dailyHeadingRect;
    } else if (shown.ended == GAME_WON && shown.run.run == RUN_CODE) {
        texture = TEXTURE_RUNS;
        heading = &codeCompleteRect;
    } else if (shown.ended == GAME_WON) {
        texture = TEXTURE_RESULTS;
        heading = &allTowersRect;
    } else if (shown.ended == GAME_LEFT) {
        texture = TEXTURE_RESULTS;
        heading = &leftGameRect;
    }
    drawWord(screen, texture, *heading, screen.centred(*heading), screen.atHeight(HEADING_Y));
}

void drawTable(const Screen& screen, const ResultsScreen& shown) {
    const Vector2 panelScale = {screen.profile.fadeScale.x * PANEL_WIDTH,
                                screen.profile.fadeScale.y * PANEL_HEIGHT};
    // The panel goes first, since the heading, the labels and the rows lie over it.
    drawPicture(TEXTURE_FADE, nullptr, screen.atWidth(PANEL_LEFT), screen.atHeight(PANEL_TOP),
                panelScale, PANEL_COLOUR);
    drawWord(screen, TEXTURE_RESULTS, bestScoresRect, screen.centred(bestScoresRect),
             screen.atHeight(TABLE_HEADING_Y));
    // With no rows the column labels are left out too; only the panel, its heading and the notice
    // are drawn.
    if (shown.table.count == 0) {
        drawWord(screen, TEXTURE_RESULTS, noScoresRect, screen.centred(noScoresRect),
                 screen.atHeight(NO_SCORES_Y));
        return;
    }
    const float headsY = screen.atHeight(COLUMN_HEADS_Y);
    // The score column is aligned right, so its label is centred over the space of a five-digit
    // score. On a screen 1000 pixels wide at scale 1 that is 430 - 62 / 2 = 399. The date column
    // starts at its left edge, and its label is centred over ten characters, the length of
    // YYYY-MM-DD.
    const float scoreMiddle = screen.atWidth(SCORE_RIGHT) - screen.textWidth(5) / 2.0f;
    const float dateMiddle = screen.atWidth(DATE_LEFT) + screen.textWidth(10) / 2.0f;
    const struct {
        const platform::SpriteRect* rect;
        float middle;
    } heads[4] = {{&scoreLabelRect, scoreMiddle},
                  {&towersLabelRect, screen.atWidth(TOWERS_MIDDLE)},
                  {&levelLabelRect, screen.atWidth(LEVEL_MIDDLE)},
                  {&dateLabelRect, dateMiddle}};
    for (const auto& head : heads) {
        drawWord(screen, TEXTURE_RESULTS, *head.rect, screen.centredOn(*head.rect, head.middle),
                 headsY, COLUMN_HEAD_COLOUR);
    }
    for (int32_t row = 0; row < shown.table.count; ++row) {
        drawRow(screen, shown, row,
                screen.atHeight(FIRST_ROW_Y + ROW_STEP * static_cast<float>(row)));
    }
}

void drawScreen(const Screen& screen, const ResultsScreen& shown) {
    drawPicture(TEXTURE_MMBACK, nullptr, 0.0f, 0.0f, screen.profile.spriteScale);
    drawHeading(screen, shown);
    drawGameLine(screen, shown);
    drawTable(screen, shown);
    drawWord(screen, TEXTURE_RESULTS, leadOnRect, screen.centred(leadOnRect),
             screen.atHeight(LEAD_ON_Y));
    // Drawn last so that it darkens all of the above. The step is worked out from the stored alpha
    // but not stored: updateResults takes the same step from the same state and keeps the result,
    // so drawing a frame twice does not speed up the fade.
    const BlackLayer fade = stepResultsFade(shown.leaving, shown.fadeAlpha);
    if (fade.drawQuad) {
        drawPicture(TEXTURE_FADE, nullptr, 0.0f, 0.0f, screen.profile.fadeScale, fade.quadColour);
    }
}

LeadOnInput leadOnInput(const InputState& input) {
    return {input.mouse.buttons[0] != 0,
            keyDown(input, KEY_RETURN) || keyDown(input, KEY_NUMPAD_ENTER),
            keyDown(input, KEY_ESCAPE)};
}

} // namespace

const ResultsScreen& resultsScreen() {
    return results;
}

bool leadOnPressed(const LeadOnInput& now, LeadOnInput& held) {
    // Each input is compared with its own earlier state, so a click counts even while Enter is
    // held down. An input that stays down gives true once and has to be seen released before it
    // counts again.
    const bool pressed =
        (now.button && !held.button) || (now.enter && !held.enter) || (now.escape && !held.escape);
    // Stored after the comparison and whether or not there was a press; otherwise a release would
    // go unnoticed and the next press would be lost.
    held = now;
    return pressed;
}

BlackLayer stepResultsFade(bool leaving, int32_t alpha) {
    return leaving ? fadeOutStep(alpha) : fadeInStep(alpha);
}

void showResults(const ScoreEntry& game, GameEnd ended, const BestScores& table, int32_t row,
                 const InputState& input, const ResultsRun& run) {
    // Every field of the screen is set here, so nothing of an earlier game's results carries over.
    results.ready = true;
    results.game = game;
    results.ended = ended;
    results.run = run;
    results.table = table;
    results.row = row;
    results.leaving = false;
    results.fadeAlpha = 255;
    // Inputs already down count as held. Starting from an empty LeadOnInput, the first update
    // would take them for a new press and leave at once.
    results.held = leadOnInput(input);
}

void buildResultsScene(const FrameView& view, const EndedGame& ended, ResultsRecording recording) {
    const ScoreEntry game = {ended.score, ended.towersCompleted, ended.lastLevel, today()};
    const ResultsRun run = {ended.run, ended.code};
    // A tower played from its code counts as a run here, so the runs' table is shown beneath it
    // although the game is not entered.
    const ScoreTable kind = ended.run != RUN_LEVELS ? SCORE_TABLE_RUNS : SCORE_TABLE_LEVELS;
    if (recording == RESULTS_RECORDED && ended.run != RUN_CODE) {
        const RecordedGame recorded = recordPlayerGame(game, kind);
        showResults(game, ended.ended, recorded.table, recorded.row, view.inputState, run);
    } else {
        // The table is only read, and the row of -1 leaves every line unmarked.
        showResults(game, ended.ended, readPlayerScores(kind), -1, view.inputState, run);
    }
}

void resetResultsScreen() {
    // The rest of the state stays as it was until showResults overwrites it.
    results.ready = false;
}

void prepareResults(const FrameView& view, const EndedGame& ended, ResultsRecording recording) {
    // Without this test every frame would record the same game again and start the fade over.
    if (!results.ready) {
        buildResultsScene(view, ended, recording);
    }
}

void drawResults(const ResultsScreen& shown, const FrameView& view) {
    platform::beginSprites(graphics().spriteBatch);
    drawScreen(Screen{view.displayProfile}, shown);
    // Drawn after the fade, so the black layer does not cover the sign.
    drawSoundSign(view.displayProfile);
    platform::endSprites(graphics().spriteBatch);
}

int32_t updateResults(const FrameView& view) {
    const BlackLayer fade = stepResultsFade(results.leaving, results.fadeAlpha);
    results.fadeAlpha = fade.alpha;
    // Clearing ready makes the next prepareResults build a new scene. The return skips the inputs,
    // which showResults takes afresh anyway.
    if (fade.black) {
        results.ready = false;
        return STATE_MENU;
    }
    // A press during the fade-in is taken at once; during the fade-out there is nothing to take.
    if (leadOnPressed(leadOnInput(view.inputState), results.held)) {
        // The fade-out begins with the next frame's step and from the alpha reached so far, so a
        // press halfway through the fade-in does not jump to full brightness first.
        results.leaving = true;
    }
    return STATE_RESULTS;
}
