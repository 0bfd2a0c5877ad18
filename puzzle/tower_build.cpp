/*
 * Builds a tower from a level; the selection must run first, since it fills the two grids the
 * later calls read.
 */
#include "puzzle/levels.h"
#include "puzzle/tower.h"

BuiltTower buildTower(Tower& tower, GameProgress& game, const GivenTower* given) {
    ColourGrid start;
    ColourGrid target;
    BuiltTower built;
    built.musicToStart =
        given ? selectGivenTower(game, *given, start, target) : selectLevel(game, start, target);
    loadTowerColours(tower, start, target);
    composeTargetPanels(target);
    return built;
}
