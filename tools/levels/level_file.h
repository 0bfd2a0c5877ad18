#pragma once
// Level files: the text form in which the levels are kept under data/levels/. Read by the level
// compiler at build time, so this needs nothing of the game library.
//
//   # comment lines start with '#'
//   spirit N
//   time N
//   start            then ten lines of 28 digits, tower row 0 first, digit k = column k
//   target           then ten lines of 28 digits
//   solution         then one line of clicks "column:row ...", the row at the moment of the click

#include <cstdint>
#include <string>
#include <vector>

constexpr int LEVEL_FILE_COLUMNS = 28;
constexpr int LEVEL_FILE_ROWS = 10;
constexpr int LEVEL_FILE_MAX_COLOUR = 8;

using LevelGrid = int32_t[LEVEL_FILE_COLUMNS][LEVEL_FILE_ROWS]; // [column][row]

struct LevelClick {
    int column = 0;
    int row = 0;
    bool operator==(const LevelClick&) const = default;
};

struct LevelFile {
    int32_t spirit = 0;
    int32_t time = 0;
    LevelGrid start = {};
    LevelGrid target = {};
    std::vector<LevelClick> solution;
    std::vector<std::string> comments; // the text of each comment line, without the '#'
    // Where each grid row and the solution stood in the file, for messages.
    int startLines[LEVEL_FILE_ROWS] = {};
    int targetLines[LEVEL_FILE_ROWS] = {};
    int solutionLine = 0;
};

// Reads the text of one level file. On failure returns false and sets the 1-based line of the
// fault (0 when the fault is the end of the text, e.g. a missing section) and a message.
bool parseLevelText(const std::string& text, LevelFile& level, int& errorLine, std::string& error);

// Checks the rules every level obeys: both grids are stacks resting on the bottom row, the
// target has a colour only where the start has a cube, colours lie in 0..8, and every click of
// the solution lies inside the tower. Returns false with the line and message of the first fault.
bool checkLevelRules(const LevelFile& level, int& errorLine, std::string& error);

// Reads the whole text of a level file. Only a regular file of at most LEVEL_FILE_MAX_BYTES is
// read (a folder or a pipe is refused at once, without waiting); the message names the path and
// what is wrong with it.
constexpr long LEVEL_FILE_MAX_BYTES = 1 << 20;
bool readLevelText(const std::string& path, std::string& text, std::string& error);

// Reads and checks a file; the message names the file and line ("path:line: message").
bool loadLevelFile(const std::string& path, LevelFile& level, std::string& error);

// The text form of a level, as parseLevelText reads it back; comments come first.
std::string formatLevelText(const LevelFile& level);

// Writes the text form to a file beside path and then moves it over path, so that a write that
// fails leaves the old file as it was. The message names the file.
bool saveLevelFile(const std::string& path, const LevelFile& level, std::string& error);

// "c:r c:r ..." and its inverse; the parser returns false on anything else.
std::string formatClicks(const std::vector<LevelClick>& clicks);
bool parseClicks(const std::string& text, std::vector<LevelClick>& clicks, std::string& error);

int countCubes(const LevelGrid& grid);
