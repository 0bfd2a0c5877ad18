/*
 * Plays clicks on a bare grid of colours, changed in place: the shared click rule lowers the
 * cubes, then the columns close over their holes.
 */
#include "tools/levels/level_model.h"

#include "puzzle/click_rule.h"

static_assert(LEVEL_FILE_COLUMNS == RULE_COLUMNS && LEVEL_FILE_ROWS == RULE_ROWS);

void modelFromGrid(const LevelGrid& grid, ModelTower& tower) {
    // The narrowing to int8_t loses nothing for file colours, which lie in 0..8.
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            tower.colour[column][row] = static_cast<int8_t>(grid[column][row]);
}

void modelToGrid(const ModelTower& tower, LevelGrid& grid) {
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            grid[column][row] = tower.colour[column][row];
}

int modelApplyRule(ModelTower& tower, int column, int row) {
    int destroyed = 0;
    // The first callback gives the rule write access to a cell; the second counts a cube whose
    // colour has reached 0.
    lowerClickedCubes(
        column, row, [&](int c, int r) -> int8_t& { return tower.colour[c][r]; },
        [&](const ClickReach&, int32_t colour) { destroyed += colour == 0; });
    return destroyed;
}

void modelSettle(ModelTower& tower) {
    for (auto& column : tower.colour) {
        // write never passes above row, so no unread cell is overwritten. Rows 7 to 9 holding 3,
        // 0, 2 become 0, 3, 2.
        int write = LEVEL_FILE_ROWS - 1;
        for (int row = LEVEL_FILE_ROWS - 1; row >= 0; --row)
            if (column[row] != 0)
                column[write--] = column[row];
        while (write >= 0)
            column[write--] = 0;
    }
}

int modelClick(ModelTower& tower, int column, int row) {
    int destroyed = modelApplyRule(tower, column, row);
    // Without a destroyed cube there is no new hole, so a settled tower stays settled.
    if (destroyed > 0)
        modelSettle(tower);
    return destroyed;
}

bool modelMatches(const ModelTower& tower, const LevelGrid& target) {
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            if (tower.colour[column][row] != target[column][row])
                return false;
    return true;
}
