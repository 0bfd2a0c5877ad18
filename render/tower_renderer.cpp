/*
 * Turns the tower grid into a triangle list sorted far to near for the present angle, and sets the
 * device up to draw it with blending. buildTowerVertices reads towerAngle and towerGrid, picks a
 * band from drawBands and leaves the triangle count that the tower passes draw, so it has to run
 * after the angle is set and before those passes. The world matrix does the turning, which lets
 * one buffer serve a whole band. The passes also rely on states that setupTowerScene sets.
 */
#include "render/tower_renderer.h"

#include <cstring>

#include "devices/window_devices.h"
#include "graphics/graphics_resources.h"
#include "settings/settings.h"

float towerAngle = 0.0f;
int32_t frontSide = 0;
int towerTriangleCount = 0;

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

// Compiled once for AVX2 and once for the baseline CPU; the fitting copy is picked at run time.
__attribute__((target_clones("avx2", "default"))) int
writeTowerVertices(const TowerGrid& grid, float angle, CubeVertex* out) {
    int band = drawBandIndex(angle);
    if (band < 0) {
        return 0;
    }
    const CubeFace* faces = drawBands[band].faces;
    int triangles = 0;
    for (const ColumnRun& run : drawBands[band].runs) {
        int step = run.last >= run.first ? 1 : -1;
        for (int row = 0; row < TOWER_ROWS; ++row) {
            // The loop head has no end test, because last is inclusive and a run may go either
            // way: {21, 14} steps by -1 and breaks after 14.
            for (int column = run.first;; column += step) {
                const TowerCell& cell = grid[column][row];
                if (cell.colour != 0) {
                    // Fixed-size face copies compile to plain moves.
                    for (int i = 0; i < 6; ++i) {
                        // Vertices lie in blocks of six in CubeFace order, so FACE_RIGHT, 4,
                        // starts at vertex 24.
                        std::memcpy(out, &cell.vertices[faces[i] * FACE_VERTICES],
                                    FACE_VERTICES * sizeof(CubeVertex));
                        out += FACE_VERTICES;
                    }
                    // Six faces of two triangles; a full tower of 280 cubes gives 3360 triangles,
                    // or 10080 vertices.
                    triangles += 12;
                }
                if (column == run.last) {
                    break;
                }
            }
        }
    }
    return triangles;
}

namespace {

bool trackingChanges = false;
bool towerChanged = true;
int builtBand = -1; // the band of what the buffer holds; -1 when it holds nothing known
const platform::VertexBuffer* builtBuffer = nullptr;
int builtTriangles = 0;

} // namespace

// Switching either way marks the tower changed, so the next build writes the buffer whatever it
// held before.
void trackTowerChanges(bool enabled) {
    trackingChanges = enabled;
    towerChanged = true;
}

void markTowerChanged() {
    towerChanged = true;
}

void buildTowerVertices() {
    frontSide = frontSideOf(towerAngle);
    int band = drawBandIndex(towerAngle);
    platform::VertexBuffer* towerVB = graphics().towerVB;
    // The band >= 0 test matters because builtBand is -1 for unknown contents, which would
    // otherwise equal the -1 of an angle outside the bands.
    if (trackingChanges && !towerChanged && band >= 0 && band == builtBand &&
        towerVB == builtBuffer) {
        towerTriangleCount = builtTriangles; // the buffer already holds this view
        return;
    }
    // Count and band are cleared before the lock, so after a failed lock nothing is drawn and the
    // next build tries again.
    towerTriangleCount = 0;
    builtBand = -1;
    void* data = nullptr;
    if (!platform::lockVertexBuffer(towerVB, 0, TOWER_VB_VERTICES * sizeof(CubeVertex), &data,
                                    platform::LOCK_DISCARD)) {
        return; // nothing is written through a buffer that could not be locked
    }
    towerTriangleCount = writeTowerVertices(towerGrid, towerAngle, static_cast<CubeVertex*>(data));
    platform::unlockVertexBuffer(towerVB);
    builtBand = band;
    builtBuffer = towerVB;
    builtTriangles = towerTriangleCount;
    towerChanged = false;
}

namespace {

TowerTransforms transforms;

} // namespace

const TowerTransforms& towerTransforms() {
    return transforms;
}

// Sets the states that stay the same through a tower; the passes change only culling, depth
// writing, blending, the world matrix and what they bind. View and projection are also kept in
// transforms for towerTransforms to hand out.
void setupTowerScene(const DisplayProfile& displayProfile, int32_t filtering) {
    using namespace platform;
    setRenderState(device, RENDER_LIGHTING, 0);
    setRenderState(device, RENDER_CULL_MODE, CULL_NONE);
    transforms.viewMatrix = matrixLookAtLH(
        glm::vec3(0.0f, -15.2f, -47.0f), glm::vec3(0.0f, 4.1f, 0.0f), glm::vec3(0.0f, 1.0f, 0.0f));
    setTransform(device, TRANSFORM_VIEW, transforms.viewMatrix);
    transforms.projectionMatrix =
        matrixPerspectiveFovLH(0.7853982f,
                               static_cast<float>(displayProfile.screenWidth) /
                                   static_cast<float>(displayProfile.screenHeight),
                               1.0f, 80.0f);
    setTransform(device, TRANSFORM_PROJECTION, transforms.projectionMatrix);
    setTextureStageState(device, 0, STAGE_COLOR_OP, STAGEOP_MODULATE);
    setTextureStageState(device, 0, STAGE_COLOR_ARG1, STAGEARG_TEXTURE);
    setTextureStageState(device, 0, STAGE_COLOR_ARG2, STAGEARG_DIFFUSE);
    if (filtering == 1) {
        setTextureStageState(device, 0, STAGE_MIN_FILTER, TEXFILTER_POINT);
        setTextureStageState(device, 0, STAGE_MAG_FILTER, TEXFILTER_POINT);
    } else if (filtering == 2) {
        setTextureStageState(device, 0, STAGE_MAG_FILTER, TEXFILTER_LINEAR);
        setTextureStageState(device, 0, STAGE_MIN_FILTER, TEXFILTER_LINEAR);
    } else {
        setTextureStageState(device, 0, STAGE_MIN_FILTER, TEXFILTER_NONE);
        setTextureStageState(device, 0, STAGE_MAG_FILTER, TEXFILTER_NONE);
    }
    setRenderState(device, RENDER_Z_ENABLE, 1);
    // Alpha comes from the vertex colour alone and the texture's is ignored; the tower pass
    // weights its source by it.
    setTextureStageState(device, 0, STAGE_ALPHA_OP, STAGEOP_SELECT_ARG2);
    setTextureStageState(device, 0, STAGE_ALPHA_ARG1, STAGEARG_TEXTURE);
    setTextureStageState(device, 0, STAGE_ALPHA_ARG2, STAGEARG_DIFFUSE);
    setRenderState(device, RENDER_ALPHA_BLEND_ENABLE, 1);
    // The camera's aim point is about 50.8 units away, so linear fog from 50 to 70 leaves the near
    // side clear and darkens the far side; at depth 60 it is half black.
    setRenderState(device, RENDER_FOG_ENABLE, 1);
    setRenderState(device, RENDER_FOG_COLOR, 0xFF000000u);
    // Render states take 32-bit integers, so the fog distances go in as the bit patterns of the
    // floats.
    setRenderState(device, RENDER_FOG_START, floatBits(50.0f));
    setRenderState(device, RENDER_FOG_END, floatBits(70.0f));
    setRenderState(device, RENDER_FOG_TABLE_MODE, FOG_LINEAR);
}

namespace {

// A buffer of cube vertices placed by the world matrix, with its texture and blend factors.
void drawCubeBuffer(const platform::Matrix& world, platform::VertexBuffer* buffer,
                    platform::Texture* texture, int triangles, uint32_t sourceBlend,
                    uint32_t destinationBlend) {
    using namespace platform;
    setTransform(device, TRANSFORM_WORLD, world);
    setRenderState(device, RENDER_SRC_BLEND, sourceBlend);
    setRenderState(device, RENDER_DEST_BLEND, destinationBlend);
    setStreamSource(device, 0, buffer, sizeof(CubeVertex));
    setVertexShader(device, VERTEX_FORMAT_CUBE);
    setTexture(device, 0, texture);
    drawPrimitive(device, PRIMITIVE_TRIANGLE_LIST, 0, static_cast<uint32_t>(triangles));
}

// The tower buffer turned by towerAngle, with the blend factors of the screen that draws it.
void drawTowerBuffer(uint32_t sourceBlend, uint32_t destinationBlend) {
    transforms.towerWorld = platform::matrixRotationY(towerAngle);
    drawCubeBuffer(transforms.towerWorld, graphics().towerVB, graphics().textures[TEXTURE_CRYSTAL],
                   towerTriangleCount, sourceBlend, destinationBlend);
}

} // namespace

void drawTowerPass() {
    using namespace platform;
    // The count is 0 after a failed lock, for an angle outside the bands and for an empty tower.
    if (towerTriangleCount <= 0) {
        return;
    }
    // Both are set again each time, because the particle pass turns depth writing off and the menu
    // pass turns culling on.
    setRenderState(device, RENDER_Z_WRITE_ENABLE, 1);
    setRenderState(device, RENDER_CULL_MODE, CULL_NONE);
    // The frame behind is weighted by the cube's own colour.
    drawTowerBuffer(BLEND_SRC_ALPHA, BLEND_SRC_COLOR);
}

void drawParticlePass(int particleTriangleCount) {
    using namespace platform;
    if (particleTriangleCount <= 0) {
        return;
    }
    // Tested against the tower's depth, but the particles do not hide each other.
    setRenderState(device, RENDER_Z_WRITE_ENABLE, 0);
    // An identity matrix, so the particles do not turn with the tower; blending with ONE and ONE
    // adds them up, which makes their order among themselves irrelevant.
    transforms.particleWorld = matrixTranslation(0.0f, 0.0f, 0.0f);
    drawCubeBuffer(transforms.particleWorld, graphics().particleVB,
                   graphics().textures[TEXTURE_PARTICLE], particleTriangleCount, BLEND_ONE,
                   BLEND_ONE);
}

void drawMenuTowerPass() {
    using namespace platform;
    if (towerTriangleCount <= 0) {
        return;
    }
    setRenderState(device, RENDER_CULL_MODE, CULL_CCW);
    drawTowerBuffer(BLEND_SRC_COLOR, BLEND_SRC_ALPHA);
}

// The angle has to be stored before the build, which reads it to pick the band.
void drawTowerScene(float angle, int particleTriangleCount) {
    towerAngle = angle;
    buildTowerVertices();
    platform::clear(device, platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u, 1.0f);
    platform::beginScene(device);
    drawTowerPass();
    drawParticlePass(particleTriangleCount);
    platform::endScene(device);
}
