#pragma once
// Design aids of the level tool: a beam search for click sequences that turn a start tower into a
// target, over the quick model.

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
