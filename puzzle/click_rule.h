#pragma once
// The one move of the game, as plain data: which cells a click on (column, row) reaches, in the
// order the rule takes them, and how far each falls down the colour ladder. The game's grid, the
// level tool's small grids and the tower generator's own all apply it through these functions.

#include <cstdint>
#include <type_traits>

#include "puzzle/drop_slots.h"

constexpr int32_t RULE_COLUMNS = 28;
constexpr int32_t RULE_ROWS = 10;
constexpr int32_t CLICK_CELL_COUNT = 5; // at most

struct ClickReach {
    int32_t slot;   // the drop slot the cell empties into
    int32_t column; // columns wrap round the tower
    int32_t row;
    int32_t steps; // 2 for the clicked cube, 1 for a neighbour
    bool burst;    // false across the seam between columns 27 and 0
    float burstDx; // the cell's burst point relative to the clicked cube's
    float burstDy;
};

// Calls visit(const ClickReach&) for the clicked cell and those of its neighbours that lie inside
// the tower (rows do not wrap), in the rule's order: clicked, above, below, previous column, next
// column. Inline, so that the level search's millions of clicks pay for nothing else.
template <typename Visit> inline void forEachClickCell(int32_t column, int32_t row, Visit&& visit) {
    constexpr float NEIGHBOUR_BURST_DISTANCE = 2.0f;
    visit(ClickReach{DROP_CENTRE, column, row, 2, true, 0.0f, 0.0f});
    if (row > 0) {
        visit(ClickReach{DROP_ABOVE, column, row - 1, 1, true, 0.0f, NEIGHBOUR_BURST_DISTANCE});
    }
    if (row < RULE_ROWS - 1) {
        visit(ClickReach{DROP_BELOW, column, row + 1, 1, true, 0.0f, -NEIGHBOUR_BURST_DISTANCE});
    }
    // Across the seam the neighbour stands on the far side of the tower, where a burst would
    // float in the wrong place.
    const int32_t previous = column == 0 ? RULE_COLUMNS - 1 : column - 1;
    visit(ClickReach{DROP_LEFT, previous, row, 1, column != 0, -NEIGHBOUR_BURST_DISTANCE, 0.0f});
    const int32_t next = column == RULE_COLUMNS - 1 ? 0 : column + 1;
    visit(ClickReach{DROP_RIGHT, next, row, 1, column != RULE_COLUMNS - 1, NEIGHBOUR_BURST_DISTANCE,
                     0.0f});
}

// A colour steps further down the ladder; anything below black (1) is no cube (0).
constexpr int32_t lowerColour(int32_t colour, int32_t steps) {
    const int32_t lowered = colour - steps;
    return lowered < 1 ? 0 : lowered;
}

// The colour change of a click over any grid: colourAt(column, row) gives a reference to a cell's
// colour; each cube the click reaches is lowered and then passed to lowered(const ClickReach&,
// colour now), 0 for a destroyed cube. Empty neighbours are left alone.
template <typename ColourAt, typename Lowered>
inline void lowerClickedCubes(int32_t column, int32_t row, ColourAt&& colourAt, Lowered&& lowered) {
    forEachClickCell(column, row, [&](const ClickReach& reach) {
        auto& colour = colourAt(reach.column, reach.row);
        if (colour <= 0) {
            return;
        }
        colour = static_cast<std::remove_reference_t<decltype(colour)>>(
            lowerColour(colour, reach.steps));
        lowered(reach, static_cast<int32_t>(colour));
    });
}

// The points a cell earns: destroyed 5, recoloured 2 for the clicked cube and 1 for a neighbour.
constexpr int32_t clickPoints(int32_t slot, bool destroyed) {
    return destroyed ? 5 : (slot == DROP_CENTRE ? 2 : 1);
}
