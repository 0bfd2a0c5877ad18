#include "puzzle/levels.h"
#include "puzzle/tower.h"

void buildTower() {
    static ColourGrid start;
    static ColourGrid target;
    selectLevel(start, target);
    loadTowerColours(start, target);
    composeTargetPanels(target);
}
