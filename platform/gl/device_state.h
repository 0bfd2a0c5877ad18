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
    bool lockedToWrite = false;
};

struct VertexBuffer {
    GLuint name = 0;
    GLuint vertexArray = 0; // the CubeVertex layout over this buffer, with its indices
    uint32_t length = 0;
    bool locked = false;  // mapped: the buffer cannot be drawn from until unlocked
    GLuint indexName = 0; // the element buffer of setVertexBufferIndices, 0 when none
    uint32_t indexCount = 0;
    // A buffer written in place: its storage, mapped for the whole run, where the data starts in
    // it, and whether a draw given since the last write may still read it.
    unsigned char* kept = nullptr;
    uint32_t placement = 0;
    bool drawnSinceWrite = false;
};

// What a draw takes from the device besides its buffer: the last pass applied, the transforms
// and the texture. The buffer of the last draw given is kept for the tests to see what a frame
// drew.
struct PipelineState {
    Pass pass;
    Matrix world = Matrix(1.0f);
    Matrix view = Matrix(1.0f);
    Matrix projection = Matrix(1.0f);
    Texture* texture = nullptr;
    const VertexBuffer* lastDrawn = nullptr;
};

// What a program's uniforms hold, as a program starts: all zero.
struct UniformValues {
    float transform[16] = {};
    GLint fogFromW = 0;
    float pixelCentre[2] = {};
    float fogColour[3] = {};
    float fogRange[2] = {};
};

// A fragment program built for what a pass and its texture ask of it (see programKey in
// pipeline.cpp), linked with the one vertex program. A uniform the program does not use has the
// location -1 and is never set.
struct PassProgram {
    uint32_t key = 0;
    GLuint program = 0;
    GLint transformLocation = -1;
    GLint fogFromWLocation = -1;
    GLint pixelCentreLocation = -1;
    GLint fogColourLocation = -1;
    GLint fogRangeLocation = -1;
    UniformValues values;
};

constexpr int PASS_PROGRAM_SLOTS = 16; // every combination a pass can ask for

constexpr int SAMPLER_COUNT = 4; // by filter and addressing: samplerIndex

struct PipelineObjects {
    GLuint vertexShader = 0;
    PassProgram programs[PASS_PROGRAM_SLOTS];
    int programCount = 0;
    GLuint samplers[SAMPLER_COUNT] = {};
    GLuint whiteTexture = 0;   // sampled when no texture is set
    GLuint presentProgram = 0; // copies the target into the window
    GLuint presentVertexArray = 0;
};

constexpr int samplerIndex(TextureFilter filter, TextureAddress address) {
    return (filter == FILTER_LINEAR ? 2 : 0) + (address == ADDRESS_CLAMP ? 1 : 0);
}

} // namespace platform

struct platform::Device {
    GraphicsContext* graphics = nullptr;
    int width = 0;
    int height = 0;
    PixelFormat format = FORMAT_UNKNOWN;
    GLuint framebuffer = 0;
    GLuint colour = 0; // a texture, which present() samples
    GLuint depth = 0;
    PipelineState state;
    PipelineObjects objects;
};

namespace platform {

bool createPipelineObjects(PipelineObjects& objects);
void releasePipelineObjects(PipelineObjects& objects);

// The CubeVertex layout over a GL buffer, in a vertex array of its own.
GLuint makeCubeVertexArray(GLuint buffer);
// Points the layout's vertices at a byte offset into the buffer instead.
void placeCubeVertexArray(GLuint vertexArray, GLuint buffer, uint32_t offset);

// Binds the program, states, transform and vertex array (one made by makeCubeVertexArray) of a
// draw in the pass with the texture; false when nothing can be drawn with them. Only what
// differs from what the context holds is set. Screen-space draws (the sprites) are not fogged
// and sit on whole pixel edges.
bool prepareDraw(Device& device, const Pass& pass, const Texture* texture, GLuint vertexArray,
                 const Matrix& transform, bool screenSpace);

} // namespace platform
