/*
 * Selects a level's start and target colours, loads them into the tower, then paints its panels.
 */
#include "puzzle/levels.h"
#include "puzzle/tower.h"

BuiltTower buildTower() {
    static ColourGrid start;
    static ColourGrid target;
    BuiltTower built;
    built.musicToStart = selectLevel(start, target);
    loadTowerColours(start, target);
    composeTargetPanels(target);
    return built;
}
