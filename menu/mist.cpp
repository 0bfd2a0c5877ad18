/*
 * Keeps the mist as plain vertices in one static array and copies that array whole into the vertex
 * buffer after each change. fillMistBuffer has to run before animateMist, since the array starts
 * zeroed and scrolling only shifts the depths already there. Filling and scrolling share one
 * vertex order: by layer, then by strip, then left quad before right.
 */
#include "menu/mist.h"

#include <cstring>

#include "graphics/graphics_resources.h"

const float mistLayerSpeeds[MIST_LAYERS] = {2.3f, 2.8f, 3.3f, 3.8f};

namespace {

CubeVertex mistVertices[MIST_VERTICES];

// Each layer reaches 70 units to either side of its offset, so layer 1 spans -50 to 90 and its
// middle seam does not lie over that of layer 0.
constexpr float layerOffsetX[MIST_LAYERS] = {0.0f, 20.0f, -20.0f, 0.0f};
constexpr float layerHeight[MIST_LAYERS] = {-17.0f, -16.2f, -15.4f, -14.6f};
constexpr uint32_t MIST_COLOUR = 0xCF908A90u;
// One texel inside each edge of the 512 x 512 picture.
constexpr float TEXEL_LOW = 0.001953125f;
constexpr float TEXEL_HIGH = 0.998046875f;
constexpr float STRIP_DEPTH = 75.0f;
constexpr float RESET_DEPTH = -150.0f; // a strip whose near edge is here has left the view
constexpr float FAR_NEAR_EDGE = 75.0f;
constexpr float FAR_FAR_EDGE = 150.0f; // the menu camera's far plane

// Which of a quad's six vertices lie on its near edge (the others on its far edge).
constexpr bool nearEdgeVertex[6] = {true, false, true, false, false, true};

CubeVertex* writeQuad(CubeVertex* out, float xLeft, float xRight, float zNear, float zFar,
                      float y) {
    // The order must match nearEdgeVertex: vertices 0, 2 and 5 are near, the others far. Vertex 0
    // must stay near, as scrollMist judges a whole strip by it.
    const CubeVertex quad[6] = {
        {xLeft, y, zNear, MIST_COLOUR, TEXEL_LOW, TEXEL_HIGH},
        {xLeft, y, zFar, MIST_COLOUR, TEXEL_LOW, TEXEL_LOW},
        {xRight, y, zNear, MIST_COLOUR, TEXEL_HIGH, TEXEL_HIGH},
        {xLeft, y, zFar, MIST_COLOUR, TEXEL_LOW, TEXEL_LOW},
        {xRight, y, zFar, MIST_COLOUR, TEXEL_HIGH, TEXEL_LOW},
        {xRight, y, zNear, MIST_COLOUR, TEXEL_HIGH, TEXEL_HIGH},
    };
    std::memcpy(out, quad, sizeof quad);
    return out + 6;
}

// The whole mist buffer written at once, so the lock may hand out fresh memory.
void uploadMist() {
    void* data = nullptr;
    platform::VertexBuffer* backgroundMystVB = graphics().backgroundMystVB;
    // After a failed lock the array keeps its new depths, so the next upload that succeeds shows
    // the mist where it should be by then.
    if (!platform::lockVertexBuffer(backgroundMystVB, 0, sizeof mistVertices, &data,
                                    platform::VERTEX_LOCK_REWRITE)) {
        return;
    }
    std::memcpy(data, mistVertices, sizeof mistVertices);
    platform::unlockVertexBuffer(backgroundMystVB);
}

} // namespace

void writeMistLayers(CubeVertex* out) {
    for (int layer = 0; layer < MIST_LAYERS; ++layer) {
        const float x = layerOffsetX[layer];
        const float y = layerHeight[layer];
        for (int strip = 0; strip < MIST_STRIPS; ++strip) {
            const float zNear = -STRIP_DEPTH + STRIP_DEPTH * static_cast<float>(strip);
            const float zFar = STRIP_DEPTH * static_cast<float>(strip);
            out = writeQuad(out, x - 70.0f, x, zNear, zFar, y);
            out = writeQuad(out, x, x + 70.0f, zNear, zFar, y);
        }
    }
}

void scrollMist(CubeVertex* vertices, float seconds) {
    for (int layer = 0; layer < MIST_LAYERS; ++layer) {
        const float step = mistLayerSpeeds[layer] * seconds;
        for (int strip = 0; strip < MIST_STRIPS; ++strip) {
            // Layer 2, strip 1 starts at vertex 2 * 36 + 12 = 84.
            CubeVertex* first =
                vertices + layer * MIST_LAYER_VERTICES + strip * MIST_STRIP_VERTICES;
            // At 2.3 units a second, layer 0's first strip goes from -75 to -150 in about 32.6
            // seconds.
            if (first->z > RESET_DEPTH) {
                for (int i = 0; i < MIST_STRIP_VERTICES; ++i) {
                    first[i].z -= step;
                }
            } else {
                for (int i = 0; i < MIST_STRIP_VERTICES; ++i) {
                    // Fixed depths, not a shift of 225, so that neither the overshoot past -150
                    // nor rounding builds up from lap to lap.
                    first[i].z = nearEdgeVertex[i % 6] ? FAR_NEAR_EDGE : FAR_FAR_EDGE;
                }
            }
        }
    }
}

void fillMistBuffer() {
    writeMistLayers(mistVertices);
    uploadMist();
}

void animateMist(float seconds) {
    scrollMist(mistVertices, seconds);
    uploadMist();
}
