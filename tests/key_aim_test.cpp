// The aim keys' rules: a step from cube to cube over the face in front, the pace of a held key,
// and how the keys take the aim from the pointer and give it back.

#include <gtest/gtest.h>

#include <vector>

#include "devices/window_devices.h"
#include "puzzle/key_aim.h"
#include "puzzle/picking.h"
#include "puzzle/tower.h"
#include "settings/settings.h"

namespace {

// Each column a stack of cubes on the bottom row, as a tower stands between its drops. Face 0
// (columns 0..7): 2, 0, 5, 1, 10, 0, 3, 1 cubes; face 1 goes on with 7 and 6 in columns 8 and 9;
// columns 14 and 27 hold one cube each.
const TowerGrid& stackedTower() {
    static TowerGrid grid;
    static const int heights[TOWER_COLUMNS] = {2, 0, 5, 1, 10, 0, 3, 1, 7, 6, 0, 0, 0, 0,
                                               1, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            grid[column][row].colour = row >= TOWER_ROWS - heights[column] ? 4 : 0;
        }
    }
    return grid;
}

bool samePlace(FacePlace a, FacePlace b) {
    return a.k == b.k && a.row == b.row;
}

uint8_t bit(AimMove move) {
    return static_cast<uint8_t>(1u << move);
}

} // namespace

TEST(KeyAim, AStepSkipsEmptySlotsAndStopsAtTheFacesEdge) {
    struct Case {
        const char* what;
        int32_t side;
        FacePlace from;
        AimMove move;
        FacePlace to;
    };
    const Case cases[] = {
        {"right over an empty column", 0, {0, 9}, AIM_RIGHT, {2, 9}},
        {"left over a column too short for the row", 0, {4, 5}, AIM_LEFT, {2, 5}},
        {"nothing further left on the row", 0, {2, 5}, AIM_LEFT, {2, 5}},
        {"up the column", 0, {4, 3}, AIM_UP, {4, 2}},
        {"the top cube of its column", 0, {2, 5}, AIM_UP, {2, 5}},
        {"the top row", 0, {4, 0}, AIM_UP, {4, 0}},
        {"down the column", 0, {2, 5}, AIM_DOWN, {2, 6}},
        {"down from an emptied slot to the cube beneath", 0, {3, 0}, AIM_DOWN, {3, 9}},
        {"the bottom row", 0, {3, 9}, AIM_DOWN, {3, 9}},
        // No corner: column 27 holds a cube beside column 0, column 8 beside column 7.
        {"the left edge of face 0", 0, {0, 9}, AIM_LEFT, {0, 9}},
        {"the right edge of face 0", 0, {7, 9}, AIM_RIGHT, {7, 9}},
        {"face 1 starts at column 7", 1, {0, 9}, AIM_RIGHT, {1, 9}},
        {"face 1's first place is column 7, short", 1, {1, 3}, AIM_LEFT, {1, 3}},
        {"face 3 ends at column 0", 3, {6, 9}, AIM_RIGHT, {7, 9}},
        {"face 3's last place is column 0, two high", 3, {7, 8}, AIM_DOWN, {7, 9}},
        {"a face of one cube", 2, {0, 9}, AIM_RIGHT, {0, 9}},
    };
    const TowerGrid& grid = stackedTower();
    for (const Case& c : cases) {
        const FacePlace to = steppedAim(grid, c.side, c.from, c.move);
        EXPECT_TRUE(samePlace(to, c.to)) << c.what << ": " << to.k << "," << to.row;
    }
    EXPECT_EQ(columnOfPlace({7, 9}, 3), 0);
    EXPECT_EQ(columnOfPlace({0, 9}, 1), 7);
}

TEST(KeyAim, TheCursorPutOverAPlacePicksItAtEverySize) {
    for (const int32_t size : {0, 1, 2}) {
        DisplayProfile profile;
        selectDisplayProfile(size, profile);
        for (int row = 0; row < TOWER_ROWS; ++row) {
            for (int k = 0; k < 8; ++k) {
                float fx = 0.0f, fy = 0.0f;
                cursorOverPlace({k, row}, fx, fy);
                InputState input;
                placeCursor(input, fx, fy, profile);
                EXPECT_FLOAT_EQ(input.cursorPos.x, input.cursorX);
                FacePlace picked;
                ASSERT_TRUE(placeUnderCursor(input.cursorFracX, input.cursorFracY, picked))
                    << profile.screenWidth << ": " << k << "," << row;
                EXPECT_TRUE(samePlace(picked, {k, row}));
            }
        }
    }
}

TEST(KeyAim, TheNearestCubeToTheCursor) {
    const TowerGrid& grid = stackedTower();
    float fx = 0.0f, fy = 0.0f;
    cursorOverPlace({2, 6}, fx, fy);
    EXPECT_TRUE(samePlace(nearestCube(grid, 0, fx, fy), {2, 6})) << "the cube under the cursor";
    EXPECT_TRUE(samePlace(nearestCube(grid, 0, 0.0f, 0.0f), {4, 0})) << "the screen's corner";
    cursorOverPlace({5, 2}, fx, fy);
    EXPECT_TRUE(samePlace(nearestCube(grid, 0, fx, fy), {4, 2})) << "beside an empty column";
    static TowerGrid empty;
    EXPECT_TRUE(samePlace(nearestCube(empty, 1, fx, fy), {5, 2})) << "a face without cubes";
}

TEST(KeyAim, APressStepsAtOnceAndAHeldKeyRepeatsAtTheSamePaceAtAnyFrameRate) {
    for (const float fps : {25.0f, 30.0f, 60.0f, 144.0f}) {
        SCOPED_TRACE(fps);
        const float frame = 1.0f / fps;
        AimKeys keys;
        std::vector<float> movedAt;
        for (int i = 0; i < static_cast<int>(2.0f * fps); ++i) {
            if (stepAimKeys(keys, bit(AIM_RIGHT), frame) == bit(AIM_RIGHT)) {
                movedAt.push_back(static_cast<float>(i) * frame);
            }
        }
        // At the press, after the pause, then every 0.4 s: 0, 0.6, 1.0, 1.4, 1.8 s.
        ASSERT_EQ(movedAt.size(), 5u);
        EXPECT_EQ(movedAt[0], 0.0f);
        for (size_t i = 1; i < movedAt.size(); ++i) {
            const float wanted = AIM_REPEAT_DELAY + AIM_REPEAT_EVERY * static_cast<float>(i - 1);
            EXPECT_NEAR(movedAt[i], wanted, frame * 1.01f) << i;
        }
    }

    AimKeys keys;
    EXPECT_EQ(stepAimKeys(keys, bit(AIM_DOWN), 0.016f), bit(AIM_DOWN)) << "a tap steps once";
    EXPECT_EQ(stepAimKeys(keys, 0, 0.016f), 0);
    EXPECT_EQ(stepAimKeys(keys, 0, 1.0f), 0);

    // A second key pressed under a held one steps at once and takes over the repeat.
    EXPECT_EQ(stepAimKeys(keys, bit(AIM_UP), 0.5f), bit(AIM_UP));
    EXPECT_EQ(stepAimKeys(keys, bit(AIM_UP) | bit(AIM_LEFT), 0.5f), bit(AIM_LEFT));
    EXPECT_EQ(stepAimKeys(keys, bit(AIM_UP) | bit(AIM_LEFT), 0.5f), 0);
    EXPECT_EQ(stepAimKeys(keys, bit(AIM_UP) | bit(AIM_LEFT), 0.2f), bit(AIM_LEFT));
    // Let go, it stops; the key still held under it does not start repeating.
    EXPECT_EQ(stepAimKeys(keys, bit(AIM_UP), 0.5f), 0);
    EXPECT_EQ(stepAimKeys(keys, bit(AIM_UP), 0.5f), 0);
    // Two pressed together both step, in the order up, left, down, right.
    AimKeys fresh;
    EXPECT_EQ(stepAimKeys(fresh, bit(AIM_DOWN) | bit(AIM_RIGHT), 0.016f),
              bit(AIM_DOWN) | bit(AIM_RIGHT));
}

TEST(KeyAim, TheKeysTakeTheAimFromThePointerAndGiveItBackWhenItMoves) {
    const TowerGrid& grid = stackedTower();
    const auto frame = [&](KeyAim& aim, uint8_t down, float fx, float fy, int32_t side = 0,
                           bool aiming = true, bool pointerMoved = false) {
        KeyAimInput input;
        input.down = down;
        input.pointerMoved = pointerMoved;
        input.aiming = aiming;
        input.frameSeconds = 1.0f / 60.0f;
        input.cursorFracX = fx;
        input.cursorFracY = fy;
        input.side = side;
        return stepKeyAim(aim, grid, input);
    };
    float fx = 0.0f, fy = 0.0f;

    // On a cube, the first press steps from it.
    KeyAim aim;
    cursorOverPlace({4, 5}, fx, fy);
    EXPECT_TRUE(frame(aim, bit(AIM_DOWN), fx, fy));
    EXPECT_TRUE(aim.active);
    EXPECT_TRUE(samePlace(aim.place, {4, 6}));

    // Off the cubes, it only brings the aim onto the nearest.
    KeyAim offTower;
    EXPECT_TRUE(frame(offTower, bit(AIM_DOWN), 0.0f, 0.0f));
    EXPECT_TRUE(samePlace(offTower.place, {4, 0}));
    KeyAim onGap;
    cursorOverPlace({5, 8}, fx, fy); // an empty column
    EXPECT_TRUE(frame(onGap, bit(AIM_LEFT), fx, fy));
    EXPECT_TRUE(samePlace(onGap.place, {4, 8}));

    // While the keys have the aim they step from their place, wherever the cursor is said to be.
    EXPECT_FALSE(frame(aim, 0, 0.9f, 0.1f));
    EXPECT_TRUE(frame(aim, bit(AIM_LEFT), 0.9f, 0.1f));
    EXPECT_TRUE(samePlace(aim.place, {2, 6}));

    // The pointer moves: the next press starts from the cube under it again.
    EXPECT_FALSE(frame(aim, 0, 0.9f, 0.1f, 0, true, true));
    EXPECT_FALSE(aim.active);
    cursorOverPlace({6, 8}, fx, fy);
    EXPECT_TRUE(frame(aim, bit(AIM_UP), fx, fy));
    EXPECT_TRUE(samePlace(aim.place, {6, 7}));

    // A quarter turn, in which nothing aims, keeps the place: the same row and the same place of
    // the face, which on face 1 is column 9. A key held through it steps once the turn is over.
    aim.place = {2, 5};
    frame(aim, 0, fx, fy);
    for (int i = 0; i < 95; ++i) {
        EXPECT_FALSE(frame(aim, bit(AIM_DOWN), fx, fy, 0, false));
    }
    EXPECT_TRUE(samePlace(aim.place, {2, 5}));
    EXPECT_EQ(columnOfPlace(aim.place, 1), 9);
    EXPECT_TRUE(frame(aim, bit(AIM_DOWN), fx, fy, 1));
    EXPECT_TRUE(samePlace(aim.place, {2, 6}));
    EXPECT_TRUE(frame(aim, bit(AIM_LEFT), fx, fy, 1));
    EXPECT_TRUE(samePlace(aim.place, {1, 6})) << "column 8, on face 1";

    // No face in front, no step.
    KeyAim lost;
    EXPECT_FALSE(frame(lost, bit(AIM_UP), fx, fy, 4));
    EXPECT_FALSE(lost.active);
}
