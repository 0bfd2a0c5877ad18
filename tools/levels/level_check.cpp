/*
 * Judges a level file by two measures: the fixed figures kept for its number, and a replay of its
 * solution through the game's own tower code. checkLevelFile ties them together: it loads the
 * file, takes the number from the name, runs both checks and puts the path before their messages.
 * Problems are gathered as sentences and an empty list is a pass, so one run can report several
 * faults. The proof rests on replayClicks, which plays on a tower of its own and notes when that
 * tower was complete.
 */
#include "tools/levels/level_check.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <memory>

#include "puzzle/drop_slots.h"
#include "puzzle/levels.h"
#include "puzzle/tower.h"
#include "puzzle/undo.h"
#include "puzzle/unscreened_play.h"

// replayClicks copies whole grids as bytes and reads the tower back by the file's column and row
// bounds, so the shapes and sizes must agree.
static_assert(LEVEL_FILE_COLUMNS == TOWER_COLUMNS && LEVEL_FILE_ROWS == TOWER_ROWS);
static_assert(sizeof(LevelGrid) == sizeof(ColourGrid));
static_assert(LEVEL_ALLOWANCE_COUNT == LEVEL_COUNT);

namespace {

// Sets one bit per colour number: {1, 2, 3} gives 2 + 4 + 8 = 14. Bit 0 stays clear, as in
// coloursUsed, so the two sets compare directly.
constexpr unsigned colourSet(std::initializer_list<int> colours) {
    unsigned bits = 0;
    for (int colour : colours)
        bits |= 1u << colour;
    return bits;
}

} // namespace

// spirit, time, colours used, cubes at start, cubes in target
const LevelAllowance levelAllowances[LEVEL_ALLOWANCE_COUNT] = {
    {12, 900, colourSet({1, 2, 3}), 144, 144},     {40, 900, colourSet({1, 2, 3, 4}), 110, 100},
    {37, 750, colourSet({2, 3, 4}), 128, 104},     {50, 1020, colourSet({2, 3, 4, 5}), 100, 76},
    {11, 360, colourSet({1, 2, 3, 4}), 115, 84},   {5, 360, colourSet({1, 2, 3, 4, 5}), 90, 81},
    {57, 1200, colourSet({2, 4}), 152, 124},       {30, 660, colourSet({2, 3, 4}), 140, 100},
    {13, 360, colourSet({1, 2, 3, 4}), 76, 52},    {13, 360, colourSet({1}), 120, 72},
    {26, 540, colourSet({2, 3, 4, 5}), 92, 80},    {25, 600, colourSet({1, 2, 3, 4, 5}), 112, 104},
    {11, 540, colourSet({1, 2, 3, 4}), 78, 77},    {23, 420, colourSet({2, 5}), 81, 74},
    {29, 600, colourSet({1, 2}), 112, 84},         {23, 480, colourSet({1, 2, 3}), 126, 124},
    {18, 420, colourSet({1, 2}), 128, 104},        {55, 1620, colourSet({1, 2, 3, 4, 5}), 200, 152},
    {11, 420, colourSet({1, 4}), 119, 83},         {11, 480, colourSet({1, 2, 3, 4}), 119, 102},
    {29, 510, colourSet({2, 3, 4, 5}), 168, 168},  {9, 240, colourSet({1, 2, 3, 4, 5}), 76, 68},
    {10, 300, colourSet({1, 5}), 114, 81},         {12, 540, colourSet({1, 2, 3}), 108, 105},
    {22, 480, colourSet({1, 2, 3}), 107, 107},     {13, 480, colourSet({1, 2, 3, 4, 5}), 102, 90},
    {18, 780, colourSet({1, 2, 3, 4, 5}), 92, 76}, {24, 600, colourSet({1, 2, 3, 4, 5}), 88, 85},
    {23, 420, colourSet({1, 2, 3, 4, 5}), 80, 80}, {9, 180, colourSet({2, 4, 5}), 68, 68},
};

int levelNumberFromPath(const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    int number = 0;
    char tail = 0;
    // The length test comes first, so the fixed positions read after it exist. sscanf already
    // returns 1 once the number is read, whatever follows, hence the separate test for ".txt". The
    // digit tests refuse what %2d would accept, such as "level+7.txt".
    if (name.size() != 11 || std::sscanf(name.c_str(), "level%2d.txt%c", &number, &tail) != 1 ||
        name.compare(7, 4, ".txt") != 0 || name[5] < '0' || name[5] > '9' || name[6] < '0' ||
        name[6] > '9')
        return 0;
    // Two digits can still name no row of the table: 00 and 31 to 99 give 0 as well.
    return number >= 1 && number <= LEVEL_ALLOWANCE_COUNT ? number : 0;
}

// Each colour is used as a shift count, so the grids must already hold small non-negative numbers;
// the rules of a loaded file keep them in 0..8.
unsigned coloursUsed(const LevelFile& level) {
    unsigned bits = 0;
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            bits |= (1u << level.start[column][row]) | (1u << level.target[column][row]);
    return bits & ~1u; // an empty slot is no colour
}

// Lists the set bits from 1 up to the highest file colour: 18, with bits 1 and 4 set, gives "1,
// 4".
std::string describeColours(unsigned colours) {
    std::string text;
    for (int colour = 1; colour <= LEVEL_FILE_MAX_COLOUR; ++colour)
        if (colours & (1u << colour))
            text += (text.empty() ? "" : ", ") + std::to_string(colour);
    return text.empty() ? "none" : text;
}

std::vector<std::string> checkLevelAllowance(const LevelFile& level, int number) {
    std::vector<std::string> problems;
    // Leaves at once, since the number is about to index the table. Later mismatches are collected
    // instead, so that one call reports them all.
    if (number < 1 || number > LEVEL_ALLOWANCE_COUNT) {
        problems.push_back("the file name gives no level number 01..30 (levelNN.txt)");
        return problems;
    }
    const LevelAllowance& want = levelAllowances[number - 1];
    auto compare = [&](const char* what, long long have, long long should) {
        if (have != should)
            problems.push_back(std::string(what) + " is " + std::to_string(have) + "; level " +
                               std::to_string(number) + " needs " + std::to_string(should));
    };
    compare("spirit", level.spirit, want.spirit);
    compare("time", level.time, want.time);
    compare("the number of cubes at the start", countCubes(level.start), want.startCubes);
    compare("the number of cubes in the target", countCubes(level.target), want.targetCubes);
    unsigned used = coloursUsed(level);
    // The sets must be equal: a colour too many is as much a problem as a missing one.
    if (used != want.colours)
        problems.push_back("the colours used are " + describeColours(used) + "; level " +
                           std::to_string(number) + " needs " + describeColours(want.colours));
    return problems;
}

ReplayResult replayClicks(const LevelGrid& start, const LevelGrid& target,
                          const std::vector<LevelClick>& clicks) {
    // The frame time of the drops; any positive value lands the cubes in the same cells.
    constexpr float DROP_FRAME = 1.0f / 60.0f;
    // The templates are built once per process, at the first replay and before any tower is
    // loaded.
    static bool templatesBuilt = false;
    if (!templatesBuilt) {
        buildCubeTemplates();
        templatesBuilt = true;
    }
    ColourGrid startGrid;
    ColourGrid targetGrid;
    std::memcpy(startGrid, start, sizeof startGrid);
    std::memcpy(targetGrid, target, sizeof targetGrid);
    struct Played {
        Tower tower;
        DropSlots drops = {};
        UndoHistory undo;
        GameCounters counters;
    };
    // The empty parentheses value-initialise the whole struct, so each replay starts from fresh
    // state with nothing left from an earlier one.
    const auto played = std::make_unique<Played>();
    const TowerPlay play{played->tower, played->drops, played->undo, played->counters};
    const TowerGrid& grid = played->tower.grid;
    loadTowerColours(played->tower, startGrid, targetGrid);
    // One spirit per click given, not the level's own figure: the replay can then run a solution
    // that is too long, and checkLevelProof reports the excess itself.
    played->counters.spirit = static_cast<int32_t>(clicks.size());

    ReplayResult result;
    result.completeAtStart = towerIsComplete(grid);
    for (size_t i = 0; i < clicks.size(); ++i) {
        const LevelClick& click = clicks[i];
        // A refused click ends the replay with its index noted. If index 2 is refused,
        // clicksPlayed stays at 2 and the final grid shows the tower after those two clicks.
        if (!playClickOnly(play, click.column, click.row)) {
            result.emptyClick = static_cast<int>(i);
            break;
        }
        // The game tests for a complete tower at the end of every frame: the frame of the click
        // and each frame of the drops that follow.
        const bool atClick = towerIsComplete(grid);
        bool whileFalling = false;
        // Runs the drops to rest before the next click, whose row refers to the settled tower. A
        // complete tower seen in one frame stays noted even if further falling undoes it.
        while (playDropFrame(play, DROP_FRAME))
            whileFalling = whileFalling || towerIsComplete(grid);
        result.clicksPlayed = static_cast<int>(i) + 1;
        if ((atClick || whileFalling) && result.firstComplete < 0)
            result.firstComplete = static_cast<int>(i);
        // Recorded for the last click alone, so it stays false when the list is empty or the
        // replay stops early.
        if (i + 1 == clicks.size())
            result.completeAtClick = atClick;
    }
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            result.final[column][row] = grid[column][row].colour;
    return result;
}

// Replays even a solution that exceeds the spirit, so that its other faults are reported too.
std::vector<std::string> checkLevelProof(const LevelFile& level) {
    std::vector<std::string> problems;
    const int clicks = static_cast<int>(level.solution.size());
    if (clicks > level.spirit)
        problems.push_back("the solution takes " + std::to_string(clicks) +
                           " clicks but the spirit allows " + std::to_string(level.spirit));
    ReplayResult replay = replayClicks(level.start, level.target, level.solution);
    auto clickName = [&](int index) {
        const LevelClick& click = level.solution[index];
        return "click " + std::to_string(index + 1) + " (" + std::to_string(click.column) + ":" +
               std::to_string(click.row) + ")";
    };
    if (replay.completeAtStart)
        problems.push_back("the tower is complete before the first click");
    // The later tests would judge a tower left partway, so they are skipped after a refused click.
    if (replay.emptyClick >= 0) {
        problems.push_back(clickName(replay.emptyClick) + " finds no cube in that cell");
        return problems;
    }
    // The index counts from 0. With 5 clicks, a first completion at index 3 is reported as click
    // 4, while index 4 is the last click and is right.
    if (replay.firstComplete >= 0 && replay.firstComplete + 1 < clicks)
        problems.push_back("the tower is already complete after " +
                           clickName(replay.firstComplete) + ", before the solution ends");
    bool reachesTarget = true;
    // Only the first differing cell is reported, column by column from the top row; the flag in
    // the outer condition ends the scan after the inner break.
    for (int column = 0; column < LEVEL_FILE_COLUMNS && reachesTarget; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            if (replay.final[column][row] != level.target[column][row]) {
                problems.push_back(
                    "after the solution column " + std::to_string(column) + " row " +
                    std::to_string(row) + " shows " + std::to_string(replay.final[column][row]) +
                    ", the target wants " + std::to_string(level.target[column][row]));
                reachesTarget = false;
                break;
            }
    // With a spirit of 12, a solution of 12 clicks must complete the tower at the click itself.
    // One of 11 clicks leaves a spirit over, so the tower may become complete during the fall.
    if (reachesTarget && clicks == level.spirit && !replay.completeAtClick)
        problems.push_back("the last click spends the last spirit, but the tower is complete only "
                           "once the cubes have fallen: the game takes a life first");
    return problems;
}

std::vector<std::string> checkLevelFile(const std::string& path) {
    LevelFile level;
    std::string error;
    // The loader's message already names the file, and without a valid level neither check has
    // anything to work on.
    if (!loadLevelFile(path, level, error))
        return {error};
    std::vector<std::string> problems = checkLevelAllowance(level, levelNumberFromPath(path));
    // The proof runs whatever the allowance check found, even when the name gives no level number.
    std::vector<std::string> proof = checkLevelProof(level);
    problems.insert(problems.end(), proof.begin(), proof.end());
    // rfind from position 0 can match only at the very start, so this asks whether the message
    // already begins with the path and avoids naming it twice.
    for (std::string& problem : problems)
        if (problem.rfind(path, 0) != 0)
            problem = path + ": " + problem;
    return problems;
}
