#pragma once
// Design aids of the level tool, over the quick model: a beam search for click sequences that turn
// a start tower into a target, and a random exploration of symmetric click patterns that give a
// tower with a level's number of cubes and colours.

#include <vector>

#include "tools/levels/level_file.h"

struct SearchOptions {
    int beamWidth = 2000;
    int maxClicks = 0; // 0: the level's spirit
};

// Looks for a click sequence of at most maxClicks from start to target; a sequence that uses
// every click must complete the tower with its last click, before any drop. Returns false when
// the beam finds none (which does not prove that none exists).
bool searchClicks(const LevelGrid& start, const LevelGrid& target, const SearchOptions& options,
                  std::vector<LevelClick>& clicks);

// The symmetry a pattern of clicks keeps: every click is repeated on the columns the symmetry
// maps its column to.
enum SymmetryKind {
    SYMMETRY_NONE,
    SYMMETRY_MIRROR, // column c and column -c: faces 0 and 3, and faces 1 and 2, mirror each other
    SYMMETRY_TURN2,  // half a turn: column c and column c + 14
    SYMMETRY_TURN4,  // quarter turns: every face alike
    SYMMETRY_FULL,   // quarter turns and the mirror: every face alike and mirrored in itself
};

struct ExploreOptions {
    SymmetryKind symmetry = SYMMETRY_FULL;
    int minGroups = 1; // click groups (one click and its images) per pattern
    int maxGroups = 4;
    int maxClicks = 0; // the level's spirit
    int tries = 100000;
    int results = 10;
    unsigned seed = 1;
};

struct ExploreGoal {
    int targetCubes = 0;
    unsigned colours = 0; // bit c: colour c appears in the start or the outcome
};

struct ExploreResult {
    std::vector<LevelClick> clicks;
    LevelGrid outcome = {};
};

// Random click patterns from start that keep the symmetry (the outcome too must keep it) and
// end with the goal's number of cubes and colours; distinct outcomes only. A pattern that uses
// every click of maxClicks must complete its outcome with the last click, before any drop.
std::vector<ExploreResult> exploreClicks(const LevelGrid& start, const ExploreGoal& goal,
                                         const ExploreOptions& options);
