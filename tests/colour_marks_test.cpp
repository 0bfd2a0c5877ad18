// The colour marks: which digit goes on which cube and target tile, what a marked frame changes
// on the screen at each size, and the C key that turns them on and off and is remembered.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/shell.h"
#include "gameplay/gameplay.h"
#include "graphics/graphics_resources.h"
#include "platform/os/picture.h"
#include "platform/os/resources.h"
#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "render/colour_marks.h"
#include "render/tower_renderer.h"
#include "tests/game_harness.h"
#include "tests/gameplay_script.h"
#include "tests/test_kind.h"

TEST_KIND("ColourMarks", TEST_PROGRAM);

namespace {

// Level n's start and target grids, as the level table holds them.
void levelGrids(int level, ColourGrid& start, ColourGrid& target) {
    const LevelRecord& record = LevelTable[level - 1];
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            start[column][row] = record.start[column * TOWER_ROWS + row];
            target[column][row] = record.target[column * TOWER_ROWS + row];
        }
    }
}

// The colour a mark tells at each place of a face, 0 where there is none.
using FaceDigits = std::vector<int32_t>; // [row * 8 + slot]

FaceDigits digitsOf(const FaceMark* marks, int count) {
    FaceDigits digits(FACE_MARKS, 0);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(digits[marks[i].row * FACE_COLUMNS + marks[i].slot], 0) << "a place marked twice";
        digits[marks[i].row * FACE_COLUMNS + marks[i].slot] = marks[i].colour;
    }
    return digits;
}

std::string storeText(const GameRun& run) {
    std::ifstream file(run.configFolder() + "/lumenspire/settings");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

bool storeSays(const GameRun& run, const std::string& line) {
    return storeText(run).find(line + "\n") != std::string::npos;
}

// The tower the rules are tried on.
Tower rulesTower;

} // namespace

// Face s shows columns 7s .. 7s + 7 (28 is 0) from the left; the picture of face s is painted from
// the level's target, so its marks must be exactly the target's colours there.
TEST(ColourMarksRules, TheTargetPictureCarriesTheLevelsTargetOnEveryFace) {
    buildCubeTemplates();
    for (int level = 1; level <= LEVEL_COUNT; ++level) {
        SCOPED_TRACE(level);
        ColourGrid start, target;
        levelGrids(level, start, target);
        loadTowerColours(rulesTower, start, target);
        for (int side = 0; side < 4; ++side) {
            SCOPED_TRACE(side);
            FaceDigits expected(FACE_MARKS, 0);
            for (int row = 0; row < TOWER_ROWS; ++row) {
                for (int slot = 0; slot < 8; ++slot) {
                    expected[row * 8 + slot] = target[(7 * side + slot) % 28][row];
                }
            }
            FaceMark marks[FACE_MARKS];
            const int count = targetPictureMarks(rulesTower.grid, side, marks);
            EXPECT_EQ(digitsOf(marks, count), expected);
        }
    }
}

// The cubes carry their present colour, not their target, and a corner cube is on both its faces.
TEST(ColourMarksRules, CubesCarryTheirPresentColourAndCornersShowOnBothFaces) {
    buildCubeTemplates();
    ColourGrid start, target;
    levelGrids(1, start, target);
    loadTowerColours(rulesTower, start, target);
    rulesTower.grid[3][9].colour = 7;
    rulesTower.grid[7][9].colour = 8;
    rulesTower.grid[7][8].colour = 0;
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        FaceMark marks[FACE_MARKS];
        const int count = faceCubeMarks(rulesTower.grid, side, marks);
        FaceDigits expected(FACE_MARKS, 0);
        for (int row = 0; row < TOWER_ROWS; ++row) {
            for (int slot = 0; slot < 8; ++slot) {
                expected[row * 8 + slot] = rulesTower.grid[(7 * side + slot) % 28][row].colour;
            }
        }
        EXPECT_EQ(digitsOf(marks, count), expected);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(marks[i].column, (7 * side + marks[i].slot) % 28);
        }
    }
    FaceMark front[FACE_MARKS], right[FACE_MARKS];
    EXPECT_EQ(digitsOf(front, faceCubeMarks(rulesTower.grid, 0, front))[9 * 8 + 3], 7);
    EXPECT_EQ(digitsOf(front, faceCubeMarks(rulesTower.grid, 0, front))[9 * 8 + 7], 8);
    EXPECT_EQ(digitsOf(right, faceCubeMarks(rulesTower.grid, 1, right))[9 * 8 + 0], 8);
    EXPECT_EQ(digitsOf(right, faceCubeMarks(rulesTower.grid, 1, right))[8 * 8 + 0], 0);
}

// Every digit has its own cell in each size, and the sizes grow.
TEST(ColourMarksRules, EachStepHasItsOwnCellInEverySize) {
    for (int size = 0; size < MARK_SIZE_COUNT; ++size) {
        for (CrystalColor colour = 1; colour <= 8; ++colour) {
            const platform::SpriteRect cell = markCell(size, colour);
            EXPECT_GT(cell.right, cell.left);
            EXPECT_GT(cell.bottom, cell.top);
            EXPECT_EQ(markSizeFitting(static_cast<float>(cell.right - cell.left),
                                      static_cast<float>(cell.bottom - cell.top)),
                      size);
            if (colour > 1) {
                EXPECT_GE(cell.left, markCell(size, colour - 1).right) << "cells overlap";
            }
        }
    }
    EXPECT_EQ(markCell(0, 0).right, 0);
    EXPECT_EQ(markCell(MARK_SIZE_COUNT, 1).right, 0);
    EXPECT_EQ(markSizeFitting(3.0f, 3.0f), -1);
}

namespace {

// The MARKS picture built into the program: which of its pixels a digit draws.
class MarksAtlas {
  public:
    MarksAtlas() {
        const platform::ResourceData data = platform::findResource(platform::RESOURCE_PICTURE, 192);
        loaded_ = data.bytes && platform::decodePicture(data.bytes, data.size, picture_);
    }
    bool loaded() const { return loaded_; }
    bool ink(int x, int y) const {
        return (picture_.pixels[static_cast<size_t>(y) * picture_.width + x] & 0xFFFFFFu) !=
               0x272727u;
    }
    // The rows the digit of a cell spans.
    int digitHeight(const platform::SpriteRect& cell) const {
        int top = cell.bottom, bottom = cell.top;
        for (int y = cell.top; y < cell.bottom; ++y) {
            for (int x = cell.left; x < cell.right; ++x) {
                if (ink(x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
            }
        }
        return std::max(0, bottom - top);
    }
    // Calls at(x, y) for every screen pixel the mark's digit draws.
    template <typename At> void forEachInkPixel(const MarkPlace& place, At at) const {
        for (int y = place.cell.top; y < place.cell.bottom; ++y) {
            for (int x = place.cell.left; x < place.cell.right; ++x) {
                if (ink(x, y)) {
                    at(static_cast<int>(place.x) + x - place.cell.left,
                       static_cast<int>(place.y) + y - place.cell.top);
                }
            }
        }
    }

  private:
    platform::Picture picture_;
    bool loaded_ = false;
};

bool centreIn(const MarkArea& area, int x, int y) {
    const float cx = static_cast<float>(x) + 0.5f;
    const float cy = static_cast<float>(y) + 0.5f;
    return cx >= area.left && cx < area.right && cy >= area.top && cy < area.bottom;
}

// The screen pixels of an area: those whose centres lie in it.
int pixelsIn(const MarkArea& area) {
    int count = 0;
    for (int y = static_cast<int>(area.top) - 1; y <= static_cast<int>(area.bottom); ++y) {
        for (int x = static_cast<int>(area.left) - 1; x <= static_cast<int>(area.right); ++x) {
            count += centreIn(area, x, y) ? 1 : 0;
        }
    }
    return count;
}

// The share of the pixels of the tile or face a mark stands on that its digit draws over.
float coverage(const MarksAtlas& atlas, const MarkPlace& place) {
    int covered = 0;
    atlas.forEachInkPixel(place, [&](int x, int y) { covered += centreIn(place.area, x, y); });
    return static_cast<float>(covered) / static_cast<float>(pixelsIn(place.area));
}

} // namespace

// However far the picture is shrunk or enlarged, at each screen size every tile keeps a mark of
// at least 7 pixels high that leaves at least half of the tile in its colour, on the tile itself,
// and no two marks overlap. The face's target holds all eight colours in every row and column,
// so that each digit is seen at each size.
TEST(ColourMarksRules, EveryTileKeepsItsMarkAndMostOfItsColourAtEveryZoomAndSize) {
    const MarksAtlas atlas;
    ASSERT_TRUE(atlas.loaded());
    buildCubeTemplates();
    ColourGrid start, target;
    levelGrids(1, start, target);
    for (int slot = 0; slot < FACE_COLUMNS; ++slot) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            start[slot][row] = target[slot][row] = static_cast<CrystalColor>(1 + (slot + row) % 8);
        }
    }
    loadTowerColours(rulesTower, start, target);
    for (int resolution = 0; resolution < 3; ++resolution) {
        DisplayProfile profile;
        selectDisplayProfile(resolution, profile);
        // The zoom keys stop once past 0 and 1, a step of 0.015 beyond at most.
        for (const float zoom : {-0.015f, 0.0f, 0.2f, 0.4f, 0.7f, 1.015f}) {
            SCOPED_TRACE(testing::Message() << profile.screenWidth << " zoom " << zoom);
            GameplayScreen screen;
            screen.targetZoomX = screen.targetZoomY = zoom;
            const Vector2 scale = targetPictureScale(profile, screen);
            MarkPlace places[FACE_MARKS];
            FaceMark tiles[FACE_MARKS];
            const int count = placeTargetMarks(rulesTower.grid, 0, {0.0f, 0.0f}, scale, places);
            ASSERT_EQ(count, FACE_MARKS);
            ASSERT_EQ(targetPictureMarks(rulesTower.grid, 0, tiles), count);
            for (int i = 0; i < count; ++i) {
                const MarkPlace& a = places[i];
                SCOPED_TRACE(testing::Message() << "tile " << tiles[i].slot << "," << tiles[i].row);
                const MarkArea tile = targetTileArea(tiles[i].slot, tiles[i].row, {0, 0}, scale);
                EXPECT_EQ(a.area.left, tile.left);
                EXPECT_EQ(a.area.bottom, tile.bottom);
                EXPECT_LE(coverage(atlas, a), 0.5f);
                EXPECT_GE(atlas.digitHeight(a.cell), 7);
                const float middleX = a.x + static_cast<float>(a.cell.right - a.cell.left) / 2;
                const float middleY = a.y + static_cast<float>(a.cell.bottom - a.cell.top) / 2;
                EXPECT_NEAR(middleX, (tile.left + tile.right) / 2, 1.0f);
                EXPECT_NEAR(middleY, (tile.top + tile.bottom) / 2, 1.0f);
                for (int j = i + 1; j < count; ++j) {
                    const MarkPlace& b = places[j];
                    const bool apart =
                        a.x + static_cast<float>(a.cell.right - a.cell.left) <= b.x ||
                        b.x + static_cast<float>(b.cell.right - b.cell.left) <= a.x ||
                        a.y + static_cast<float>(a.cell.bottom - a.cell.top) <= b.y ||
                        b.y + static_cast<float>(b.cell.bottom - b.cell.top) <= a.y;
                    EXPECT_TRUE(apart) << i << " and " << j;
                }
            }
        }
    }
}

namespace {

struct Pixels {
    std::vector<uint32_t> values;
    int width = 0;
    int height = 0;
};

struct MarkedFrames {
    Pixels plain, marked, plainAgain;
    MarkPlace targetMarks[FACE_MARKS];
    MarkPlace cubeMarks[FACE_MARKS];
    int targetCount = 0;
    int cubeCount = 0;
};

// The same moment of play drawn without marks, with them and without them again, with the marks'
// places as the screen puts them, on face side of level 1 after a turn to it.
void drawMarkedFrames(int resolutionIndex, int side, MarkedFrames& shot) {
    GameRun game;
    game.storeSettings(resolutionIndex, 2, 0);
    Play play;
    play.then(untilInPlay()).then(turnTo(side)).then(untilTrue([] {
        return gameplayScreen().overlays.fadeAlpha == 0 &&
               anyDropActive(currentRun().game.drops) == false;
    }));
    play.then([&](Frame& frame) {
        frame.drawNext();
        const FrameView plain = frameView();
        EXPECT_EQ(plain.colourMarks, 0);
        const FrameView marked{plain.inputState, plain.frameFactor, plain.displayProfile,
                               plain.filtering, 1};
        drawPlayFrame(plain);
        shot.plain.values = frame.pixels(shot.plain.width, shot.plain.height);
        drawPlayFrame(marked);
        shot.marked.values = frame.pixels(shot.marked.width, shot.marked.height);
        drawPlayFrame(plain);
        shot.plainAgain.values = frame.pixels(shot.plainAgain.width, shot.plainAgain.height);
        const GameplayScreen& screen = gameplayScreen();
        shot.targetCount =
            placeTargetMarks(currentRun().game.tower.grid, screen.incomingSide - 1,
                             {screen.incomingPanel.x, screen.incomingPanel.y},
                             targetPictureScale(plain.displayProfile, screen), shot.targetMarks);
        shot.cubeCount = placeCubeMarks(currentRun().game.tower.grid, currentRun().game.drops,
                                        currentRun().game.towerAngle, towerTransforms(),
                                        plain.displayProfile, shot.cubeMarks);
        return true;
    });
    play.run(game);
    ASSERT_TRUE(play.finished()) << "stopped at step " << play.stepsDone();
}

} // namespace

// A marked frame differs from the same frame unmarked only on the digits' strokes, drawn pixel for
// pixel, so that every tile still shows its colour on at least half of it; there is a mark on
// every cube of the face in front and every target tile, and at each of the three sizes the
// tiles' digits are at least 7 pixels high and the cubes' at least 8.
TEST(ColourMarks, AMarkedFrameChangesOnlyTheDigitsStrokesAtEverySize) {
    const MarksAtlas atlas;
    ASSERT_TRUE(atlas.loaded());
    const struct {
        int resolutionIndex;
        int side;
    } cases[] = {{0, 0}, {1, 1}, {2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.resolutionIndex);
        MarkedFrames shot;
        drawMarkedFrames(c.resolutionIndex, c.side, shot);
        ASSERT_FALSE(shot.plain.values.empty());
        ASSERT_EQ(shot.plain.values, shot.plainAgain.values) << "the moment is not the same";
        ASSERT_EQ(shot.marked.values.size(), shot.plain.values.size());

        ColourGrid start, target;
        levelGrids(1, start, target);
        int cubes = 0, tiles = 0;
        for (int row = 0; row < TOWER_ROWS; ++row) {
            for (int slot = 0; slot < 8; ++slot) {
                cubes += start[(7 * c.side + slot) % 28][row] != 0;
                tiles += target[(7 * c.side + slot) % 28][row] != 0;
            }
        }
        EXPECT_EQ(shot.cubeCount, cubes);
        EXPECT_EQ(shot.targetCount, tiles);

        std::vector<const MarkPlace*> places;
        for (int i = 0; i < shot.targetCount; ++i) {
            places.push_back(&shot.targetMarks[i]);
            EXPECT_GE(atlas.digitHeight(shot.targetMarks[i].cell), 7);
        }
        for (int i = 0; i < shot.cubeCount; ++i) {
            places.push_back(&shot.cubeMarks[i]);
            EXPECT_GE(atlas.digitHeight(shot.cubeMarks[i].cell), 8);
        }
        // Each digit is its slot's colour, over its tile of the picture (whose tiles lie 17 by
        // 18 texels apart from texel 15, 22, each 16 by 15) and on its cube's picking band.
        const GameplayScreen& screen = gameplayScreen();
        const Vector2 scale = targetPictureScale(currentRun().displayProfile, screen);
        FaceMark tileMarks[FACE_MARKS], cubeMarks[FACE_MARKS];
        ASSERT_EQ(targetPictureMarks(currentRun().game.tower.grid, c.side, tileMarks),
                  shot.targetCount);
        ASSERT_EQ(faceCubeMarks(currentRun().game.tower.grid, c.side, cubeMarks), shot.cubeCount);
        auto centreX = [](const MarkPlace& p) { return p.x + (p.cell.right - p.cell.left) / 2.0f; };
        auto centreY = [](const MarkPlace& p) { return p.y + (p.cell.bottom - p.cell.top) / 2.0f; };
        auto tellsColour = [](const MarkPlace& p, CrystalColor colour) {
            for (int size = 0; size < MARK_SIZE_COUNT; ++size) {
                const platform::SpriteRect cell = markCell(size, colour);
                if (cell.left == p.cell.left && cell.top == p.cell.top &&
                    cell.right == p.cell.right && cell.bottom == p.cell.bottom) {
                    return true;
                }
            }
            return false;
        };
        for (int i = 0; i < shot.targetCount; ++i) {
            const MarkPlace& p = shot.targetMarks[i];
            EXPECT_EQ(tileMarks[i].colour, target[tileMarks[i].column][tileMarks[i].row]);
            EXPECT_TRUE(tellsColour(p, tileMarks[i].colour)) << "tile mark " << i;
            const float left = (15.0f + 17.0f * tileMarks[i].slot) * scale.x;
            const float top = (22.0f + 18.0f * tileMarks[i].row) * scale.y;
            EXPECT_GE(centreX(p), left);
            EXPECT_LE(centreX(p), left + 16.0f * scale.x);
            EXPECT_GE(centreY(p), top);
            EXPECT_LE(centreY(p), top + 15.0f * scale.y);
        }
        const float screenWidth = static_cast<float>(shot.plain.width);
        const float screenHeight = static_cast<float>(shot.plain.height);
        for (int i = 0; i < shot.cubeCount; ++i) {
            const MarkPlace& p = shot.cubeMarks[i];
            SCOPED_TRACE(testing::Message() << cubeMarks[i].column << ":" << cubeMarks[i].row);
            EXPECT_EQ(cubeMarks[i].colour,
                      currentRun().game.tower.grid[cubeMarks[i].column][cubeMarks[i].row].colour);
            EXPECT_TRUE(tellsColour(p, cubeMarks[i].colour));
            PickedCell picked;
            ASSERT_TRUE(pickCell(centreX(p) / screenWidth - 0.006f,
                                 centreY(p) / screenHeight - 0.006f, c.side, picked));
            EXPECT_EQ(picked.row, cubeMarks[i].row);
            EXPECT_EQ(picked.column, cubeMarks[i].column);
        }

        // Which mark's stroke each screen pixel is, if any.
        const int width = shot.plain.width;
        const int height = shot.plain.height;
        std::vector<int> strokeOf(shot.plain.values.size(), -1);
        std::vector<int> strokes(places.size(), 0);
        for (size_t i = 0; i < places.size(); ++i) {
            atlas.forEachInkPixel(*places[i], [&](int x, int y) {
                ASSERT_TRUE(x >= 0 && x < width && y >= 0 && y < height);
                strokeOf[y * width + x] = static_cast<int>(i);
                ++strokes[i];
            });
        }
        std::vector<int> changedIn(places.size(), 0);
        std::vector<int> changedOnTile(static_cast<size_t>(shot.targetCount), 0);
        int strays = 0;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                if (shot.plain.values[y * width + x] == shot.marked.values[y * width + x]) {
                    continue;
                }
                const int mark = strokeOf[y * width + x];
                strays += mark < 0 ? 1 : 0;
                if (mark >= 0) {
                    ++changedIn[mark];
                }
                for (int i = 0; i < shot.targetCount; ++i) {
                    changedOnTile[i] += centreIn(shot.targetMarks[i].area, x, y) ? 1 : 0;
                }
            }
        }
        EXPECT_EQ(strays, 0) << "pixels changed off every digit's strokes";
        for (size_t i = 0; i < places.size(); ++i) {
            const MarkPlace& place = *places[i];
            EXPECT_GE(changedIn[i] * 10, strokes[i] * 9)
                << "mark " << i << " at " << place.x << "," << place.y;
        }
        for (int i = 0; i < shot.targetCount; ++i) {
            EXPECT_LE(changedOnTile[i] * 2, pixelsIn(shot.targetMarks[i].area)) << "tile " << i;
        }
    }
}

// A cube falling in a drop carries its mark down with it; the rest of the face stays put.
TEST(ColourMarks, FallingCubesCarryTheirMarksDown) {
    GameRun game;
    Play play;
    play.then(untilInPlay()).then([](Frame&) {
        MarkPlace still[FACE_MARKS], falling[FACE_MARKS];
        DropSlot drops[DROP_SLOT_COUNT];
        const DisplayProfile& profile = currentRun().displayProfile;
        FaceMark marks[FACE_MARKS];
        const int count = faceCubeMarks(currentRun().game.tower.grid, 0, marks);
        EXPECT_EQ(placeCubeMarks(currentRun().game.tower.grid, drops, 0.0f, towerTransforms(),
                                 profile, still),
                  count);
        drops[DROP_CENTRE] = {true, false, 3, 8, 1.0f};
        EXPECT_EQ(placeCubeMarks(currentRun().game.tower.grid, drops, 0.0f, towerTransforms(),
                                 profile, falling),
                  count);
        int moved = 0;
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(testing::Message() << marks[i].column << ":" << marks[i].row);
            EXPECT_NEAR(falling[i].x, still[i].x, 1.0f); // the camera looks up at the tower
            if (marks[i].column == 3 && marks[i].row <= 8) {
                EXPECT_GT(falling[i].y, still[i].y + 5.0f);
                ++moved;
            } else {
                EXPECT_EQ(falling[i].y, still[i].y);
            }
        }
        EXPECT_GT(moved, 0);
        return true;
    });
    play.run(game);
    ASSERT_TRUE(play.finished());
}

// C turns the marks on and off once per press, at once saved beside the launcher's three; the
// next start has them as left. A settings file of an older game has none.
TEST(ColourMarks, TheCKeyTurnsThemOnAndOffAndTheChoiceIsKept) {
    {
        GameRun game;
        game.storeSettings(1, 2, 1);
        Play play;
        play.then(untilInPlay())
            .then(act([] { EXPECT_EQ(frameView().colourMarks, 0); }))
            .then(keyDown(SDL_SCANCODE_C))
            .then(frames(5))
            .then(act([&] {
                EXPECT_EQ(frameView().colourMarks, 1) << "held, it acts once";
                EXPECT_TRUE(storeSays(game, "LS_MARKS=1")) << storeText(game);
                EXPECT_TRUE(storeSays(game, "LS_SIZE=1\nLS_COLORS=2\nLS_FILTERING=1"));
            }))
            .then(keyUp(SDL_SCANCODE_C))
            .then(keyDown(SDL_SCANCODE_C))
            .then(keyUp(SDL_SCANCODE_C))
            .then(act([&] {
                EXPECT_EQ(frameView().colourMarks, 0);
                EXPECT_TRUE(storeSays(game, "LS_MARKS=0")) << storeText(game);
            }))
            .then(keyDown(SDL_SCANCODE_C))
            .then(keyUp(SDL_SCANCODE_C));
        play.run(game);
        ASSERT_TRUE(play.finished());
        EXPECT_TRUE(storeSays(game, "LS_MARKS=1"));
    }
    {
        GameRun game;
        game.storeSettings(0, 2, 0, 1);
        Play play;
        play.then(untilInPlay()).then(act([] { EXPECT_EQ(frameView().colourMarks, 1); }));
        play.run(game);
        ASSERT_TRUE(play.finished());
    }
}

// A replay takes the player's own choice to start with and the recorded presses of C as they
// came, and writes nothing into the player's settings.
TEST(ColourMarks, AReplayShowsTheRecordedPressesAndLeavesTheSettingsFileAlone) {
    const std::string demo =
        (std::filesystem::temp_directory_path() / ("marks_" + std::to_string(getpid()) + ".demo"))
            .string();
    int pressedAt = 0;
    {
        // On the title screen: a recorded game has to be started through the menu to replay.
        GameRun game;
        game.recordTo(demo);
        Play play;
        play.fromTheMenu()
            .then(frames(30))
            .then(keyDown(SDL_SCANCODE_C))
            .then([&](Frame& frame) {
                pressedAt = frame.number;
                return true;
            })
            .then(keyUp(SDL_SCANCODE_C))
            .then(frames(10));
        play.run(game);
        ASSERT_TRUE(play.finished());
    }
    for (int own : {0, 1}) {
        SCOPED_TRACE(own);
        GameRun game;
        game.storeSettings(2, 2, 0, own);
        const std::string before = storeText(game);
        game.playFrom(demo);
        std::vector<int32_t> seen;
        game.run([&](Frame& frame) {
            if (frame.number == pressedAt - 2 || frame.number == pressedAt + 3) {
                seen.push_back(frameView().colourMarks);
            }
        });
        EXPECT_EQ(seen, (std::vector<int32_t>{own, 1 - own}));
        EXPECT_EQ(storeText(game), before);
    }
    std::filesystem::remove(demo);
}
