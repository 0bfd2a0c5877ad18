#include "gameplay/column_drop.h"

#include "audio/audio.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"

void animateDrops(float seconds, TowerGrid& grid, DropSlots& drops) {
    // The falling cubes move in every frame of a drop, each in its drop's column.
    for (const DropSlot& drop : drops) {
        if (drop.active) {
            for (int row = 0; row < TOWER_ROWS; ++row) {
                markTowerCellChanged(drop.column, row);
            }
        }
    }
    advanceDrops(grid, drops, DROP_SPEED * seconds);
}

void playLandingSounds(DropSlots& drops) {
    for (DropSlot& drop : drops) {
        if (drop.landingPending && !drop.active) {
            drop.landingPending = false;
            playSound(SOUND_CUBES_LAND);
        }
    }
}
