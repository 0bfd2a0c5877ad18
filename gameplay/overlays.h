#pragma once
// The 2D layer over the gameplay scene: the cursor, the hint, pause and help, the undo flash and
// the overlays that open and close a tower.

#include <cstdint>

extern int32_t undoFlashAlpha; // 0..255, alpha of the white flash after an undo
