#include "puzzle/levels.h"
#include "puzzle/tower.h"

BuiltTower buildTower(Tower& tower, GameProgress& game) {
    ColourGrid start;
    ColourGrid target;
    BuiltTower built;
    built.musicToStart = selectLevel(game, start, target);
    loadTowerColours(tower, start, target);
    composeTargetPanels(target);
    return built;
}
