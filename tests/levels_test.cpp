// The thirty level files, the level table the build makes of them, and the level check itself.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "puzzle/levels.h"
#include "tests/temp_folder.h"
#include "tools/levels/level_check.h"
#include "tools/levels/level_file.h"
#include "tools/levels/level_model.h"
#include "tools/levels/level_search.h"

namespace {

// Checks the level data and its tools against one another. The small builders make a LevelFile by
// hand, so the checks, the reader and the writer can be tried on a known good level and on copies
// with one thing spoiled. The tests on the real files load them by number through the source
// folder, then compare them with the built-in table, replay their clicks, or hand their grids to
// the searches. replayClicks is the common yardstick: the quick model and the explored patterns
// are both held to the tower it ends with.
std::string levelPath(int number) {
    char name[32];
    std::snprintf(name, sizeof name, "/data/levels/level%02d.txt", number);
    return std::string(LUMENSPIRE_SOURCE_DIR) + name;
}

// Level 1 written out cell by cell, row 0 first, digit k = column k.
const char* const levelOneStart[10] = {
    "3000000300000030000003000000", "3000000300000030000003000000", "3000000300000030000003000000",
    "3300003330000333000033300003", "3300003330000333000033300003", "3300003330000333000033300003",
    "3330033333003333300333330033", "3330033333003333300333330033", "3333333333333333333333333333",
    "3333333333333333333333333333",
};
// The numbers follow from the clicks: a clicked cube loses 2 and its neighbours lose 1. Click 0:0
// takes the top cube from 3 to 1 and the one below it from 3 to 2. Column 0 row 6 is never clicked
// but lies beside both 1:6 and 27:6, since column 27 meets column 0, so it goes 3 - 1 - 1 = 1.
const char* const levelOneTarget[10] = {
    "1000000100000010000001000000", "2000000200000020000002000000", "3000000300000030000003000000",
    "3300003330000333000033300003", "3300003330000333000033300003", "3200002320000232000023200002",
    "1120021112002111200211120021", "3230032323003232300323230032", "3333333333333333333333333333",
    "3333333333333333333333333333",
};
// The top cube of each corner column and the row-6 cube beside each corner.
const std::vector<LevelClick> levelOneClicks = {{0, 0},  {7, 0},  {14, 0}, {21, 0},
                                                {1, 6},  {6, 6},  {8, 6},  {13, 6},
                                                {15, 6}, {20, 6}, {22, 6}, {27, 6}};

// The text is indexed row first and the grid column first, so the indices swap here. The reference
// to an array of exactly 10 strings makes the compiler refuse a table with another number of rows.
void gridFromRows(LevelGrid& grid, const char* const (&rows)[10]) {
    for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
        for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
            grid[column][row] = rows[row][column] - '0';
}

// The spirit of 12 equals the number of clicks, so the proof has none to spare. Tests that take a
// click away, add one or lower the spirit start from this exact fit.
LevelFile levelOne() {
    LevelFile level;
    level.spirit = 12;
    level.time = 900;
    gridFromRows(level.start, levelOneStart);
    gridFromRows(level.target, levelOneTarget);
    level.solution = levelOneClicks;
    return level;
}

// Looks for a fragment in any one problem, so a test passes even when the check reports further
// problems beside the expected one.
bool contains(const std::vector<std::string>& problems, const std::string& fragment) {
    for (const std::string& problem : problems)
        if (problem.find(fragment) != std::string::npos)
            return true;
    return false;
}

std::string joined(const std::vector<std::string>& problems) {
    std::string text;
    for (const std::string& problem : problems)
        text += problem + "\n";
    return text;
}

// A column of three: black between a cyan and a blue cube. A click on the black cube destroys
// it, and the cube above it only reaches its target after falling into the gap.
LevelFile fallingColumn(int spirit) {
    // Only the cells of column 0 are set below. The others stay as a new LevelFile has them, and
    // the case counts on those being empty.
    LevelFile level;
    level.spirit = spirit;
    level.time = 100;
    level.start[0][7] = 4;
    level.start[0][8] = 1;
    level.start[0][9] = 3;
    // The click on 0:8 takes the black cube from 1 to nothing, the cyan one above from 4 to 3 and
    // the blue one below from 3 to 2. The 3 then drops from row 7 to row 8, which gives this
    // target.
    level.target[0][8] = 3;
    level.target[0][9] = 2;
    level.solution = {{0, 8}};
    return level;
}

} // namespace

TEST(LevelFiles, AllThirtyPassTheCheck) {
    for (int number = 1; number <= LEVEL_COUNT; ++number) {
        const std::vector<std::string> problems = checkLevelFile(levelPath(number));
        // The expectation does not stop the loop, so one run lists the problems of all the levels.
        EXPECT_TRUE(problems.empty()) << joined(problems);
    }
}

TEST(LevelFiles, TheTableHoldsWhatTheFilesSay) {
    for (int number = 1; number <= LEVEL_COUNT; ++number) {
        LevelFile level;
        std::string error;
        // Stops the test if a file does not load, because the comparisons below would otherwise
        // read a level that was never filled in.
        ASSERT_TRUE(loadLevelFile(levelPath(number), level, error)) << error;
        // Levels count from 1 and the table from 0, so level 30 is entry 29.
        const LevelRecord& record = LevelTable[number - 1];
        EXPECT_EQ(record.spirit, level.spirit) << "level " << number;
        EXPECT_EQ(record.time, level.time) << "level " << number;
        EXPECT_EQ(record.number, number);
        EXPECT_EQ(record.reserved, 0) << "level " << number;
        // Differing cells are counted and reported once for the level, so a wrong tower gives one
        // failure instead of hundreds.
        int differences = 0;
        for (int column = 0; column < TOWER_COLUMNS; ++column)
            for (int row = 0; row < TOWER_ROWS; ++row) {
                // The record keeps a tower as one flat run, column after column with 10 cells
                // each: column 2 row 5 is cell 25.
                differences += record.start[column * 10 + row] != level.start[column][row];
                differences += record.target[column * 10 + row] != level.target[column][row];
            }
        EXPECT_EQ(differences, 0) << "level " << number;
    }
}

// Compares the table with the tower typed in above rather than with the level file, so a mistake
// made alike in file and table still shows.
TEST(LevelFiles, LevelOneIsTheGivenTowerAndFallsToItsTwelveClicks) {
    const LevelFile given = levelOne();
    const LevelRecord& record = LevelTable[0];
    EXPECT_EQ(record.spirit, 12);
    EXPECT_EQ(record.time, 900);
    EXPECT_EQ(record.number, 1);
    for (int column = 0; column < TOWER_COLUMNS; ++column)
        for (int row = 0; row < TOWER_ROWS; ++row) {
            ASSERT_EQ(record.start[column * 10 + row], given.start[column][row])
                << column << ":" << row;
            ASSERT_EQ(record.target[column * 10 + row], given.target[column][row])
                << column << ":" << row;
        }

    const ReplayResult replay = replayClicks(given.start, given.target, levelOneClicks);
    EXPECT_EQ(replay.clicksPlayed, 12);
    // firstComplete counts clicks from 0, so 11 stands for the twelfth, while clicksPlayed is a
    // plain count.
    EXPECT_EQ(replay.firstComplete, 11); // complete with the twelfth click, not before
    // Start and target have cubes in the same 144 cells, so no cube is destroyed and nothing has
    // to fall before the tower matches.
    EXPECT_TRUE(replay.completeAtClick);
    EXPECT_TRUE(checkLevelProof(given).empty()) << joined(checkLevelProof(given));
    EXPECT_TRUE(checkLevelAllowance(given, 1).empty()) << joined(checkLevelAllowance(given, 1));
}

// Each case spoils one thing in a level whose proof holds, so the expected problem can be traced
// to that change. The two falling columns differ only in spirit.
TEST(LevelCheck, FindsFaultyProofs) {
    struct Case {
        const char* what;
        LevelFile level;
        const char* problem; // nullptr: the proof holds
    };
    LevelFile tooFew = levelOne();
    // Drops the click on 27:6. Column 0 row 6 then loses only the 1 from click 1:6 and stays at 2
    // where the target has 1.
    tooFew.solution.pop_back();
    LevelFile tooMany = levelOne();
    tooMany.spirit = 11;
    LevelFile emptyCell = levelOne();
    // Row 0 has cubes only in columns 0, 7, 14 and 21, so 3:0 is empty. The check's message counts
    // clicks from 1, which makes entry 0 click 1.
    emptyCell.solution[0] = {3, 0};
    LevelFile solvedAtStart = levelOne();
    std::memcpy(solvedAtStart.target, solvedAtStart.start, sizeof solvedAtStart.target);
    LevelFile extraClick = levelOne();
    // The spirit rises along with the extra click, and 3:9 holds a cube, so neither the spirit
    // limit nor an empty cell can be the reason for the refusal.
    extraClick.spirit = 13;
    extraClick.solution.push_back({3, 9});
    const Case cases[] = {
        {"one click short", tooFew, "after the solution column 0 row 6 shows 2"},
        {"more clicks than spirit", tooMany, "takes 12 clicks but the spirit allows 11"},
        {"a click on an empty cell", emptyCell, "click 1 (3:0) finds no cube"},
        {"a click after the tower is complete", extraClick, "already complete after click 12"},
        {"a tower complete from the start", solvedAtStart, "complete before the first click"},
        {"the last spirit spent before the cubes land", fallingColumn(1),
         "the last click spends the last spirit"},
        {"the same click with spirit to spare", fallingColumn(2), nullptr},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> problems = checkLevelProof(c.level);
        if (c.problem)
            EXPECT_TRUE(contains(problems, c.problem)) << c.what << ":\n" << joined(problems);
        else
            EXPECT_TRUE(problems.empty()) << c.what << ":\n" << joined(problems);
    }
}

TEST(LevelCheck, ComparesALevelWithItsRowOfAllowances) {
    const LevelFile level = levelOne();
    EXPECT_TRUE(checkLevelAllowance(level, 1).empty());
    // Holding level 1 against the row for level 2 gives several mismatches at once. The 144 cubes
    // are 3 rows of 4, 3 of 12, 2 of 20 and 2 of 28.
    const std::vector<std::string> asLevelTwo = checkLevelAllowance(level, 2);
    EXPECT_TRUE(contains(asLevelTwo, "spirit is 12; level 2 needs 40")) << joined(asLevelTwo);
    EXPECT_TRUE(contains(asLevelTwo, "start is 144; level 2 needs 110")) << joined(asLevelTwo);
    EXPECT_TRUE(contains(asLevelTwo, "target is 144; level 2 needs 100")) << joined(asLevelTwo);
    EXPECT_TRUE(contains(asLevelTwo, "colours used are 1, 2, 3; level 2 needs 1, 2, 3, 4"))
        << joined(asLevelTwo);
    EXPECT_FALSE(contains(asLevelTwo, "time is")); // both allow 900
    // Levels start at 1, so number 0 has no row of allowances and must come back as a problem.
    EXPECT_TRUE(contains(checkLevelAllowance(level, 0), "no level number"));
}

TEST(LevelCheck, TakesTheLevelNumberFromTheFileName) {
    // A result of 0 means that the path names no level. The number needs two digits from 01 to 30
    // and the name must end in .txt, while the folder before it does not matter.
    const struct {
        const char* path;
        int number;
    } cases[] = {{"data/levels/level01.txt", 1},
                 {"/x/level30.txt", 30},
                 {"level07.txt", 7},
                 {"level31.txt", 0},
                 {"level00.txt", 0},
                 {"level1.txt", 0},
                 {"level01.txt.bak", 0},
                 {"levelxy.txt", 0},
                 {"level01.text", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(levelNumberFromPath(c.path), c.number) << c.path;
}

// Faults in the text, each on the line that holds it. The text is level 1 as formatLevelText
// writes it: spirit on line 1, start rows on lines 4-13, target rows on 15-24, clicks on 26.
TEST(LevelFileReader, NamesTheLineOfEveryFault) {
    const std::string good = formatLevelText(levelOne());
    // Gives the good text with one line swapped, counted from 1, so the line numbers of the other
    // faults do not shift.
    auto withLine = [&](int number, const std::string& replacement) {
        std::string text;
        int line = 0;
        size_t begin = 0;
        while (begin < good.size()) {
            // This needs a newline after the last line too. Without one, find would return npos,
            // end + 1 would wrap to 0 and the loop would start over without end.
            size_t end = good.find('\n', begin);
            ++line;
            text += line == number ? replacement : good.substr(begin, end - begin);
            text += '\n';
            begin = end + 1;
        }
        return text;
    };
    const struct {
        const char* what;
        std::string text;
        // 0 marks a fault that belongs to no single line, such as an item that is missing or a
        // text that ends too soon.
        int line;
        const char* message;
    } cases[] = {
        {"a short grid row", withLine(5, "300000030000003000000300000"), 5, "has 27 characters"},
        {"a letter in a grid", withLine(4, "3000000300000030000003x00000"), 4,
         "'x' is not a digit"},
        {"colour 9", withLine(13, "3333333333333333333333333339"), 13, "colour 9 lies outside"},
        {"a hole under a cube", withLine(11, "3330033333003333300333330030"), 11,
         "empty below a cube"},
        {"a target colour over no cube", withLine(17, "3100000300000030000003000000"), 17,
         "where the start has no cube"},
        {"a bad click", withLine(26, "0:0 7-0"), 26, "'7-0' is not of the form"},
        {"a click outside the tower", withLine(26, "0:0 28:0"), 26, "lies outside the tower"},
        {"no clicks", withLine(26, "# none"), 0, "clicks of the solution are missing"},
        {"an unknown item", withLine(2, "clock 900"), 2, "unknown item 'clock'"},
        {"spirit twice", withLine(2, "spirit 5"), 2, "'spirit' appears a second time"},
        {"spirit zero", withLine(1, "spirit 0"), 1, "whole number from 1 to 99999"},
        {"no time", withLine(2, "# no time"), 0, "'time' is missing"},
        {"a grid cut short", good.substr(0, good.find("target") + 7), 0, "ends after 0 of its 10"},
    };
    for (const auto& c : cases) {
        LevelFile level;
        // Starts at -1, which no case expects, so a reader that forgets to set the line is caught
        // even where 0 is the right answer.
        int line = -1;
        std::string error;
        // The rules run only on a text that parsed, so line and error come from the first stage
        // that fails.
        const bool read =
            parseLevelText(c.text, level, line, error) && checkLevelRules(level, line, error);
        EXPECT_FALSE(read) << c.what;
        EXPECT_EQ(line, c.line) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }

    // The untouched text must parse and format back to itself. That shows the refusals above come
    // from the swapped lines and not from the text they were put in.
    LevelFile level;
    int line = 0;
    std::string error;
    ASSERT_TRUE(parseLevelText(good, level, line, error)) << error;
    EXPECT_EQ(formatLevelText(level), good);
    EXPECT_EQ(level.solution, levelOneClicks);
}

TEST(LevelFileReader, NamesTheFileThatCannotBeOpened) {
    LevelFile level;
    std::string error;
    EXPECT_FALSE(loadLevelFile("/nonexistent/level05.txt", level, error));
    EXPECT_EQ(error, "/nonexistent/level05.txt: cannot be opened");
}

TEST(LevelFileWriter, ReplacesTheFileWholeOrLeavesItAsItWas) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string path = (folder.path() / "level01.txt").string();
    // The old text is no level, so loading the path after the save can only succeed if the content
    // was replaced.
    writeFile(path, "the old text\n");

    // The level tool's make rewrites a file in place: what it writes must read back as the
    // level, and nothing is left beside it.
    LevelFile level = levelOne();
    std::string error;
    ASSERT_TRUE(saveLevelFile(path, level, error)) << error;
    LevelFile back;
    ASSERT_TRUE(loadLevelFile(path, back, error)) << error;
    EXPECT_EQ(back.solution, level.solution);
    EXPECT_EQ(std::memcmp(back.target, level.target, sizeof back.target), 0);
    EXPECT_FALSE(std::filesystem::exists(path + ".partial"));

    // A write that cannot be made keeps the file that was there.
    std::filesystem::create_directory(path + ".partial");
    // The folder now standing at the .partial name is what makes the next save fail. Spirit 99
    // marks the new content, so reading back 12 proves that the earlier save is still there.
    level.spirit = 99;
    EXPECT_FALSE(saveLevelFile(path, level, error));
    EXPECT_EQ(error, path + ": cannot be written");
    ASSERT_TRUE(loadLevelFile(path, back, error)) << error;
    EXPECT_EQ(back.spirit, 12);
    // A missing parent folder makes the save fail; it is not created on the way.
    EXPECT_FALSE(saveLevelFile((folder.path() / "missing" / "level01.txt").string(), level, error));
}

// The searches run on the quick model; it must land every proof where the game does.
TEST(LevelModel, AgreesWithTheGameOnEveryProof) {
    for (int number = 1; number <= LEVEL_COUNT; ++number) {
        LevelFile level;
        std::string error;
        ASSERT_TRUE(loadLevelFile(levelPath(number), level, error)) << error;
        ModelTower tower;
        modelFromGrid(level.start, tower);
        for (const LevelClick& click : level.solution) {
            // A click must find a cube in the model as well, so a model that has gone astray can
            // stop the test at that click, before the final comparison.
            ASSERT_GT(tower.colour[click.column][click.row], 0) << "level " << number;
            modelClick(tower, click.column, click.row);
        }
        const ReplayResult replay = replayClicks(level.start, level.target, level.solution);
        LevelGrid modelled;
        modelToGrid(tower, modelled);
        int differences = 0;
        for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
            for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
                differences += modelled[column][row] != replay.final[column][row];
        EXPECT_EQ(differences, 0) << "level " << number;
    }
}

TEST(LevelSearch, FindsAProofThatTheCheckAccepts) {
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelFile(levelPath(6), level, error)) << error;
    SearchOptions options;
    options.beamWidth = 200;
    // The check refuses a proof with more clicks than the level has spirit, so the search gets the
    // same limit.
    options.maxClicks = level.spirit;
    std::vector<LevelClick> clicks;
    ASSERT_TRUE(searchClicks(level.start, level.target, options, clicks));
    // Puts the found clicks in place of the file's own, so that the check judges the search's
    // work.
    level.solution = clicks;
    EXPECT_TRUE(checkLevelProof(level).empty()) << joined(checkLevelProof(level));

    // Three clicks cannot destroy the nine cubes level 6 asks for.
    options.maxClicks = 3;
    EXPECT_FALSE(searchClicks(level.start, level.target, options, clicks));
}

TEST(LevelSearch, ExploresSymmetricPatternsWithTheLevelsCounts) {
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelFile(levelPath(22), level, error)) << error;
    // Level 22 is entry 21, as the rows of allowances count from 0.
    const LevelAllowance& allowance = levelAllowances[21];
    ExploreGoal goal;
    goal.targetCubes = allowance.targetCubes;
    goal.colours = allowance.colours;
    ExploreOptions options;
    options.symmetry = SYMMETRY_FULL;
    options.minGroups = 1;
    options.maxGroups = 2;
    options.maxClicks = allowance.spirit;
    options.tries = 20000;
    options.results = 3;
    const std::vector<ExploreResult> results = exploreClicks(level.start, goal, options);
    // Without a result the loop below would check nothing and the test would still pass.
    ASSERT_FALSE(results.empty());
    for (const ExploreResult& result : results) {
        EXPECT_LE(static_cast<int>(result.clicks.size()), allowance.spirit);
        // The result's own outcome serves as the target here. The replay then tells whether the
        // clicks are all playable and lead to the tower that the search claims.
        const ReplayResult replay = replayClicks(level.start, result.outcome, result.clicks);
        EXPECT_EQ(replay.clicksPlayed, static_cast<int>(result.clicks.size()));
        EXPECT_EQ(countCubes(replay.final), allowance.targetCubes);
        int asymmetric = 0;
        for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
            for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
                const int colour = replay.final[column][row];
                // Equality with the column 7 further on, taken round all 28, makes the four
                // quarters of the tower alike.
                asymmetric += colour != replay.final[(column + 7) % 28][row];
                // Mirrors the tower about column 0: column 1 pairs with 27, and 14 with itself.
                // The remainder turns the 28 that column 0 would give back into 0, inside the
                // grid.
                asymmetric += colour != replay.final[(28 - column) % 28][row];
                asymmetric += colour != result.outcome[column][row];
            }
        EXPECT_EQ(asymmetric, 0) << formatClicks(result.clicks);
    }
}
