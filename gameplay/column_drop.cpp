#include "gameplay/column_drop.h"

#include "audio/audio.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"

void animateDrops(float seconds) {
    advanceDrops(towerGrid, dropSlots, DROP_SPEED * seconds);
    markTowerChanged(); // the falling cubes move in every frame of a drop
}

void playLandingSounds() {
    for (DropSlot& drop : dropSlots) {
        if (drop.landingPending && !drop.active) {
            drop.landingPending = false;
            playSound(SOUND_CUBES_LAND);
        }
    }
}
