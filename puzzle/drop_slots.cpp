#include "puzzle/drop_slots.h"

DropSlot dropSlots[DROP_SLOT_COUNT];

void requestDrop(int32_t slot, int32_t column, int32_t row) {
    if (slot < 0 || slot >= DROP_SLOT_COUNT) {
        return;
    }
    DropSlot& drop = dropSlots[slot];
    drop.active = true;
    drop.column = column;
    drop.row = row;
    drop.progress = 0.0f;
}

bool anyDropActive() {
    for (const DropSlot& drop : dropSlots) {
        if (drop.active) {
            return true;
        }
    }
    return false;
}

void resetDropSlots() {
    for (DropSlot& drop : dropSlots) {
        drop.active = false;
        drop.landingPending = false;
    }
}
