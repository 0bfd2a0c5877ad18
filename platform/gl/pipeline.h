#pragma once
// What the screens draw with: passes, each the whole state a draw depends on as plain data,
// applied in one call; the world, view and projection transforms with the left-handed matrix
// helpers; the texture, and the draws of a buffer's triangles. A draw takes the last pass
// applied, so every draw names its pass and none inherits another's states.
//
// Matrices are glm::mat4 holding the row-vector matrix of the classic API in the same memory:
// m[row][column] reads as the classic _(row+1)(column+1), and a product A x B of the classic
// order is written B * A with glm.

#include <cstdint>

#include <glm/glm.hpp>

#include "platform/gl/device.h"

namespace platform {

struct Texture;
struct VertexBuffer;

using Matrix = glm::mat4;

// Front faces are those wound clockwise on the screen.
enum CullMode : uint8_t { CULL_NONE, CULL_COUNTER_CLOCKWISE };

enum BlendFactor : uint8_t {
    BLEND_ZERO,
    BLEND_ONE,
    BLEND_SRC_COLOR,
    BLEND_SRC_ALPHA,
    BLEND_INV_SRC_ALPHA,
};

struct Blend {
    bool on = false;
    BlendFactor source = BLEND_ONE;
    BlendFactor destination = BLEND_ZERO;
};

// Linear fog by view depth (the distance along the view axis) with a perspective projection,
// by device depth with any other: the colour goes from the fragment's at start to colour's at
// end, before blending; alpha is untouched.
struct Fog {
    bool on = false;
    uint32_t colour = 0; // 0xAARRGGBB; the alpha is not used
    float start = 0.0f;
    float end = 1.0f;
};

// How the texture and the vertex colour make a fragment: the colour is always the texture's
// times the vertex colour's; the alpha the vertex colour's alone, or both multiplied (a texture
// without alpha counts as opaque).
enum Combine : uint8_t { COMBINE_VERTEX_ALPHA, COMBINE_MODULATE };

enum TextureFilter : uint8_t { FILTER_NEAREST, FILTER_LINEAR };
enum TextureAddress : uint8_t { ADDRESS_WRAP, ADDRESS_CLAMP };

// Everything a draw depends on but its geometry, texture and transforms. The depth test, when
// on, passes what is nearer than or as near as what the depth buffer holds. Only the top level
// of a texture is ever sampled.
struct Pass {
    bool depthTest = true;
    bool depthWrite = true;
    CullMode cull = CULL_NONE;
    Blend blend{};
    Fog fog{};
    bool alphaTest = false; // draws only fragments whose alpha is above 0
    Combine combine = COMBINE_VERTEX_ALPHA;
    TextureFilter filter = FILTER_NEAREST;
    TextureAddress address = ADDRESS_WRAP;
};

void applyPass(Device* device, const Pass& pass);

// The transforms of the scene's draws: a vertex goes through the world matrix, then the view,
// then the projection. Each holds until set again; all start as the identity.
void setWorldMatrix(Device* device, const Matrix& world);
void setViewMatrix(Device* device, const Matrix& view);
void setProjectionMatrix(Device* device, const Matrix& projection);
// The texture the draws sample; null samples white, so that the vertex colour shows.
void setTexture(Device* device, Texture* texture);
// Draws triangleCount triangles of the buffer from firstVertex on. Nothing is drawn from a buffer
// that is locked or too short.
void drawTriangles(Device* device, VertexBuffer* buffer, uint32_t firstVertex,
                   uint32_t triangleCount);
// A stretch of a buffer's index list (setVertexBufferIndices): count indices from first.
struct IndexRun {
    uint32_t first;
    uint32_t count;
};
// Draws the triangles of the runs in their order, as one draw of their indices one after another
// would. Nothing is drawn when the buffer has no indices or a run is not whole triangles within
// them.
void drawTriangleRuns(Device* device, VertexBuffer* buffer, const IndexRun* runs,
                      uint32_t runCount);

// The left-handed matrix helpers of the classic maths library.
Matrix matrixLookAtLH(const glm::vec3& eye, const glm::vec3& at, const glm::vec3& up);
Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix matrixRotationY(float angle);
Matrix matrixTranslation(float x, float y, float z);
Matrix matrixIdentity();

} // namespace platform
