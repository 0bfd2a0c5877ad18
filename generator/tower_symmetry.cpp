/*
 * Gives each symmetry as a list of column maps and tests whether a grid's colours stay the same
 * under them.
 */
#include "generator/tower_symmetry.h"

SymmetryMaps symmetryMaps(TowerSymmetry symmetry) {
    // A mirror c -> 7 - c has its line through the middles of faces 0 and 2, c -> -c through the
    // corners 0 and 14.
    switch (symmetry) {
    case SYMMETRY_FRONT_MIRROR:
        return {2, {{1, 0}, {-1, 7}}};
    case SYMMETRY_CORNER_MIRROR:
        return {2, {{1, 0}, {-1, 0}}};
    case SYMMETRY_HALF_TURN_MIRRORED:
        // Each list is closed: one map after another is again in the list. Here 7 - c followed by
        // a half turn is 21 - c, so a pattern spread by all the maps keeps the symmetry.
        return {4, {{1, 0}, {1, 14}, {-1, 7}, {-1, 21}}};
    case SYMMETRY_HALF_TURN_CORNERS:
        return {4, {{1, 0}, {1, 14}, {-1, 0}, {-1, 14}}};
    case SYMMETRY_QUARTER_TURN:
        return {4, {{1, 0}, {1, 7}, {1, 14}, {1, 21}}};
    case SYMMETRY_FULL:
    case SYMMETRY_KIND_COUNT:
        break;
    }
    return {8, {{1, 0}, {1, 7}, {1, 14}, {1, 21}, {-1, 0}, {-1, 7}, {-1, 14}, {-1, 21}}};
}

bool keepsSymmetry(const TowerGrid& grid, const SymmetryMaps& symmetry) {
    // Map 0 is the identity and needs no test.
    for (int32_t m = 1; m < symmetry.count; ++m) {
        for (int32_t column = 0; column < TOWER_COLUMNS; ++column) {
            const int32_t image = mapColumn(symmetry.maps[m], column);
            for (int32_t row = 0; row < TOWER_ROWS; ++row) {
                if (grid[column][row].colour != grid[image][row].colour) {
                    return false;
                }
            }
        }
    }
    return true;
}
