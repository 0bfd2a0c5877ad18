#include "puzzle/levels.h"
#include "puzzle/tower.h"

TowerMusic buildTower() {
    static ColourGrid start;
    static ColourGrid target;
    const TowerMusic music = selectLevel(start, target);
    loadTowerColours(start, target);
    composeTargetPanels(target);
    return music;
}
