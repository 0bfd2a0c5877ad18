#pragma once
// The fixed-function pipeline the screens drive: render states, the first texture stage, the
// world, view and projection transforms with the left-handed matrix helpers, the stream source
// and triangle-list draws. Constant values follow the classic device so stored states and
// traces read the same.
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

enum RenderState : int32_t {
    RENDER_Z_ENABLE,
    RENDER_Z_WRITE_ENABLE,
    RENDER_Z_FUNC,
    RENDER_CULL_MODE,
    RENDER_ALPHA_BLEND_ENABLE,
    RENDER_SRC_BLEND,
    RENDER_DEST_BLEND,
    RENDER_ALPHA_TEST_ENABLE,
    RENDER_ALPHA_FUNC,
    RENDER_ALPHA_REF,
    RENDER_FOG_ENABLE,
    RENDER_FOG_COLOR,
    RENDER_FOG_TABLE_MODE,
    RENDER_FOG_START, // float bit pattern
    RENDER_FOG_END,   // float bit pattern
    RENDER_LIGHTING,  // accepted; the game's vertices carry their own colour
    RENDER_STATE_COUNT
};

enum CullMode : uint32_t { CULL_NONE = 1, CULL_CW = 2, CULL_CCW = 3 };

enum BlendFactor : uint32_t {
    BLEND_ZERO = 1,
    BLEND_ONE = 2,
    BLEND_SRC_COLOR = 3,
    BLEND_INV_SRC_COLOR = 4,
    BLEND_SRC_ALPHA = 5,
    BLEND_INV_SRC_ALPHA = 6,
    BLEND_DEST_ALPHA = 7,
    BLEND_INV_DEST_ALPHA = 8,
    BLEND_DEST_COLOR = 9,
    BLEND_INV_DEST_COLOR = 10,
};

enum CompareFunc : uint32_t {
    COMPARE_NEVER = 1,
    COMPARE_LESS = 2,
    COMPARE_EQUAL = 3,
    COMPARE_LESS_EQUAL = 4,
    COMPARE_GREATER = 5,
    COMPARE_NOT_EQUAL = 6,
    COMPARE_GREATER_EQUAL = 7,
    COMPARE_ALWAYS = 8,
};

enum FogMode : uint32_t { FOG_NONE = 0, FOG_EXP = 1, FOG_EXP2 = 2, FOG_LINEAR = 3 };

enum StageState : int32_t {
    STAGE_COLOR_OP,
    STAGE_COLOR_ARG1,
    STAGE_COLOR_ARG2,
    STAGE_ALPHA_OP,
    STAGE_ALPHA_ARG1,
    STAGE_ALPHA_ARG2,
    STAGE_MIN_FILTER,
    STAGE_MAG_FILTER,
    STAGE_MIP_FILTER,
    STAGE_ADDRESS_U,
    STAGE_ADDRESS_V,
    STAGE_STATE_COUNT
};

enum StageOp : uint32_t {
    STAGEOP_DISABLE = 1,
    STAGEOP_SELECT_ARG1 = 2,
    STAGEOP_SELECT_ARG2 = 3,
    STAGEOP_MODULATE = 4,
    STAGEOP_MODULATE_2X = 5,
    STAGEOP_ADD = 7,
};

enum StageArg : uint32_t { STAGEARG_DIFFUSE = 0, STAGEARG_CURRENT = 1, STAGEARG_TEXTURE = 2 };

enum TextureFilter : uint32_t { TEXFILTER_NONE = 0, TEXFILTER_POINT = 1, TEXFILTER_LINEAR = 2 };

enum TextureAddress : uint32_t { TEXADDRESS_WRAP = 1, TEXADDRESS_MIRROR = 2, TEXADDRESS_CLAMP = 3 };

enum TransformType : int32_t {
    TRANSFORM_WORLD,
    TRANSFORM_VIEW,
    TRANSFORM_PROJECTION,
    TRANSFORM_COUNT
};

enum PrimitiveType : int32_t { PRIMITIVE_TRIANGLE_LIST = 4 };

// The one vertex format: position, diffuse colour, one texture coordinate pair.
constexpr uint32_t VERTEX_FORMAT_CUBE = 0x142;

void setRenderState(Device* device, RenderState state, uint32_t value);
uint32_t getRenderState(Device* device, RenderState state);
// Only stage 0 exists; other stages are accepted and ignored.
void setTextureStageState(Device* device, int stage, StageState state, uint32_t value);
uint32_t getTextureStageState(Device* device, int stage, StageState state);
void setTransform(Device* device, TransformType type, const Matrix& matrix);
Matrix getTransform(Device* device, TransformType type);
void setTexture(Device* device, int stage, Texture* texture);
void setStreamSource(Device* device, int stream, VertexBuffer* buffer, uint32_t stride);
void setVertexShader(Device* device, uint32_t vertexFormat);
// Draws primitiveCount triangles from the stream source, starting at startVertex.
void drawPrimitive(Device* device, PrimitiveType type, uint32_t startVertex,
                   uint32_t primitiveCount);
// A stretch of the stream source's index list (setVertexBufferIndices): count indices from first.
struct IndexRun {
    uint32_t first;
    uint32_t count;
};
// Draws the triangles of the runs in their order, as one draw of their indices one after another
// would. Nothing is drawn when the stream has no indices or a run is not whole triangles within
// them.
void drawIndexedRuns(Device* device, PrimitiveType type, const IndexRun* runs, uint32_t runCount);

// Floats go into render states as their bit patterns.
uint32_t floatBits(float value);

// The left-handed matrix helpers of the classic maths library.
Matrix matrixLookAtLH(const glm::vec3& eye, const glm::vec3& at, const glm::vec3& up);
Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);
Matrix matrixRotationY(float angle);
Matrix matrixTranslation(float x, float y, float z);
Matrix matrixIdentity();

} // namespace platform
