#include "gameplay/column_drop.h"

#include "audio/audio.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "clock/frame_clock.h"

void animateDrops() {
    advanceDrops(towerGrid, dropSlots, DROP_SPEED * frameFactor);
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
