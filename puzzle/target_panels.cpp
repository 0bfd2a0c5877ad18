/*
 * Paints the target tower as four flat panels, one for each side, by copying pixels from one
 * texture to another. The overload that takes only the target locks both textures and passes their
 * pixels on; the other checks the sizes once, then lays down each panel's frame and puts the
 * colour tiles over it.
 */
#include "puzzle/tower.h"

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
// Indexed by colour. Entry 0 only fills the place of the empty colour, which is never painted.
constexpr int tileTop[9] = {0, 430, 412, 393, 375, 357, 339, 321, 303};

// Where the tiles of a panel start and how far apart they lie.
constexpr int GRID_LEFT = 15;
constexpr int GRID_TOP = 22;
constexpr int GRID_STEP_X = 17;
constexpr int GRID_STEP_Y = 18;

// copyRect does no clipping, so these sizes must cover the furthest pixel touched: 256 + 166 = 422
// by 256 + 217 = 473 here, and 187 by 512 in the source.
constexpr int CANVAS_NEEDED_WIDTH = 256 + FRAME_WIDTH;
constexpr int CANVAS_NEEDED_HEIGHT = 256 + FRAME_HEIGHT;
constexpr int SOURCE_NEEDED_WIDTH = TILE_LEFT + TILE_WIDTH;
constexpr int SOURCE_NEEDED_HEIGHT = FRAME_TOP + FRAME_HEIGHT;

bool holds(const PixelCanvas& canvas, int width, int height) {
    return canvas.pixels != nullptr && canvas.width >= width && canvas.height >= height &&
           canvas.pitch >= canvas.width;
}

void copyRect(const PixelCanvas& to, int toX, int toY, const PixelCanvas& from, int fromX,
              int fromY, int width, int height) {
    for (int y = 0; y < height; ++y) {
        // The pitch counts pixels, not bytes, because it is added to a uint32_t pointer.
        const uint32_t* source = from.pixels + (fromY + y) * from.pitch + fromX;
        uint32_t* destination = to.pixels + (toY + y) * to.pitch + toX;
        for (int x = 0; x < width; ++x) {
            destination[x] = source[x];
        }
    }
}

} // namespace

void composeTargetPanels(const PixelCanvas& canvas, const PixelCanvas& source,
                         const ColourGrid& target) {
    if (!holds(canvas, CANVAS_NEEDED_WIDTH, CANVAS_NEEDED_HEIGHT) ||
        !holds(source, SOURCE_NEEDED_WIDTH, SOURCE_NEEDED_HEIGHT)) {
        return;
    }
    for (int panel = 0; panel < PANEL_COUNT; ++panel) {
        const int originX = panelOriginX[panel];
        const int originY = panelOriginY[panel];
        copyRect(canvas, originX, originY, source, FRAME_LEFT, FRAME_TOP, FRAME_WIDTH,
                 FRAME_HEIGHT);
        for (int k = 0; k < 8; ++k) {
            // Neighbouring panels both show their common corner column: panel 0 ends with column 7
            // and panel 1 starts with it. Panel 3 ends at 28 % 28 = 0.
            const int column = (7 * panel + k) % TOWER_COLUMNS;
            for (int row = 0; row < TOWER_ROWS; ++row) {
                const CrystalColor colour = target[column][row];
                // Also keeps the tileTop index in range; the bare frame shows through.
                if (colour < COLOUR_BLACK || colour > COLOUR_RED) {
                    continue;
                }
                // The last tile starts at 134, 184 within the panel and ends at 150, 199, still
                // inside the frame.
                copyRect(canvas, originX + GRID_LEFT + GRID_STEP_X * k,
                         originY + GRID_TOP + GRID_STEP_Y * row, source, TILE_LEFT, tileTop[colour],
                         TILE_WIDTH, TILE_HEIGHT);
            }
        }
    }
}

void composeTargetPanels(const ColourGrid& target) {
    PixelCanvas canvas;
    PixelCanvas source;
    if (!lockTexturePixels(TEXTURE_INGAMEOPTIONS, canvas)) {
        return;
    }
    if (!lockTexturePixels(TEXTURE_OPTIONS, source)) {
        // The first lock is already held and has to be released on this way out too.
        unlockTexturePixels(TEXTURE_INGAMEOPTIONS);
        return;
    }
    composeTargetPanels(canvas, source, target);
    unlockTexturePixels(TEXTURE_OPTIONS);
    unlockTexturePixels(TEXTURE_INGAMEOPTIONS);
}
