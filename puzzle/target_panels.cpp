/*
 * Draws the tower's target as four panels, one per face, into the in-game options texture. The
 * overload that takes only the target locks both textures and passes their pixels to the other
 * one, which builds each panel row from the stone frame and colour tiles of the options atlas and
 * compares it with the canvas. The rectangle it returns encloses every pixel written and goes to
 * the unlock call, so an unchanged target reports an empty change.
 */
#include "puzzle/tower.h"

#include <algorithm>

namespace {

constexpr int PANEL_COUNT = 4;
constexpr int panelOriginX[PANEL_COUNT] = {0, 0, 256, 256};
constexpr int panelOriginY[PANEL_COUNT] = {0, 256, 0, 256};

// Stone frame and colour tiles in the options atlas.
constexpr int FRAME_LEFT = 0;
constexpr int FRAME_TOP = 295;
constexpr int FRAME_WIDTH = 166;
constexpr int FRAME_HEIGHT = 217;
constexpr int TILE_LEFT = 171;
constexpr int TILE_WIDTH = 16;
constexpr int TILE_HEIGHT = 15;
// Indexed by colour. Entry 0 is a filler, as empty cells are skipped before the lookup and leave
// the stone showing.
constexpr int tileTop[9] = {0, 430, 412, 393, 375, 357, 339, 321, 303};

// Where the tiles of a panel start and how far apart they lie.
constexpr int GRID_LEFT = 15;
constexpr int GRID_TOP = 22;
constexpr int GRID_STEP_X = 17;
constexpr int GRID_STEP_Y = 18;

// The canvas must reach the far corner of the last panel: 256 + 166 = 422 by 256 + 217 = 473
// pixels. Anything smaller is refused before drawing, so the copies need no bounds checks.
constexpr int CANVAS_NEEDED_WIDTH = 256 + FRAME_WIDTH;
constexpr int CANVAS_NEEDED_HEIGHT = 256 + FRAME_HEIGHT;
constexpr int SOURCE_NEEDED_WIDTH = TILE_LEFT + TILE_WIDTH;
constexpr int SOURCE_NEEDED_HEIGHT = FRAME_TOP + FRAME_HEIGHT;

// The pitch counts 32-bit pixels, not bytes, since it is added to a pixel pointer as it stands.
bool holds(const PixelCanvas& canvas, int width, int height) {
    return canvas.pixels != nullptr && canvas.width >= width && canvas.height >= height &&
           canvas.pitch >= canvas.width;
}

// Widens changed to hold the pixels first..last of a row.
void widen(PixelRect& changed, int first, int last, int y) {
    // A rectangle with right <= left counts as empty and is replaced, not merged. last is
    // inclusive while right and bottom are exclusive: pixels 10 to 12 of row 5 give {10, 5, 13,
    // 6}.
    if (changed.right <= changed.left) {
        changed = {first, y, last + 1, y + 1};
        return;
    }
    changed = {std::min(changed.left, first), std::min(changed.top, y),
               std::max(changed.right, last + 1), std::max(changed.bottom, y + 1)};
}

} // namespace

PixelRect composeTargetPanels(const PixelCanvas& canvas, const PixelCanvas& source,
                              const ColourGrid& target) {
    PixelRect changed;
    if (!holds(canvas, CANVAS_NEEDED_WIDTH, CANVAS_NEEDED_HEIGHT) ||
        !holds(source, SOURCE_NEEDED_WIDTH, SOURCE_NEEDED_HEIGHT)) {
        return changed;
    }
    // Each row of a panel is made whole, the tiles over the stone frame, and only the pixels
    // that differ from what the canvas holds are written.
    uint32_t row[FRAME_WIDTH];
    for (int panel = 0; panel < PANEL_COUNT; ++panel) {
        const int originX = panelOriginX[panel];
        const int originY = panelOriginY[panel];
        for (int y = 0; y < FRAME_HEIGHT; ++y) {
            std::copy_n(source.pixels + (FRAME_TOP + y) * source.pitch + FRAME_LEFT, FRAME_WIDTH,
                        row);
            const int gridY = y - GRID_TOP;
            const int tileRow = gridY >= 0 ? gridY / GRID_STEP_Y : TOWER_ROWS;
            const int tileY = gridY >= 0 ? gridY % GRID_STEP_Y : TILE_HEIGHT;
            for (int k = 0; k < 8 && tileRow < TOWER_ROWS && tileY < TILE_HEIGHT; ++k) {
                // The same columns as the face in front shows when picking, corner columns
                // included: panel 3 ends with (21 + 7) % 28 = 0.
                const CrystalColor colour = target[(7 * panel + k) % TOWER_COLUMNS][tileRow];
                if (colour < COLOUR_BLACK || colour > COLOUR_RED) {
                    continue;
                }
                std::copy_n(source.pixels + (tileTop[colour] + tileY) * source.pitch + TILE_LEFT,
                            TILE_WIDTH, row + GRID_LEFT + GRID_STEP_X * k);
            }
            uint32_t* shown = canvas.pixels + (originY + y) * canvas.pitch + originX;
            int first = 0;
            while (first < FRAME_WIDTH && shown[first] == row[first]) {
                ++first;
            }
            if (first == FRAME_WIDTH) {
                continue;
            }
            int last = FRAME_WIDTH - 1;
            // Needs no lower bound: the pixel at first is known to differ, so the search stops
            // there at the latest.
            while (shown[last] == row[last]) {
                --last;
            }
            std::copy(row + first, row + last + 1, shown + first);
            widen(changed, originX + first, originX + last, originY + y);
        }
    }
    return changed;
}

void composeTargetPanels(const ColourGrid& target) {
    PixelCanvas canvas;
    PixelCanvas source;
    if (!lockTexturePixels(TEXTURE_INGAMEOPTIONS, canvas)) {
        return;
    }
    if (!lockTexturePixels(TEXTURE_OPTIONS, source, PIXELS_READ_ONLY)) {
        const PixelRect nothing;
        // The first lock is already held and has to be released; the empty rectangle tells the
        // unlock that nothing changed.
        unlockTexturePixels(TEXTURE_INGAMEOPTIONS, &nothing);
        return;
    }
    // Only what this tower's targets changed goes to the driver, and nothing of the atlas.
    const PixelRect changed = composeTargetPanels(canvas, source, target);
    unlockTexturePixels(TEXTURE_OPTIONS);
    unlockTexturePixels(TEXTURE_INGAMEOPTIONS, &changed);
}
