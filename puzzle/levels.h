#pragma once
// The level table, the game counters and the choice of the next tower's level.

#include <cstddef>
#include <cstdint>

#include "puzzle/tower.h"

constexpr int LEVEL_COUNT = 30;
constexpr int32_t TOWERS_PER_GAME = 20;

// One level as stored in the program: little-endian 32-bit fields, grids column by column
// (entry column x 10 + row).
struct LevelRecord {
    int32_t spirit;
    int32_t time;
    int32_t number;
    int32_t reserved;
    int32_t start[TOWER_COLUMNS * TOWER_ROWS];
    int32_t target[TOWER_COLUMNS * TOWER_ROWS];
};
static_assert(sizeof(LevelRecord) == 2256 && offsetof(LevelRecord, start) == 16 &&
              offsetof(LevelRecord, target) == 1136);

extern const LevelRecord LevelTable[LEVEL_COUNT]; // made by the build from data/levels/

struct GameCounters {
    int32_t lives = 0;
    int32_t spirit = 0;
    int32_t timeLeft = 0;
    int32_t score = 0;
    int32_t towersLeft = 0;
    int32_t levelNumber = 0;
};
// The towers a game's counters show completed.
constexpr int32_t towersCompleted(const GameCounters& counters) {
    return TOWERS_PER_GAME - counters.towersLeft;
}

// What a completed tower adds to the score: the time left, and ten points for every point of
// spirit left. The TOWER READY screen shows the two parts and adds their sum.
struct TowerBonus {
    int32_t time = 0;
    int32_t spirit = 0;
    constexpr int32_t total() const { return time + spirit; }
};
constexpr TowerBonus towerBonus(const GameCounters& counters) {
    // Wraps as 32-bit arithmetic would rather than overflow; no real spirit comes near.
    return {counters.timeLeft, static_cast<int32_t>(static_cast<uint32_t>(counters.spirit) * 10u)};
}

// A game's way through its towers: what the level choice reads and sets. The click, undo and
// clock rules move the counters; the new-game transition sets inGame and firstTower.
struct GameProgress {
    GameCounters counters;
    int32_t inGame = 0;          // 1 while a game runs; 0 asks for the menu's black tower
    bool firstTower = false;     // the next tower is the first one of a new game
    bool helpHintActive = false; // show the blinking help hint
    bool levelPlayed[LEVEL_COUNT] = {};
};

// The track a new tower asks for; the caller starts it. Values as the audio's tracks.
enum TowerMusic : int32_t { TOWER_MUSIC_NONE = -1, TOWER_MUSIC_MENU = 0, TOWER_MUSIC_GAME = 1 };

// Fills the two grids of the next tower and sets the game's counters and flags; says which music
// starts with it. With inGame 0 the menu's tower: all black, the counters 0, firstTower armed.
TowerMusic selectLevel(GameProgress& game, ColourGrid& start, ColourGrid& target);

// A tower given whole in place of a level (a generated one): its grids, which obey the levels'
// rules, its allowances and the number the HUD shows for it.
struct GivenTower {
    const ColourGrid* start = nullptr;
    const ColourGrid* target = nullptr;
    int32_t spirit = 0;
    int32_t time = 0;
    int32_t number = 0;
};
// As selectLevel does for a game's first or later tower, with the given tower where the level
// would be and no towers left to count. For a game in play.
TowerMusic selectGivenTower(GameProgress& game, const GivenTower& given, ColourGrid& start,
                            ColourGrid& target);

// What a built tower asks of its caller: the music to start with it, if any.
struct BuiltTower {
    TowerMusic musicToStart = TOWER_MUSIC_NONE;
};

// Clears the tower, takes the game's next level from selectLevel (or the given tower from
// selectGivenTower), places its cubes and paints the target panels.
BuiltTower buildTower(Tower& tower, GameProgress& game, const GivenTower* given = nullptr);
