#pragma once
// The check of a level file, shared by the level tool and the test suite: the grid rules, the
// level's row of the table of allowances, and its proof replayed through the game's click rule
// and column drop.

#include <string>
#include <vector>

#include "tools/levels/level_file.h"

struct LevelAllowance {
    int spirit;
    int time;
    unsigned colours; // bit c set: colour c appears in the start or the target
    int startCubes;
    int targetCubes;
};

constexpr int LEVEL_ALLOWANCE_COUNT = 30;
extern const LevelAllowance levelAllowances[LEVEL_ALLOWANCE_COUNT]; // index = level number - 1

// The number in a file name "levelNN.txt" (01..30), or 0 when the name is not of that form.
int levelNumberFromPath(const std::string& path);

unsigned coloursUsed(const LevelFile& level);
std::string describeColours(unsigned colours); // "1, 2, 3"

// What one replay of a click sequence showed.
struct ReplayResult {
    int clicksPlayed = 0;         // clicks applied before the replay stopped
    int emptyClick = -1;          // index of a click that found no cube there; the replay stops
    int firstComplete = -1;       // index of the first click after which the tower was complete
    bool completeAtClick = false; // complete right after the last click, before any drop
    LevelGrid final = {};         // the colours once every drop has landed
};

// Builds the tower from start and target, plays the clicks through the game's click rule and
// runs the column drops to rest after each, watching the completion test as the game does in
// every frame.
ReplayResult replayClicks(const LevelGrid& start, const LevelGrid& target,
                          const std::vector<LevelClick>& clicks);

// Each returns the problems found, one sentence each; empty means the level passes.
std::vector<std::string> checkLevelAllowance(const LevelFile& level, int number);
std::vector<std::string> checkLevelProof(const LevelFile& level);
// Reads the file (syntax and grid rules), then both checks above; the level number comes from
// the file name.
std::vector<std::string> checkLevelFile(const std::string& path);
