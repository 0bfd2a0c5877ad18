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

} // namespace

TowerMusic selectLevel(GameProgress& game, ColourGrid& start, ColourGrid& target) {
    if (game.inGame == 0) {
        game.firstTower = true;
        game.counters = GameCounters{};
        for (int column = 0; column < TOWER_COLUMNS; ++column) {
            for (int row = 0; row < TOWER_ROWS; ++row) {
                start[column][row] = menuTowerGrid[column][row];
                target[column][row] = menuTowerGrid[column][row];
            }
        }
        return TOWER_MUSIC_MENU;
    }

    int level = FIRST_LEVEL;
    TowerMusic music = TOWER_MUSIC_NONE;
    if (game.firstTower) {
        music = TOWER_MUSIC_GAME;
        for (bool& played : game.levelPlayed) {
            played = false;
        }
        game.levelPlayed[FIRST_LEVEL - 1] = true;
        game.firstTower = false;
        game.counters.lives = STARTING_LIVES;
        game.counters.score = 0;
        game.counters.towersLeft = TOWERS_PER_GAME;
        game.helpHintActive = true;
    } else {
        game.helpHintActive = false;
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
