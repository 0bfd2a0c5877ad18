// Weak stand-ins for the tower grid and the cube templates; the puzzle room's own definitions
// replace them when linked.
#include "puzzle/tower.h"

__attribute__((weak)) TowerGrid towerGrid;
__attribute__((weak)) CubeTemplate cubeTemplates[9][4];
__attribute__((weak)) void buildCubeTemplates() {}
