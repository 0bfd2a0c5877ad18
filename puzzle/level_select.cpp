#include "platform/os/random.h"
#include "puzzle/levels.h"

namespace {

constexpr int FIRST_LEVEL = 1;
constexpr int MOST_FAILED_DRAWS = 5001;
constexpr int32_t STARTING_LIVES = 3;

int drawUnplayedLevel(bool (&levelPlayed)[LEVEL_COUNT]) {
    int failedDraws = 0;
    for (;;) {
        const int r1 = platform::nextRandom();
        const int r2 = platform::nextRandom();
        const int level = (r1 * r2) % LEVEL_COUNT + 1;
        if (!levelPlayed[level - 1]) {
            levelPlayed[level - 1] = true;
            return level;
        }
        if (++failedDraws >= MOST_FAILED_DRAWS) {
            return FIRST_LEVEL; // every level used: play the first again, unmarked
        }
    }
}

// What every tower of a game sets before its grids: the first starts the game's counters, its
// level list and its music and shows the help hint; every later one puts the hint away.
TowerMusic startGameTower(GameProgress& game, int32_t towersLeft) {
    if (!game.firstTower) {
        game.helpHintActive = false;
        return TOWER_MUSIC_NONE;
    }
    for (bool& played : game.levelPlayed) {
        played = false;
    }
    game.firstTower = false;
    game.counters.lives = STARTING_LIVES;
    game.counters.score = 0;
    game.counters.towersLeft = towersLeft;
    game.helpHintActive = true;
    return TOWER_MUSIC_GAME;
}

void copyGrids(const ColourGrid& fromStart, const ColourGrid& fromTarget, ColourGrid& start,
               ColourGrid& target) {
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            start[column][row] = fromStart[column][row];
            target[column][row] = fromTarget[column][row];
        }
    }
}

} // namespace

TowerMusic selectLevel(GameProgress& game, ColourGrid& start, ColourGrid& target) {
    if (game.inGame == 0) {
        game.firstTower = true;
        game.counters = GameCounters{};
        copyGrids(menuTowerGrid, menuTowerGrid, start, target);
        return TOWER_MUSIC_MENU;
    }

    int level = FIRST_LEVEL;
    const bool first = game.firstTower;
    const TowerMusic music = startGameTower(game, TOWERS_PER_GAME);
    if (first) {
        game.levelPlayed[FIRST_LEVEL - 1] = true;
    } else {
        level = drawUnplayedLevel(game.levelPlayed);
    }

    const LevelRecord& record = LevelTable[level - 1];
    game.counters.spirit = record.spirit;
    game.counters.timeLeft = record.time;
    game.counters.levelNumber = record.number;
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            start[column][row] = record.start[column * TOWER_ROWS + row];
            target[column][row] = record.target[column * TOWER_ROWS + row];
        }
    }
    return music;
}

TowerMusic selectGivenTower(GameProgress& game, const GivenTower& given, ColourGrid& start,
                            ColourGrid& target) {
    // A run of given towers has no count of towers left: it goes on while the lives last.
    const TowerMusic music = startGameTower(game, 0);
    game.counters.spirit = given.spirit;
    game.counters.timeLeft = given.time;
    game.counters.levelNumber = given.number;
    copyGrids(*given.start, *given.target, start, target);
    return music;
}
