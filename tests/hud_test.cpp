/*
 * Checks the numbers and tower codes on the screen at two levels. The HudLayout tests call the
 * layout functions directly and compare text, positions and atlas rectangles with tables written
 * out here. The HudDrawing tests fill the texture slots with made-up atlases in which each glyph
 * has a flat colour of its own, draw through the game's functions and recognise a glyph in the
 * frame by the colour of its pixels. atlasDigit links the two levels, as it gives both the
 * expected rectangles and the places where the digits are painted.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "app/shell.h"
#include "audio/audio.h"
#include "clock/frame_clock.h"
#include "frame/game_state.h"
#include "gameplay/game.h"
#include "gameplay/gameplay.h"
#include "gameplay/overlays.h"
#include "graphics/graphics_resources.h"
#include "hud/hud.h"
#include "hud/number_text.h"
#include "puzzle/levels.h"
#include "settings/settings.h"
#include "tests/gfx_fixture.h"

namespace {

// The boxes of the backdrop and the bonus lines, written out again here so that a slip in the
// game's tables shows: for each length 1..5, the x of every character (empty: nothing printed).
struct ExpectedRow {
    // Names the row in the failure trace.
    const char* name;
    // A reference to the game's own table, which is the thing under test; y and xs are the values
    // expected of it, as fractions of the screen.
    const DigitRow& row;
    float y;
    // Indexed by length - 1, where the length counts every character of the text, a minus sign
    // included.
    std::vector<float> xs[5];
};
// Characters stand 0.011 apart, but the starts do not follow one step: 0.897, 0.893, 0.889, 0.881,
// 0.876. They are therefore listed and not computed.
const std::vector<float> upperXs[5] = {{0.897f},
                                       {0.893f, 0.904f},
                                       {0.889f, 0.9f, 0.911f},
                                       {0.881f, 0.892f, 0.903f, 0.914f},
                                       {0.876f, 0.887f, 0.898f, 0.909f, 0.92f}};
// The same layout as upperXs, 0.27 further left.
const std::vector<float> bonusXs[5] = {{0.627f},
                                       {0.623f, 0.634f},
                                       {0.619f, 0.63f, 0.641f},
                                       {0.611f, 0.622f, 0.633f, 0.644f},
                                       {0.606f, 0.617f, 0.628f, 0.639f, 0.65f}};
// An empty list means that a text of that length prints nothing, which is how a row's greatest
// length is expressed: lives stop at two characters, the score at five.
const ExpectedRow expectedRows[] = {
    {"lives", hudRows[HUD_ROW_LIVES], 0.724f, {upperXs[0], upperXs[1], {}, {}, {}}},
    {"spirit", hudRows[HUD_ROW_SPIRIT], 0.77f, {upperXs[0], upperXs[1], upperXs[2], {}, {}}},
    {"time left",
     hudRows[HUD_ROW_TIME_LEFT],
     0.815f,
     {upperXs[0], upperXs[1], upperXs[2], upperXs[3], {}}},
    {"score",
     hudRows[HUD_ROW_SCORE],
     0.861f,
     {upperXs[0], upperXs[1], upperXs[2], upperXs[3], upperXs[4]}},
    {"towers left", hudRows[HUD_ROW_TOWERS_LEFT], 0.926f, {{0.881f}, {0.875f, 0.886f}, {}, {}, {}}},
    {"level number",
     hudRows[HUD_ROW_LEVEL_NUMBER],
     0.926f,
     {{0.916f}, {0.91f, 0.921f}, {}, {}, {}}},
    {"time bonus", timeBonusRow, 0.548f, {bonusXs[0], bonusXs[1], bonusXs[2], bonusXs[3], {}}},
    {"spirit bonus",
     spiritBonusRow,
     0.598f,
     {bonusXs[0], bonusXs[1], bonusXs[2], bonusXs[3], bonusXs[4]}},
};

// Each digit runs from its own top to the next digit's, so eleven values serve ten digits. The
// heights are not all equal: digit 3 spans 122 to 145, 23 rows, and digit 4 has 25. The digit must
// be 0 to 9.
platform::SpriteRect atlasDigit(int digit) {
    const int tops[11] = {50, 74, 98, 122, 145, 170, 194, 218, 242, 265, 290};
    return {264, tops[digit], 282, tops[digit + 1]};
}

void expectRect(const platform::SpriteRect& got, const platform::SpriteRect& want) {
    EXPECT_EQ(got.left, want.left);
    EXPECT_EQ(got.top, want.top);
    EXPECT_EQ(got.right, want.right);
    EXPECT_EQ(got.bottom, want.bottom);
}

// Gathers the results of one layoutDigits call. Only the first count entries of digits are filled
// in; the text is set even when count is 0.
struct Layout {
    int count = 0;
    char text[DIGIT_TEXT_SIZE] = {};
    PlacedDigit digits[ROW_MAX_CHARACTERS] = {};
};

Layout layOut(int32_t value, const DigitRow& row, int width = 800, int height = 600) {
    Layout layout;
    layout.count = layoutDigits(value, row, width, height, layout.text, layout.digits);
    return layout;
}

} // namespace

// Runs each row through lengths 1 to 6, one more than the longest any row accepts.
TEST(HudLayout, EveryRowPrintsTheLengthsOfItsBoxAndNothingLonger) {
    // 9, 98, 987, 9876, 98765, 987654: every digit distinct, so each glyph shows its place.
    const char* const texts[6] = {"9", "98", "987", "9876", "98765", "987654"};
    const int32_t values[6] = {9, 98, 987, 9876, 98765, 987654};
    for (const ExpectedRow& expected : expectedRows) {
        for (int length = 1; length <= 6; ++length) {
            SCOPED_TRACE(std::string(expected.name) + ", length " + std::to_string(length));
            Layout layout = layOut(values[length - 1], expected.row);
            EXPECT_STREQ(layout.text, texts[length - 1]);
            const std::vector<float> none;
            // Length 6 has no entry in the table, so it falls back to an empty list: nothing may
            // be placed.
            const std::vector<float>& xs = length <= 5 ? expected.xs[length - 1] : none;
            // Fatal, because the loop below indexes xs by the layout's count.
            ASSERT_EQ(layout.count, static_cast<int>(xs.size()));
            for (int k = 0; k < layout.count; ++k) {
                EXPECT_EQ(layout.digits[k].index, k);
                EXPECT_FLOAT_EQ(layout.digits[k].x, 800.0f * xs[k]);
                EXPECT_FLOAT_EQ(layout.digits[k].y, 600.0f * expected.y);
                // The values count down from 9, so character k is the digit 9 - k: in 987 the
                // third is 7.
                expectRect(layout.digits[k].source, atlasDigit(9 - k));
            }
        }
    }
}

// Single values with their glyphs written out, among them zero, repeated digits, negatives and
// numbers too long for their box.
TEST(HudLayout, CountersLandInTheirBoxes) {
    struct Glyph {
        int digit;
        float x;
    };
    const struct {
        const char* name;
        int32_t value;
        const DigitRow& row;
        float y;
        std::vector<Glyph> glyphs;
    } cases[] = {
        {"lives 3", 3, hudRows[HUD_ROW_LIVES], 0.724f, {{3, 0.897f}}},
        {"score 0", 0, hudRows[HUD_ROW_SCORE], 0.861f, {{0, 0.897f}}},
        {"score 12345",
         12345,
         hudRows[HUD_ROW_SCORE],
         0.861f,
         {{1, 0.876f}, {2, 0.887f}, {3, 0.898f}, {4, 0.909f}, {5, 0.92f}}},
        {"score 100000", 100000, hudRows[HUD_ROW_SCORE], 0.861f, {}},
        {"towers left 20", 20, hudRows[HUD_ROW_TOWERS_LEFT], 0.926f, {{2, 0.875f}, {0, 0.886f}}},
        {"level 7", 7, hudRows[HUD_ROW_LEVEL_NUMBER], 0.926f, {{7, 0.916f}}},
        {"spirit 100", 100, hudRows[HUD_ROW_SPIRIT], 0.77f, {{1, 0.889f}, {0, 0.9f}, {0, 0.911f}}},
        {"spirit 1000", 1000, hudRows[HUD_ROW_SPIRIT], 0.77f, {}},
        {"spirit bonus 1000",
         1000,
         spiritBonusRow,
         0.598f,
         {{1, 0.611f}, {0, 0.622f}, {0, 0.633f}, {0, 0.644f}}},
        // the minus sign takes the first place and draws nothing
        {"lives -5", -5, hudRows[HUD_ROW_LIVES], 0.724f, {{5, 0.904f}}},
        {"score -42", -42, hudRows[HUD_ROW_SCORE], 0.861f, {{4, 0.9f}, {2, 0.911f}}},
        {"lives -10", -10, hudRows[HUD_ROW_LIVES], 0.724f, {}},
        {"time left lowest", INT32_MIN, hudRows[HUD_ROW_TIME_LEFT], 0.815f, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout = layOut(c.value, c.row);
        EXPECT_STREQ(layout.text, std::to_string(c.value).c_str());
        ASSERT_EQ(layout.count, static_cast<int>(c.glyphs.size()));
        // A minus sign is character 0 and gets no glyph, so digits start at index 1. For lives -5
        // the text has two characters with places 0.893 and 0.904, and the 5 stands at 0.904.
        int firstDigit = c.value < 0 ? 1 : 0;
        for (int k = 0; k < layout.count; ++k) {
            EXPECT_EQ(layout.digits[k].index, firstDigit + k);
            EXPECT_FLOAT_EQ(layout.digits[k].x, 800.0f * c.glyphs[k].x);
            EXPECT_FLOAT_EQ(layout.digits[k].y, 600.0f * c.y);
            expectRect(layout.digits[k].source, atlasDigit(c.glyphs[k].digit));
        }
    }
}

// Positions are fractions multiplied by the screen size, while the source rectangle is in atlas
// texels and must not change with it.
TEST(HudLayout, PositionsFollowTheScreenWhileTheGlyphStaysTheAtlasDigit) {
    for (const ScreenSize& size : screenSizes) {
        SCOPED_TRACE(size.width);
        Layout layout = layOut(12345, hudRows[HUD_ROW_SCORE], size.width, size.height);
        ASSERT_EQ(layout.count, 5);
        EXPECT_FLOAT_EQ(layout.digits[0].x, static_cast<float>(size.width) * 0.876f);
        EXPECT_FLOAT_EQ(layout.digits[4].x, static_cast<float>(size.width) * 0.92f);
        EXPECT_FLOAT_EQ(layout.digits[2].y, static_cast<float>(size.height) * 0.861f);
        // The middle character of 12345 is 3.
        expectRect(layout.digits[2].source, atlasDigit(3));
    }
}

TEST(HudLayout, OnlyDigitsHaveGlyphs) {
    // Impossible values, so that a refused character can be seen to leave the rectangle untouched.
    platform::SpriteRect source{-1, -1, -1, -1};
    // The slash and the colon are the neighbours of 0 and 9 in the character set, where a range
    // check wrong by one would show.
    for (char c : {'-', ' ', '\0', '/', ':'}) {
        EXPECT_FALSE(digitGlyph(c, source)) << int(c);
    }
    expectRect(source, {-1, -1, -1, -1});
    for (int d = 0; d < 10; ++d) {
        ASSERT_TRUE(digitGlyph(static_cast<char>('0' + d), source));
        expectRect(source, atlasDigit(d));
        EXPECT_EQ(source.right - source.left, 18);
    }
}

namespace {

// Each digit of the test atlas in a colour of its own; everything else the key grey.
uint32_t digitColour(int digit) {
    // Green runs from 40 to 220 in steps of 20, so it fits its byte and no two digits share a
    // colour.
    return 0xFF000000u | static_cast<uint32_t>(40 + 20 * digit) << 8 | 0xC0u;
}

// The letters of tower codes, each in a colour of its own in the test RUNS, and the label.
constexpr char codeLetters[] = "ABCDEFGHJKMNPQRSTUVWXYZ";
uint32_t letterColour(int letter) {
    // Red runs from 40 to 216 over the 23 letters. The blue of 0x30 differs from the digits' 0xC0,
    // so a letter is never taken for a digit.
    return 0xFF000000u | static_cast<uint32_t>(40 + 8 * letter) << 16 | 0x30u;
}
constexpr uint32_t codeLabelColour = 0xFFF0F0F0u;
constexpr platform::SpriteRect codeLabelRect = {0, 28, 140, 48};

// The expected colour of one code symbol. Whatever is not in codeLetters is taken for a digit, so
// callers pass only those letters and 0 to 9.
uint32_t symbolColour(char symbol) {
    const char* letter = std::strchr(codeLetters, symbol);
    return letter ? letterColour(static_cast<int>(letter - codeLetters))
                  : digitColour(symbol - '0');
}

// Puts test atlases into the shared graphics resources, which the game's drawing functions read
// through graphics(). They have to be installed before anything is drawn and taken out again
// afterwards, or a later test would find released textures there.
class HudDrawing : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(screen.ready());
        // The sides are powers of two and no filter is used, so texels keep their places and exact
        // colours.
        std::vector<unsigned char> atlas = makePng(512, 512, [](int x, int y) {
            for (int d = 0; d < 10; ++d) {
                platform::SpriteRect r = atlasDigit(d);
                if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
                    return digitColour(d);
                }
            }
            return COLOUR_KEY_GREY;
        });
        GraphicsResources own;
        own.textures[TEXTURE_OPTIONS] = platform::createTextureFromPictureKeyed(
            device, atlas.data(), atlas.size(), COLOUR_KEY_GREY, platform::IMAGEFILTER_NONE);
        // The letters are painted where codeLetterGlyph says they are, so this atlas follows the
        // game's layout. Whether that layout is right is checked separately by
        // EveryLetterOfTowerCodesHasAGlyphOfADigitsSize.
        std::vector<unsigned char> runs = makePng(512, 256, [](int x, int y) {
            platform::SpriteRect r;
            for (int letter = 0; codeLetters[letter] != 0; ++letter) {
                // The rectangle is looked at only after codeLetterGlyph has accepted the letter,
                // since it is not set otherwise.
                if (codeLetterGlyph(codeLetters[letter], r) && x >= r.left && x < r.right &&
                    y >= r.top && y < r.bottom) {
                    return letterColour(letter);
                }
            }
            const platform::SpriteRect& label = codeLabelRect;
            const bool inLabel =
                x >= label.left && x < label.right && y >= label.top && y < label.bottom;
            return inLabel ? codeLabelColour : COLOUR_KEY_GREY;
        });
        own.textures[TEXTURE_RUNS] = platform::createTextureFromPictureKeyed(
            device, runs.data(), runs.size(), COLOUR_KEY_GREY, platform::IMAGEFILTER_NONE);
        own.spriteBatch = platform::createSpriteBatch(device);
        // From here the installed set is the one in use, so the checks below and TearDown both go
        // through graphics().
        useGraphicsResources(own);
        ASSERT_NE(graphics().textures[TEXTURE_OPTIONS], nullptr);
        ASSERT_NE(graphics().spriteBatch, nullptr);
    }
    void TearDown() override {
        // Runs even when SetUp stopped early, so each resource is released only if it was made.
        if (graphics().spriteBatch) {
            platform::releaseSpriteBatch(graphics().spriteBatch);
        }
        for (TextureId id : {TEXTURE_OPTIONS, TEXTURE_RUNS}) {
            if (graphics().textures[id]) {
                platform::releaseTexture(graphics().textures[id]);
            }
        }
        useGraphicsResources({});
    }

    // One digit expected on the screen, with the top left corner of its glyph.
    struct Ink {
        int digit;
        float x, y; // fractions of the screen
    };
    // Every expected glyph shows its own digit at its middle, and nothing is drawn outside the
    // glyphs' boxes.
    void expectInk(void (*draw)(const GameCounters&, const DisplayProfile&),
                   const GameCounters& counters, const std::vector<Ink>& inks) {
        // Draws the counters on black, then marks the area each expected glyph may cover and
        // demands black everywhere else.
        const DisplayProfile& displayProfile = screen.displayProfile();
        platform::clearFrame(device, 0xFF000000u);
        platform::beginSprites(graphics().spriteBatch);
        draw(counters, displayProfile);
        platform::endSprites(graphics().spriteBatch);
        std::vector<uint32_t> frame = screen.frame();
        // The size on screen of an 18 x 24 glyph: about 14 x 14 pixels at 800 x 600.
        const float w = 18.0f * displayProfile.spriteScale.x;
        const float h = 24.0f * displayProfile.spriteScale.y;
        std::vector<bool> inside(frame.size(), false);
        for (const Ink& ink : inks) {
            float left = static_cast<float>(displayProfile.screenWidth) * ink.x;
            float top = static_cast<float>(displayProfile.screenHeight) * ink.y;
            // The middle of the glyph is far enough from its edges for the colour to be exact.
            int mx = static_cast<int>(left + w / 2);
            int my = static_cast<int>(top + h / 2);
            EXPECT_EQ(frame[my * displayProfile.screenWidth + mx], digitColour(ink.digit))
                << "digit " << ink.digit << " at " << ink.x << ", " << ink.y;
            // One pixel wider on each side, which leaves room for edges that round outwards and
            // for the digits that are 25 rows tall.
            for (int y = static_cast<int>(top) - 1; y <= static_cast<int>(top + h) + 1; ++y) {
                for (int x = static_cast<int>(left) - 1; x <= static_cast<int>(left + w) + 1; ++x) {
                    inside[y * displayProfile.screenWidth + x] = true;
                }
            }
        }
        int stray = 0;
        for (size_t i = 0; i < frame.size(); ++i) {
            // Adds one for each lit pixel outside all boxes, so a digit printed in the wrong place
            // or one too many is found.
            stray += !inside[i] && frame[i] != 0xFF000000u;
        }
        EXPECT_EQ(stray, 0);
    }

    // The digits of the test atlas shown in the frame at the glyph places of a row's text of that
    // many characters: each glyph's middle tells its digit by its colour, -1 for none.
    std::vector<int> digitsShown(const std::vector<uint32_t>& frame, const DigitRow& row,
                                 int length) const {
        // Reads digits back without knowing what to expect. The places come from the game's own
        // row table, so this tells which digits are shown, not whether the table is right.
        const DisplayProfile& profile = screen.displayProfile();
        std::vector<int> digits;
        for (int k = 0; k < length; ++k) {
            const float left = static_cast<float>(profile.screenWidth) * row.xs[length - 1][k];
            const float top = static_cast<float>(profile.screenHeight) * row.y;
            // 9 and 12 are half the glyph's width and height.
            const int x = static_cast<int>(left + 9.0f * profile.spriteScale.x);
            const int y = static_cast<int>(top + 12.0f * profile.spriteScale.y);
            const uint32_t pixel = frame[static_cast<size_t>(y) * profile.screenWidth + x];
            int shown = -1;
            for (int digit = 0; digit < 10; ++digit) {
                // No two digits share a colour, so at most one matches; without a match the -1
                // stays.
                shown = pixel == digitColour(digit) ? digit : shown;
            }
            digits.push_back(shown);
        }
        return digits;
    }

    // Members are made in this order and destroyed in reverse, so the folder is there for as long
    // as the screen is.
    ScratchFolder folder;
    HeadlessScreen screen{1};
};

} // namespace

TEST_F(HudDrawing, CountersAndBonusesShowTheirDigitsWhereTheyBelong) {
    // In order: lives, spirit, time left, score, towers left and level number, as the expected
    // glyphs below show.
    const GameCounters counters = {3, 100, 57, 12345, 20, 7};
    expectInk(drawHudCounters, counters,
              {{3, 0.897f, 0.724f},
               {1, 0.889f, 0.77f},
               {0, 0.9f, 0.77f},
               {0, 0.911f, 0.77f},
               {5, 0.893f, 0.815f},
               {7, 0.904f, 0.815f},
               {1, 0.876f, 0.861f},
               {2, 0.887f, 0.861f},
               {3, 0.898f, 0.861f},
               {4, 0.909f, 0.861f},
               {5, 0.92f, 0.861f},
               {2, 0.875f, 0.926f},
               {0, 0.886f, 0.926f},
               {7, 0.916f, 0.926f}});
    // A lambda without captures, so that it fits the function pointer expectInk takes. Time left
    // 57 gives a bonus of 57, and spirit 100 gives ten times as much, 1000.
    expectInk(
        [](const GameCounters& shown, const DisplayProfile& displayProfile) {
            drawTimeBonus(towerBonus(shown), displayProfile);
            drawSpiritBonus(towerBonus(shown), displayProfile);
        },
        counters,
        {{5, 0.623f, 0.548f},
         {7, 0.634f, 0.548f},
         {1, 0.611f, 0.598f},
         {0, 0.622f, 0.598f},
         {0, 0.633f, 0.598f},
         {0, 0.644f, 0.598f}});
    // A score too long for its box and a negative count too long for its box print nothing.
    expectInk(drawHudCounters, {-10, 0, 0, 100000, 0, 0},
              {{0, 0.897f, 0.77f}, {0, 0.897f, 0.815f}, {0, 0.881f, 0.926f}, {0, 0.916f, 0.926f}});
    // Drawn at the scale of the screen: at 800 x 600 an 18 x 24 glyph covers about 14 x 14.
    platform::clearFrame(device, 0xFF000000u);
    // The text is a single character, so index 1 is its terminator.
    const char eight[DIGIT_TEXT_SIZE] = "8";
    platform::beginSprites(graphics().spriteBatch);
    drawDigit(eight, 0, 100.0f, 100.0f, screen.displayProfile().spriteScale);
    drawDigit(eight, 1, 200.0f, 100.0f, screen.displayProfile().spriteScale); // the end: nothing
    platform::endSprites(graphics().spriteBatch);
    std::vector<uint32_t> frame = screen.frame();
    int lit = 0;
    for (uint32_t pixel : frame) {
        lit += pixel == digitColour(8);
    }
    // The tolerance of 29 is one more row and column: 15 x 15 = 225 against 196.
    EXPECT_NEAR(lit, 14 * 14, 2 * 14 + 1);
}

// A tower completed with spirit left over: the hold of TOWER READY shows the bonus for the time
// left and ten points for every point of spirit left, and its end adds exactly those to the score.
TEST_F(HudDrawing, TowerReadyShowsTheBonusItAddsToTheScore) {
    static Game game; // its tower is empty, and so complete
    // A reference into the game, so after the loop it shows what updateGameplay has done to the
    // score and the towers left.
    GameCounters& counters = game.progress.counters;
    counters = {3, 7, 123, 1000, 12, 5};
    GameplayScreen scene;
    scene.towerReady = true; // the tower in play, its opening fade over
    setGameplayScene(scene);
    // The same sixtieth of a second as in the view below, so the overlays advance by a fixed step
    // whatever the speed of the machine.
    setFrameTime({1.0f / 60.0f, 60.0f, 60.0f});
    InputState input;
    const FrameView view{input, 1.0f / 60.0f, screen.displayProfile(), 0};
    // Sound requests add up over the life of the program, so the test compares the increase and
    // not the total.
    const int32_t bonusSounds = audioState().soundRequestCount[SOUND_BONUS];
    std::vector<int> timeShown, spiritShown;
    int32_t next = STATE_PLAYING;
    // Ends when the state changes. The limit, about 33 seconds of play, makes a tower that never
    // ends fail the test and not hang it.
    for (int frame = 0; frame < 2000 && next == STATE_PLAYING; ++frame) {
        const OverlayBlock& overlays = gameplayScreen().overlays;
        // Takes a single sample, in the first frame whose closing shows the spirit bonus; once
        // timeShown is filled the condition is false. Drawing comes before the update, so the
        // frame shows the state just tested.
        if (timeShown.empty() && overlays.towerFlow == FLOW_TOWER_READY &&
            closingFrame(overlays).spiritBonus) {
            beginFrame();
            drawGameplay(gameplayScreen(), game, view);
            endFrame();
            const std::vector<uint32_t> shown = screen.frame();
            // The lengths are those of the expected texts: 123 for the time and 70 for the spirit,
            // seven points at ten each.
            timeShown = digitsShown(shown, timeBonusRow, 3);
            spiritShown = digitsShown(shown, spiritBonusRow, 2);
        }
        next = updateGameplay(view, game);
    }
    EXPECT_EQ(timeShown, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(spiritShown, (std::vector<int>{7, 0}));
    EXPECT_EQ(next, STATE_NEXT_TOWER);
    // 1000 + 123 + 70 = 1193, the same amounts the screen showed.
    EXPECT_EQ(counters.score, 1000 + 123 + 70);
    EXPECT_EQ(counters.towersLeft, 11);
    EXPECT_EQ(audioState().soundRequestCount[SOUND_BONUS] - bonusSounds, 2);
}

// The letters lie side by side without gaps, each starting where the one before it ends: A at 0 to
// 18, B at 18 to 36.
TEST(HudLayout, EveryLetterOfTowerCodesHasAGlyphOfADigitsSize) {
    // A negative right edge marks that no letter has come yet, so the first one must start at 0.
    platform::SpriteRect previous{-1, -1, -1, -1};
    for (const char* letter = codeLetters; *letter != 0; ++letter) {
        platform::SpriteRect source;
        ASSERT_TRUE(codeLetterGlyph(*letter, source)) << *letter;
        EXPECT_EQ(source.right - source.left, 18) << *letter;
        EXPECT_EQ(source.bottom - source.top, 24) << *letter;
        EXPECT_EQ(source.left, previous.right < 0 ? 0 : previous.right) << *letter;
        previous = source;
    }
    platform::SpriteRect source{-1, -1, -1, -1};
    // I, L and O are not code letters, and lower case is refused as well. Digits have glyphs too,
    // but through digitGlyph.
    for (char c : {'I', 'L', 'O', 'a', 'z', '0', '5', '-', ' ', '\0'}) {
        EXPECT_FALSE(codeLetterGlyph(c, source)) << int(c);
    }
    expectRect(source, {-1, -1, -1, -1});
}

// A tower's code is one line: its label, then each symbol's glyph (a letter of RUNS, a digit of
// OPTIONS) left to right, and the whole line centred where it is asked.
TEST_F(HudDrawing, ATowerCodeShowsEachSymbolsGlyphInOneCentredLine) {
    const DisplayProfile& profile = screen.displayProfile();
    // Mixes letters and digits and has no two equal symbols in a row, since the scan below would
    // see equal neighbours as one.
    const char code[] = "5HARAK29A";
    const float top = 300.0f;
    platform::clearFrame(device, 0xFF000000u);
    platform::beginSprites(graphics().spriteBatch);
    drawTowerCodeLine(code, 400.0f, top, profile);
    platform::endSprites(graphics().spriteBatch);
    const std::vector<uint32_t> frame = screen.frame();
    // Halfway down the 24 rows of a glyph: 12 rows scaled, about 7 pixels below the top.
    const int middleRow = static_cast<int>(top + 12.0f * profile.spriteScale.y);
    // The colours across the line's middle row, each glyph's run of its own colour; the pixel
    // or two where a scaled glyph's edge meets the black are passed over.
    std::vector<uint32_t> seen;
    const uint32_t* row = &frame[static_cast<size_t>(middleRow) * profile.screenWidth];
    for (int x = 0; x + 2 < profile.screenWidth; ++x) {
        // Three equal pixels in a row count as the inside of a glyph; a blended edge pixel does
        // not repeat that often.
        const bool run = row[x] == row[x + 1] && row[x] == row[x + 2];
        // A colour is added only when it differs from the last one, so each glyph gives one entry
        // however wide it is.
        if (run && row[x] != 0xFF000000u && (seen.empty() || seen.back() != row[x])) {
            seen.push_back(row[x]);
        }
    }
    // The label comes first, then one colour for each symbol in reading order.
    std::vector<uint32_t> expected = {codeLabelColour};
    for (const char* symbol = code; *symbol != 0; ++symbol) {
        expected.push_back(symbolColour(*symbol));
    }
    EXPECT_EQ(seen, expected);
    // Starts as an empty range that the first lit pixel sets on both sides. The whole frame is
    // searched, so anything drawn away from the line shifts the centre too.
    int left = profile.screenWidth, right = -1;
    for (int y = 0; y < profile.screenHeight; ++y) {
        for (int x = 0; x < profile.screenWidth; ++x) {
            if (frame[static_cast<size_t>(y) * profile.screenWidth + x] != 0xFF000000u) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
    }
    // The +1 turns the last lit column into the right edge: columns 300 to 499 are centred on 400.
    // The tolerance allows for the rounding of both ends.
    EXPECT_NEAR((left + right + 1) / 2.0, 400.0, 1.5);
}
