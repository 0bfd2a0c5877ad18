/*
 * Makes the start grid in three passes: a shape gives heights and body colours for four distances
 * from a corner, the bands and studs are painted column by column, and a few corners may then be
 * raised. The first two passes depend on the distance alone, so they keep every symmetry; the last
 * uses the maps of the one given. All choices come from one random sequence, so adding, dropping
 * or moving a draw changes what later draws yield.
 */
#include "generator/tower_shapes.h"

namespace {

constexpr int32_t POSITIONS = 4; // a column's distance from the nearer corner, 0..3

struct ColumnPlan {
    int32_t height[POSITIONS];
    CrystalColor body[POSITIONS];
};

ColumnPlan shapeHeights(GeneratorRandom& random, TowerShape shape) {
    ColumnPlan plan = {};
    // Drawn even for shapes that draw their own base below; the extra draw still moves the random
    // sequence on.
    int32_t base = drawBetween(random, 3, 6);
    int32_t rise[POSITIONS] = {0, 0, 0, 0};
    switch (shape) {
    case SHAPE_PYRAMIDS:
        base = drawBetween(random, 3, 5);
        // A base of 4 gives 4, 5, 6, 7 from the corner inwards, so a face's columns read 4, 5, 6,
        // 7, 7, 6, 5.
        rise[1] = 1, rise[2] = 2, rise[3] = 3;
        break;
    case SHAPE_CORNER_TOWERS:
        rise[0] = drawBetween(random, 2, 4);
        break;
    case SHAPE_BUTTRESSES:
        base = drawBetween(random, 3, 5);
        rise[0] = 3, rise[1] = 2, rise[2] = 1;
        break;
    case SHAPE_KEEPS:
        base = drawBetween(random, 3, 5);
        rise[2] = 1, rise[3] = drawBetween(random, 2, 4);
        break;
    case SHAPE_CRENELS:
        rise[0] = 1, rise[2] = 1;
        break;
    case SHAPE_POSTS:
        rise[1] = drawBetween(random, 2, 3);
        break;
    case SHAPE_WALL:
    case SHAPE_KIND_COUNT:
        base = drawBetween(random, 4, 7);
        break;
    }
    for (int32_t p = 0; p < POSITIONS; ++p) {
        const int32_t height = base + rise[p];
        plan.height[p] = height > TOWER_ROWS ? TOWER_ROWS : height;
    }
    // The raised parts may be of a stone of their own.
    const CrystalColor wall = drawBetween(random, 4, 6);
    const CrystalColor raised = drawChance(random, 50) ? drawBetween(random, 3, 6) : wall;
    for (int32_t p = 0; p < POSITIONS; ++p) {
        plan.body[p] = rise[p] > 0 ? raised : wall;
    }
    return plan;
}

} // namespace

TowerShape designStart(GeneratorRandom& random, TowerSymmetry symmetry, ColourGrid& start) {
    const TowerShape shape = static_cast<TowerShape>(drawBelow(random, SHAPE_KIND_COUNT));
    const ColumnPlan plan = shapeHeights(random, shape);

    // Bands counted from the bottom row up: a footing of up to two courses, a course of another
    // colour across the wall, a coping on every column's top.
    const int32_t footing = drawBelow(random, 3);
    const CrystalColor footColour = drawBetween(random, 2, 3);
    const bool course = drawChance(random, 30);
    // At least one course of the body colour stays between footing and course: a footing of 2
    // fills levels 0 and 1, and the course lies at 3 or 4.
    const int32_t courseLevel = drawBetween(random, footing + 1, footing + 2);
    const CrystalColor courseColour = drawBetween(random, 3, 6);
    const bool coping = drawChance(random, 50);
    // Colour 2 stands twice, so it is drawn half the time.
    static constexpr CrystalColor COPINGS[] = {1, 2, 2, 7};
    const CrystalColor copingColour = COPINGS[drawBelow(random, 4)];
    // Studs: one position on every face, a little below the top, in black or magenta.
    const bool studs = drawChance(random, 30);
    const int32_t studPosition = drawBelow(random, POSITIONS);
    const int32_t studDepth = drawBetween(random, 1, 2);
    const CrystalColor studColour = drawBetween(random, 1, 2);

    for (int32_t column = 0; column < TOWER_COLUMNS; ++column) {
        const int32_t p = columnFromCorner(column);
        const int32_t height = plan.height[p];
        // Every cell is written, empty ones with 0, so nothing of an earlier candidate's start
        // remains.
        for (int32_t row = 0; row < TOWER_ROWS; ++row) {
            const int32_t level = TOWER_ROWS - 1 - row; // 0 = the bottom row
            CrystalColor colour = 0;
            if (level < height) {
                colour = plan.body[p];
                if (level < footing) {
                    colour = footColour + level;
                } else if (course && level == courseLevel && level < height - 1) {
                    colour = courseColour;
                }
                if (coping && level == height - 1) {
                    colour = copingColour;
                }
                // Painted last, a stud wins over the course. With height 6 and depth 2 it lies at
                // level 3; one that would fall into the footing is left out.
                if (studs && p == studPosition && level == height - 1 - studDepth &&
                    level >= footing) {
                    colour = studColour;
                }
            }
            start[column][row] = colour;
        }
    }

    // Marked corners: the corners the symmetry carries corner 0 to stand two higher, black-tipped.
    if (symmetry != SYMMETRY_FULL && drawChance(random, 40)) {
        const SymmetryMaps maps = symmetryMaps(symmetry);
        for (int32_t m = 0; m < maps.count; ++m) {
            const int32_t column = mapColumn(maps.maps[m], 0);
            // The height comes from the plan, not the grid, so a corner reached by two maps is not
            // raised twice: the corner mirror carries 0 to 0 both times. A corner of 5 gains
            // levels 5 and 6, the upper one black.
            int32_t height = plan.height[0] + 2;
            height = height > TOWER_ROWS ? TOWER_ROWS : height;
            for (int32_t level = plan.height[0]; level < height; ++level) {
                start[column][TOWER_ROWS - 1 - level] = plan.body[0];
            }
            start[column][TOWER_ROWS - height] = COLOUR_BLACK;
        }
    }
    return shape;
}
