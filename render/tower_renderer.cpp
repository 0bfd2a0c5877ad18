#include "render/tower_renderer.h"

#include <cstring>

#include "devices/window_devices.h"
#include "graphics/graphics_resources.h"
#include "graphics/passes.h"
#include "settings/settings.h"

// Each band draws the side farthest from the camera first, and each cube's faces far to near.
const DrawBand drawBands[DRAW_BAND_COUNT] = {
    {0.0f,
     0.9f,
     {{21, 14}, {22, 27}, {13, 8}, {0, 7}},
     {FACE_TOP, FACE_BACK, FACE_LEFT, FACE_RIGHT, FACE_FRONT, FACE_BOTTOM}},
    {0.9f,
     1.4f,
     {{22, 27}, {21, 14}, {13, 8}, {0, 7}},
     {FACE_TOP, FACE_LEFT, FACE_BACK, FACE_FRONT, FACE_RIGHT, FACE_BOTTOM}},
    {1.4f,
     1.58f,
     {{22, 27}, {21, 14}, {0, 7}, {13, 8}},
     {FACE_TOP, FACE_LEFT, FACE_BACK, FACE_FRONT, FACE_RIGHT, FACE_BOTTOM}},
    {1.58f,
     1.7f,
     {{0, 7}, {27, 22}, {21, 14}, {8, 13}},
     {FACE_TOP, FACE_FRONT, FACE_LEFT, FACE_BACK, FACE_RIGHT, FACE_BOTTOM}},
    {1.7f,
     2.5f,
     {{0, 7}, {27, 22}, {8, 13}, {21, 14}},
     {FACE_TOP, FACE_FRONT, FACE_LEFT, FACE_RIGHT, FACE_BACK, FACE_BOTTOM}},
    {2.5f,
     3.2f,
     {{0, 7}, {27, 22}, {8, 13}, {21, 14}},
     {FACE_TOP, FACE_FRONT, FACE_LEFT, FACE_RIGHT, FACE_BACK, FACE_BOTTOM}},
    {3.2f,
     4.5f,
     {{7, 0}, {8, 13}, {27, 22}, {14, 21}},
     {FACE_TOP, FACE_FRONT, FACE_RIGHT, FACE_LEFT, FACE_BACK, FACE_BOTTOM}},
    {4.5f,
     4.6f,
     {{7, 0}, {8, 13}, {14, 21}, {27, 22}},
     {FACE_TOP, FACE_FRONT, FACE_RIGHT, FACE_BACK, FACE_LEFT, FACE_BOTTOM}},
    {4.6f,
     4.7f,
     {{8, 13}, {7, 0}, {14, 21}, {27, 22}},
     {FACE_TOP, FACE_RIGHT, FACE_FRONT, FACE_BACK, FACE_LEFT, FACE_BOTTOM}},
    {4.7f,
     4.9f,
     {{8, 13}, {7, 0}, {14, 21}, {22, 27}},
     {FACE_TOP, FACE_RIGHT, FACE_FRONT, FACE_BACK, FACE_LEFT, FACE_BOTTOM}},
    {4.9f,
     10.0f,
     {{14, 21}, {13, 8}, {22, 27}, {7, 0}},
     {FACE_TOP, FACE_BACK, FACE_RIGHT, FACE_LEFT, FACE_FRONT, FACE_BOTTOM}},
};

namespace {

constexpr int FACE_VERTICES = 6;

// What the renderer holds for the run: the band orders, made once, what the last build of the
// tower buffer wrote with the marks of what changed since, and the gameplay camera last set.
struct Renderer {
    uint16_t bandIndices[DRAW_BAND_COUNT][TOWER_DRAWN_VERTICES] = {};
    uint16_t bandCells[DRAW_BAND_COUNT][TOWER_CELLS] = {}; // each band's cell slots, in draw order
    bool bandOrdersReady = false;
    bool trackingChanges = false;
    bool towerChanged = true;
    bool cellChanged[TOWER_CELLS] = {};
    int changedCells = 0;
    int builtBand = -1; // the band of the last build's runs; -1 when none
    const platform::VertexBuffer* builtBuffer = nullptr;
    const TowerGrid* builtGrid = nullptr;
    int builtTriangles = 0;
    TowerDrawRuns drawRuns;
    TowerBuild build;
    TowerTransforms transforms;
};
Renderer renderer;

} // namespace

// Neighbouring bands share their end value and the search takes the first match, so 0.9 gives band
// 0 and 0.95 gives band 1. Below 0, above 10 or for NaN no interval matches and the result is -1.
int drawBandIndex(float angle) {
    for (int i = 0; i < DRAW_BAND_COUNT; ++i) {
        if (angle >= drawBands[i].from && angle <= drawBands[i].to) {
            return i;
        }
    }
    return -1;
}

// The limits lie midway between the rest angles, 1.57125 apart: 1.571 falls between 0.785625 and
// 2.356875 and gives 1, 4.713 gives 3. From 5.499375 on the turn is nearly complete, so side 0 is
// in front again.
int32_t frontSideOf(float angle) {
    if (angle < 0.785625f) {
        return 0;
    }
    if (angle < 2.356875f) {
        return 1;
    }
    if (angle < 3.928125f) {
        return 2;
    }
    if (angle < 5.499375f) {
        return 3;
    }
    return 0;
}

void writeTowerVertices(const TowerGrid& grid, CubeVertex* out) {
    std::memcpy(out, &grid[0][0], TOWER_VB_VERTICES * sizeof(CubeVertex));
}

namespace {

constexpr int CELL_VERTICES = CUBE_VERTICES + 1; // the colours' place, then the cube

int slotOf(int column, int row) {
    return column * TOWER_ROWS + row;
}

// Each band draws its runs of columns one after another, row by row within a run.
void fillBandOrders() {
    for (int band = 0; band < DRAW_BAND_COUNT; ++band) {
        const CubeFace* faces = drawBands[band].faces;
        int k = 0;
        for (const ColumnRun& run : drawBands[band].runs) {
            const int step = run.last >= run.first ? 1 : -1;
            for (int row = 0; row < TOWER_ROWS; ++row) {
                for (int column = run.first;; column += step) {
                    const int slot = slotOf(column, row);
                    renderer.bandCells[band][k] = static_cast<uint16_t>(slot);
                    uint16_t* out = &renderer.bandIndices[band][k * CUBE_VERTICES];
                    for (int f = 0; f < 6; ++f) {
                        for (int i = 0; i < FACE_VERTICES; ++i) {
                            *out++ = static_cast<uint16_t>(slot * CELL_VERTICES + 1 +
                                                           faces[f] * FACE_VERTICES + i);
                        }
                    }
                    ++k;
                    if (column == run.last) {
                        break;
                    }
                }
            }
        }
    }
    renderer.bandOrdersReady = true;
}

} // namespace

const uint16_t* towerBandIndices() {
    if (!renderer.bandOrdersReady) {
        fillBandOrders();
    }
    return &renderer.bandIndices[0][0];
}

int writeTowerDrawRuns(const TowerGrid& grid, float angle, TowerDrawRuns& out) {
    out.count = 0;
    const int band = drawBandIndex(angle);
    if (band < 0) {
        return 0;
    }
    if (!renderer.bandOrdersReady) {
        fillBandOrders();
    }
    // Which cells hold a cube, in the band's order; the runs are then found by a search for the
    // next change, which for a full tower is a single look over the whole order.
    const TowerCell* cells = &grid[0][0];
    const uint16_t* order = renderer.bandCells[band];
    unsigned char filled[TOWER_CELLS];
    int cubes = 0;
    for (int k = 0; k < TOWER_CELLS; ++k) {
        filled[k] = cells[order[k]].colour != 0;
        cubes += filled[k];
    }
    const unsigned char* const end = filled + TOWER_CELLS;
    const uint32_t bandStart = static_cast<uint32_t>(band * TOWER_DRAWN_VERTICES);
    int count = 0;
    const unsigned char* at =
        static_cast<const unsigned char*>(std::memchr(filled, 1, TOWER_CELLS));
    while (at) {
        const unsigned char* gap =
            static_cast<const unsigned char*>(std::memchr(at, 0, static_cast<size_t>(end - at)));
        const unsigned char* runEnd = gap ? gap : end;
        // Runs alternate with empty cells, so there are never more than half as many.
        out.runs[count++] = {bandStart + static_cast<uint32_t>((at - filled) * CUBE_VERTICES),
                             static_cast<uint32_t>((runEnd - at) * CUBE_VERTICES)};
        at = gap ? static_cast<const unsigned char*>(
                       std::memchr(gap, 1, static_cast<size_t>(end - gap)))
                 : nullptr;
    }
    out.count = count;
    return cubes * 12;
}

namespace {

void clearCellMarks() {
    if (renderer.changedCells > 0) {
        std::memset(renderer.cellChanged, 0, sizeof renderer.cellChanged);
        renderer.changedCells = 0;
    }
}

// The whole buffer through a discarding lock, and the band lists with it when it has none yet.
bool writeWholeBuffer(const TowerGrid& grid, platform::VertexBuffer* towerVB) {
    if (platform::vertexBufferIndexCount(towerVB) == 0 &&
        !platform::setVertexBufferIndices(towerVB, towerBandIndices(),
                                          DRAW_BAND_COUNT * TOWER_DRAWN_VERTICES)) {
        return false;
    }
    // The grid lies as the buffer holds it: the driver copies it straight in.
    return platform::writeVertexBuffer(towerVB, 0, &grid[0][0],
                                       TOWER_VB_VERTICES * sizeof(CubeVertex));
}

// Past this many, one long copy of everything costs less than a write per cell.
constexpr int MOST_CELLS_WRITTEN_ALONE = 48;

bool writeMarkedCells(const TowerGrid& grid, platform::VertexBuffer* towerVB) {
    const TowerCell* cells = &grid[0][0];
    for (int slot = 0; slot < TOWER_CELLS; ++slot) {
        if (renderer.cellChanged[slot] &&
            !platform::writeVertexBuffer(towerVB, (slot * CELL_VERTICES + 1) * sizeof(CubeVertex),
                                         cells[slot].vertices, sizeof cells[slot].vertices)) {
            return false;
        }
    }
    return true;
}

} // namespace

void trackTowerChanges(bool enabled) {
    renderer.trackingChanges = enabled;
    renderer.towerChanged = true;
}

void markTowerChanged() {
    renderer.towerChanged = true;
}

void markTowerCellChanged(int column, int row) {
    if (column < 0 || column >= TOWER_COLUMNS || row < 0 || row >= TOWER_ROWS) {
        return;
    }
    const int slot = slotOf(column, row);
    renderer.changedCells += !renderer.cellChanged[slot];
    renderer.cellChanged[slot] = true;
}

const TowerDrawRuns& towerDrawRuns() {
    return renderer.drawRuns;
}

const TowerBuild& towerBuild() {
    return renderer.build;
}

void resetTowerBuild() {
    renderer.build.triangleCount = 0;
    renderer.towerChanged = true;
}

void buildTowerVertices(const TowerGrid& grid, float angle) {
    renderer.build.frontSide = frontSideOf(angle);
    const int band = drawBandIndex(angle);
    platform::VertexBuffer* towerVB = graphics().towerVB;
    // The marks tell what changed in the grid last built; another grid is written whole.
    const bool sameBuffer =
        towerVB != nullptr && towerVB == renderer.builtBuffer && &grid == renderer.builtGrid;
    if (renderer.trackingChanges && sameBuffer && !renderer.towerChanged &&
        renderer.changedCells == 0 && band >= 0 && band == renderer.builtBand) {
        renderer.build.triangleCount =
            renderer.builtTriangles; // the buffer and the runs already hold this view
        return;
    }
    renderer.build.triangleCount = 0;
    renderer.drawRuns.count = 0;
    renderer.builtBand = -1;
    const bool wholeBuffer = !renderer.trackingChanges || !sameBuffer || renderer.towerChanged ||
                             renderer.changedCells > MOST_CELLS_WRITTEN_ALONE;
    renderer.builtBuffer = nullptr;
    renderer.builtGrid = nullptr;
    if (!towerVB ||
        !(wholeBuffer ? writeWholeBuffer(grid, towerVB) : writeMarkedCells(grid, towerVB))) {
        return;
    }
    renderer.build.triangleCount = writeTowerDrawRuns(grid, angle, renderer.drawRuns);
    renderer.builtBand = band;
    renderer.builtBuffer = towerVB;
    renderer.builtGrid = &grid;
    renderer.builtTriangles = renderer.build.triangleCount;
    renderer.towerChanged = false;
    clearCellMarks();
}

const TowerTransforms& towerTransforms() {
    return renderer.transforms;
}

void setupTowerScene(const DisplayProfile& displayProfile, int32_t filtering) {
    using namespace platform;
    renderer.transforms.viewMatrix = matrixLookAtLH(
        glm::vec3(0.0f, -15.2f, -47.0f), glm::vec3(0.0f, 4.1f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    setViewMatrix(device, renderer.transforms.viewMatrix);
    renderer.transforms.projectionMatrix =
        matrixPerspectiveFovLH(0.7853982f,
                               static_cast<float>(displayProfile.screenWidth) /
                                   static_cast<float>(displayProfile.screenHeight),
                               1.0f, 80.0f);
    setProjectionMatrix(device, renderer.transforms.projectionMatrix);
    chooseSceneFilter(filtering);
}

namespace {

// Cube vertices placed by the world matrix, with their texture.
void setCubeWorld(const platform::Matrix& world, platform::Texture* texture) {
    platform::setWorldMatrix(device, world);
    platform::setTexture(device, texture);
}

// The tower buffer turned by angle, in the pass of the screen that draws it.
void drawTowerBuffer(float angle, const platform::Pass& pass) {
    platform::applyPass(device, withSceneFilter(pass));
    setCubeWorld(platform::matrixRotationY(angle), graphics().textures[TEXTURE_CRYSTAL]);
    platform::drawTriangleRuns(device, graphics().towerVB, renderer.drawRuns.runs,
                               static_cast<uint32_t>(renderer.drawRuns.count));
}

} // namespace

void drawTowerPass(float angle) {
    if (renderer.build.triangleCount <= 0) {
        return;
    }
    drawTowerBuffer(angle, TOWER_PASS);
}

void drawParticlePass(int particleTriangleCount) {
    using namespace platform;
    if (particleTriangleCount <= 0) {
        return;
    }
    applyPass(device, withSceneFilter(PARTICLE_PASS));
    setCubeWorld(matrixTranslation(0.0f, 0.0f, 0.0f), graphics().textures[TEXTURE_PARTICLE]);
    drawTriangles(device, graphics().particleVB, 0, static_cast<uint32_t>(particleTriangleCount));
}

void drawMenuTowerPass(float angle) {
    if (renderer.build.triangleCount <= 0) {
        return;
    }
    drawTowerBuffer(angle, MENU_TOWER_PASS);
}

void drawTowerScene(const TowerGrid& grid, float angle, int particleTriangleCount) {
    buildTowerVertices(grid, angle);
    platform::clearFrame(device, 0xFF000000u);
    drawTowerPass(angle);
    drawParticlePass(particleTriangleCount);
}
