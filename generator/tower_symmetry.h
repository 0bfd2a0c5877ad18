#pragma once
// The symmetries a generated tower keeps: each a small group of maps of the 28 columns onto
// themselves (a turn, or a mirror about a line through two corners or through two face middles).
// A tower keeps one when every map carries its start, its target and its proof onto themselves.

#include <cstdint>

#include "puzzle/tower.h"

enum TowerSymmetry : int32_t {
    SYMMETRY_FRONT_MIRROR = 0,       // the front and the back face each mirrored in itself
    SYMMETRY_CORNER_MIRROR = 1,      // the faces on either side of corner 0 mirror each other
    SYMMETRY_HALF_TURN_MIRRORED = 2, // opposite faces alike, each mirrored in itself
    SYMMETRY_HALF_TURN_CORNERS = 3,  // opposite faces alike, neighbours mirrored across corners
    SYMMETRY_QUARTER_TURN = 4,       // every face alike, turning the same way round
    SYMMETRY_FULL = 5,               // every face alike and mirrored in itself
    SYMMETRY_KIND_COUNT = 6
};

// Column c goes to (sign x c + shift) mod 28.
struct ColumnMap {
    int32_t sign;
    int32_t shift;
};

constexpr int32_t SYMMETRY_MOST_MAPS = 8;

struct SymmetryMaps {
    int32_t count = 0;
    ColumnMap maps[SYMMETRY_MOST_MAPS] = {}; // the identity first
};

SymmetryMaps symmetryMaps(TowerSymmetry symmetry);

constexpr int32_t mapColumn(const ColumnMap& map, int32_t column) {
    const int32_t image = (map.sign * column + map.shift) % TOWER_COLUMNS;
    return image < 0 ? image + TOWER_COLUMNS : image;
}

// Every map carries each cell's colour onto a cell of the same colour.
bool keepsSymmetry(const TowerGrid& grid, const SymmetryMaps& symmetry);

// Where a column stands on its face, counted from the nearer corner: 0 a corner, 1 beside it, 2,
// and 3 the face's middle pair. Every symmetry keeps it, so shapes made by it keep them all.
constexpr int32_t columnFromCorner(int32_t column) {
    const int32_t k = column % 7;
    return k <= 3 ? k : 7 - k;
}
