#pragma once
// Inside the platform's graphics rooms only: the device with its pipeline state and the GL
// objects behind textures, vertex buffers and the drawing program.

#include <cstdint>
#include <vector>

#include <epoxy/gl.h>

#include "platform/gl/device.h"
#include "platform/gl/pipeline.h"

namespace platform {

struct Texture {
    GLuint name = 0;
    int width = 0;
    int height = 0;
    PixelFormat format = FORMAT_UNKNOWN;
    std::vector<uint32_t> pixels; // the top level as 0xAARRGGBB; what a lock hands out
    bool locked = false;
};

struct VertexBuffer {
    GLuint name = 0;
    uint32_t length = 0;
    bool locked = false;  // mapped: the buffer cannot be drawn from until unlocked
    GLuint indexName = 0; // the element buffer of setVertexBufferIndices, 0 when none
    uint32_t indexCount = 0;
};

// What the classic device would hold in its state: everything a draw depends on.
struct PipelineState {
    uint32_t render[RENDER_STATE_COUNT] = {};
    uint32_t stage[STAGE_STATE_COUNT] = {};
    Matrix transforms[TRANSFORM_COUNT] = {Matrix(1.0f), Matrix(1.0f), Matrix(1.0f)};
    Texture* texture = nullptr;
    VertexBuffer* stream = nullptr;
    uint32_t stride = 0;
    uint32_t vertexFormat = 0;
};

// The state a fresh device starts with.
PipelineState defaultPipelineState();

// A fragment program built for one combination of stage states (see stageKey in pipeline.cpp),
// linked with the one vertex program.
struct StageProgram {
    uint32_t key = 0;
    GLuint program = 0;
    GLint transformLocation = -1;
    GLint fogFromWLocation = -1;
    GLint pixelCentreLocation = -1;
    GLint fogColourLocation = -1;
    GLint fogRangeLocation = -1;
    GLint alphaReferenceLocation = -1;
};

constexpr int STAGE_PROGRAM_SLOTS = 32; // far more combinations than the game draws with

struct PipelineObjects {
    GLuint vertexShader = 0;
    StageProgram programs[STAGE_PROGRAM_SLOTS];
    int programCount = 0;
    int nextReplaced = 0; // when every slot is taken, the oldest is built anew
    GLuint vertexArray = 0;
    GLuint sceneSampler = 0;   // follows the stage's filters and addressing
    GLuint spriteSampler = 0;  // linear and clamped, for the sprite drawer
    GLuint whiteTexture = 0;   // sampled when no texture is set
    GLuint presentProgram = 0; // copies the target into the window
    GLuint presentVertexArray = 0;
};

} // namespace platform

struct platform::Device {
    GraphicsSystem* system = nullptr;
    int width = 0;
    int height = 0;
    PixelFormat format = FORMAT_UNKNOWN;
    GLuint framebuffer = 0;
    GLuint colour = 0; // a texture, which present() samples
    GLuint depth = 0;
    bool inScene = false;
    PipelineState state;
    PipelineObjects objects;
};

namespace platform {

bool createPipelineObjects(PipelineObjects& objects);
void releasePipelineObjects(PipelineObjects& objects);

// Binds the program, transform and vertex layout of the given state for a GL buffer in the
// CubeVertex layout; false when nothing can be drawn with them.
bool prepareDraw(Device& device, const PipelineState& state, GLuint buffer, uint32_t stride,
                 const Matrix& transform, bool spriteSampling);
// Draws vertexCount vertices of a GL buffer in the CubeVertex layout with the given state; the
// sprite drawer passes its own state and screen-space matrix.
void drawWithState(Device& device, const PipelineState& state, GLuint buffer, uint32_t stride,
                   uint32_t firstVertex, uint32_t vertexCount, const Matrix& transform,
                   bool spriteSampling);

} // namespace platform
