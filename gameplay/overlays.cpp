#include "gameplay/overlays.h"

int32_t undoFlashAlpha = 0;
