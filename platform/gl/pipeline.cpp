#include "platform/gl/pipeline.h"

#include <cstdio>
#include <cstring>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "platform/gl/cube_vertex.h"
#include "platform/gl/device_state.h"
#include "platform/os/failure_reason.h"

namespace platform {

namespace {

const char* const vertexSource = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec4 diffuse;
layout(location = 2) in vec2 texCoord;
uniform mat4 transform;
uniform int fogFromW;
uniform vec2 pixelCentre; // half a pixel in clip units, for pixel centres on whole coordinates
out vec4 colour;
out vec2 uv;
out float fogDistance;
void main() {
    vec4 clip = transform * vec4(position, 1.0);
    gl_Position = vec4(clip.xy + pixelCentre * clip.w, clip.zw);
    colour = diffuse;
    uv = texCoord;
    // A perspective projection fogs by view-space depth (clip w); any other by device z.
    fogDistance = fogFromW != 0 ? clip.w : clip.z;
}
)";

// The stage's fragment program. The state it depends on is fixed when the program is built, one
// program per combination that is drawn with (see StageKey), so each computes only its own path;
// the arithmetic of that path is the same in every program.
const char* const fragmentSource = R"(
in vec4 colour;
in vec2 uv;
in float fogDistance;
uniform sampler2D picture;
const int colourOp = COLOUR_OP;
const ivec2 colourArgs = ivec2(COLOUR_ARG1, COLOUR_ARG2);
const int alphaOp = ALPHA_OP;
const ivec2 alphaArgs = ivec2(ALPHA_ARG1, ALPHA_ARG2);
const int fogOn = FOG_ON;
uniform vec3 fogColour;
uniform vec2 fogRange;
const int alphaFunc = ALPHA_FUNC; // 0 = no alpha test
uniform int alphaReference;       // 0..255
const int alphaOne = ALPHA_ONE;   // the texture has no alpha channel
out vec4 result;

vec4 argument(int arg, vec4 texel) {
    return arg == 2 ? texel : colour; // the first stage's current colour is the diffuse one
}

vec4 combine(int op, vec4 a, vec4 b) {
    if (op == 2) return a;
    if (op == 3) return b;
    if (op == 4) return a * b;
    if (op == 5) return min(2.0 * a * b, vec4(1.0));
    if (op == 7) return min(a + b, vec4(1.0));
    return colour;
}

bool passes(int func, int value, int reference) {
    if (func == 1) return false;
    if (func == 2) return value < reference;
    if (func == 3) return value == reference;
    if (func == 4) return value <= reference;
    if (func == 5) return value > reference;
    if (func == 6) return value != reference;
    if (func == 7) return value >= reference;
    return true;
}

void main() {
    vec4 texel = texture(picture, uv);
    if (alphaOne != 0) texel.a = 1.0;
    vec3 rgb = combine(colourOp, argument(colourArgs.x, texel), argument(colourArgs.y, texel)).rgb;
    float a = combine(alphaOp, argument(alphaArgs.x, texel), argument(alphaArgs.y, texel)).a;
    if (alphaFunc != 0 && !passes(alphaFunc, int(a * 255.0 + 0.5), alphaReference)) discard;
    if (fogOn != 0) {
        float f = clamp((fogRange.y - fogDistance) / (fogRange.y - fogRange.x), 0.0, 1.0);
        rgb = f * rgb + (1.0 - f) * fogColour;
    }
    result = vec4(rgb, a);
}
)";

// The target drawn over the window's viewport by one strip of four corners made from the vertex
// index, with the filter present() sets on the target.
const char* presentVertexSource = R"(#version 330 core
out vec2 uv;
void main() {
    uv = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* presentFragmentSource = R"(#version 330 core
uniform sampler2D target;
in vec2 uv;
out vec4 colour;
void main() {
    colour = texture(target, uv);
}
)";

GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        char log[256] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        setFailureReason("the driver cannot compile a shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

GLenum glBlendFactor(uint32_t factor) {
    switch (factor) {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_SRC_COLOR:
        return GL_SRC_COLOR;
    case BLEND_INV_SRC_COLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case BLEND_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case BLEND_DEST_ALPHA:
        return GL_DST_ALPHA;
    case BLEND_INV_DEST_ALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case BLEND_DEST_COLOR:
        return GL_DST_COLOR;
    case BLEND_INV_DEST_COLOR:
        return GL_ONE_MINUS_DST_COLOR;
    default:
        return GL_ONE;
    }
}

GLenum glCompare(uint32_t func) {
    switch (func) {
    case COMPARE_NEVER:
        return GL_NEVER;
    case COMPARE_LESS:
        return GL_LESS;
    case COMPARE_EQUAL:
        return GL_EQUAL;
    case COMPARE_LESS_EQUAL:
        return GL_LEQUAL;
    case COMPARE_GREATER:
        return GL_GREATER;
    case COMPARE_NOT_EQUAL:
        return GL_NOTEQUAL;
    case COMPARE_GREATER_EQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLint glAddress(uint32_t mode) {
    switch (mode) {
    case TEXADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case TEXADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// The mip filter is never consulted: only the top level is sampled, as with mip filtering off.
GLint glFilter(uint32_t filter) {
    return filter == TEXFILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
}

float stateFloat(uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The stage states a fragment program is built for, each reduced to the values the program
// tells apart: an operation it does not know draws the diffuse colour, an argument is the
// texture or the diffuse colour, an alpha function other than 1..7 lets everything pass.
uint32_t stageKey(uint32_t colourOp, uint32_t colourArg1, uint32_t colourArg2, uint32_t alphaOp,
                  uint32_t alphaArg1, uint32_t alphaArg2, uint32_t alphaFunc, bool fog,
                  bool alphaOne) {
    auto op = [](uint32_t value) -> uint32_t {
        return value == 2 || value == 3 || value == 4 || value == 5 || value == 7 ? value : 0;
    };
    auto arg = [](uint32_t value) -> uint32_t { return (value & 0xF) == 2 ? 1 : 0; };
    uint32_t func = alphaFunc >= 1 && alphaFunc <= 7 ? alphaFunc : 0;
    return op(colourOp) | arg(colourArg1) << 3 | arg(colourArg2) << 4 | op(alphaOp) << 5 |
           arg(alphaArg1) << 8 | arg(alphaArg2) << 9 | func << 10 | (fog ? 1u : 0u) << 13 |
           (alphaOne ? 1u : 0u) << 14;
}

bool buildStageProgram(GLuint vertexShader, uint32_t key, StageProgram& built) {
    char defines[400];
    std::snprintf(defines, sizeof defines,
                  "#version 330 core\n#define COLOUR_OP %u\n#define COLOUR_ARG1 %u\n"
                  "#define COLOUR_ARG2 %u\n#define ALPHA_OP %u\n#define ALPHA_ARG1 %u\n"
                  "#define ALPHA_ARG2 %u\n#define ALPHA_FUNC %u\n#define FOG_ON %u\n"
                  "#define ALPHA_ONE %u\n",
                  key & 7, (key >> 3 & 1) * 2, (key >> 4 & 1) * 2, key >> 5 & 7, (key >> 8 & 1) * 2,
                  (key >> 9 & 1) * 2, key >> 10 & 7, key >> 13 & 1, key >> 14 & 1);
    const char* sources[2] = {defines, fragmentSource};
    GLuint fragmentShader = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(fragmentShader, 2, sources, nullptr);
    glCompileShader(fragmentShader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(fragmentShader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        glDeleteShader(fragmentShader);
        return false;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glDetachShader(program, vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        glDeleteProgram(program);
        return false;
    }
    built.key = key;
    built.program = program;
    built.transformLocation = glGetUniformLocation(program, "transform");
    built.fogFromWLocation = glGetUniformLocation(program, "fogFromW");
    built.pixelCentreLocation = glGetUniformLocation(program, "pixelCentre");
    built.fogColourLocation = glGetUniformLocation(program, "fogColour");
    built.fogRangeLocation = glGetUniformLocation(program, "fogRange");
    built.alphaReferenceLocation = glGetUniformLocation(program, "alphaReference");
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "picture"), 0);
    return true;
}

// The program of the combination, built the first time it is drawn with.
const StageProgram* stageProgram(PipelineObjects& objects, uint32_t key) {
    for (int i = 0; i < objects.programCount; ++i) {
        if (objects.programs[i].key == key) {
            return &objects.programs[i];
        }
    }
    StageProgram built;
    if (!buildStageProgram(objects.vertexShader, key, built)) {
        return nullptr;
    }
    int slot = objects.programCount;
    if (slot < STAGE_PROGRAM_SLOTS) {
        ++objects.programCount;
    } else {
        slot = objects.nextReplaced;
        objects.nextReplaced = (objects.nextReplaced + 1) % STAGE_PROGRAM_SLOTS;
        glDeleteProgram(objects.programs[slot].program);
    }
    objects.programs[slot] = built;
    return &objects.programs[slot];
}

// Sets the GL state of a draw and returns the program it draws with; null when there is none.
const StageProgram* applyState(Device& device, const PipelineState& state, bool spriteSampling) {
    const uint32_t* render = state.render;
    PipelineObjects& objects = device.objects;
    glDisable(GL_DITHER); // the classic device does not dither unless asked to
    if (render[RENDER_Z_ENABLE]) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(glCompare(render[RENDER_Z_FUNC]));
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(render[RENDER_Z_WRITE_ENABLE] ? GL_TRUE : GL_FALSE);
    // Front faces are the ones wound clockwise on the screen; the image is not flipped.
    glFrontFace(GL_CW);
    if (render[RENDER_CULL_MODE] == CULL_CCW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
    } else if (render[RENDER_CULL_MODE] == CULL_CW) {
        glEnable(GL_CULL_FACE);
        glCullFace(GL_FRONT);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (render[RENDER_ALPHA_BLEND_ENABLE]) {
        glEnable(GL_BLEND);
        glBlendFunc(glBlendFactor(render[RENDER_SRC_BLEND]),
                    glBlendFactor(render[RENDER_DEST_BLEND]));
    } else {
        glDisable(GL_BLEND);
    }
    const uint32_t* stage = state.stage;
    const Texture* texture = state.texture;
    bool noAlpha = texture && texture->format != FORMAT_A8R8G8B8;
    bool fog = render[RENDER_FOG_ENABLE] && render[RENDER_FOG_TABLE_MODE] == FOG_LINEAR;
    uint32_t alphaFunc = render[RENDER_ALPHA_TEST_ENABLE] ? render[RENDER_ALPHA_FUNC] : 0;
    const StageProgram* program = stageProgram(
        objects, stageKey(stage[STAGE_COLOR_OP], stage[STAGE_COLOR_ARG1], stage[STAGE_COLOR_ARG2],
                          stage[STAGE_ALPHA_OP], stage[STAGE_ALPHA_ARG1], stage[STAGE_ALPHA_ARG2],
                          alphaFunc, fog, noAlpha));
    if (!program) {
        return nullptr;
    }
    glUseProgram(program->program);
    uint32_t fogColour = render[RENDER_FOG_COLOR];
    glUniform3f(program->fogColourLocation, ((fogColour >> 16) & 0xFF) / 255.0f,
                ((fogColour >> 8) & 0xFF) / 255.0f, (fogColour & 0xFF) / 255.0f);
    glUniform2f(program->fogRangeLocation, stateFloat(render[RENDER_FOG_START]),
                stateFloat(render[RENDER_FOG_END]));
    glUniform1i(program->alphaReferenceLocation,
                alphaFunc != 0 ? static_cast<GLint>(render[RENDER_ALPHA_REF] & 0xFF) : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture->name : objects.whiteTexture);
    if (spriteSampling) {
        glBindSampler(0, objects.spriteSampler);
    } else {
        glSamplerParameteri(objects.sceneSampler, GL_TEXTURE_MIN_FILTER,
                            glFilter(stage[STAGE_MIN_FILTER]));
        glSamplerParameteri(objects.sceneSampler, GL_TEXTURE_MAG_FILTER,
                            glFilter(stage[STAGE_MAG_FILTER]));
        glSamplerParameteri(objects.sceneSampler, GL_TEXTURE_WRAP_S,
                            glAddress(stage[STAGE_ADDRESS_U]));
        glSamplerParameteri(objects.sceneSampler, GL_TEXTURE_WRAP_T,
                            glAddress(stage[STAGE_ADDRESS_V]));
        glBindSampler(0, objects.sceneSampler);
    }
    return program;
}

bool isPerspective(const Matrix& projection) {
    // The classic _34 and _44: (0, 0, 1, 0) in the fourth column marks a perspective projection.
    return !(projection[2][3] == 0.0f && projection[3][3] == 1.0f);
}

} // namespace

PipelineState defaultPipelineState() {
    PipelineState state;
    state.render[RENDER_Z_ENABLE] = 1; // a device with a depth buffer starts with z on
    state.render[RENDER_Z_WRITE_ENABLE] = 1;
    state.render[RENDER_Z_FUNC] = COMPARE_LESS_EQUAL;
    state.render[RENDER_CULL_MODE] = CULL_CCW;
    state.render[RENDER_ALPHA_BLEND_ENABLE] = 0;
    state.render[RENDER_SRC_BLEND] = BLEND_ONE;
    state.render[RENDER_DEST_BLEND] = BLEND_ZERO;
    state.render[RENDER_ALPHA_TEST_ENABLE] = 0;
    state.render[RENDER_ALPHA_FUNC] = COMPARE_ALWAYS;
    state.render[RENDER_ALPHA_REF] = 0;
    state.render[RENDER_FOG_ENABLE] = 0;
    state.render[RENDER_FOG_COLOR] = 0;
    state.render[RENDER_FOG_TABLE_MODE] = FOG_NONE;
    state.render[RENDER_FOG_START] = floatBits(0.0f);
    state.render[RENDER_FOG_END] = floatBits(1.0f);
    state.render[RENDER_LIGHTING] = 1;
    state.stage[STAGE_COLOR_OP] = STAGEOP_MODULATE;
    state.stage[STAGE_COLOR_ARG1] = STAGEARG_TEXTURE;
    state.stage[STAGE_COLOR_ARG2] = STAGEARG_CURRENT;
    state.stage[STAGE_ALPHA_OP] = STAGEOP_SELECT_ARG1;
    state.stage[STAGE_ALPHA_ARG1] = STAGEARG_TEXTURE;
    state.stage[STAGE_ALPHA_ARG2] = STAGEARG_CURRENT;
    state.stage[STAGE_MIN_FILTER] = TEXFILTER_POINT;
    state.stage[STAGE_MAG_FILTER] = TEXFILTER_POINT;
    state.stage[STAGE_MIP_FILTER] = TEXFILTER_NONE;
    state.stage[STAGE_ADDRESS_U] = TEXADDRESS_WRAP;
    state.stage[STAGE_ADDRESS_V] = TEXADDRESS_WRAP;
    return state;
}

namespace {

// 0 when either stage does not compile or the two do not link.
GLuint linkProgram(const char* vertex, const char* fragment) {
    GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertex);
    GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragment);
    if (!vertexShader || !fragmentShader) {
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[256] = "";
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        setFailureReason("the driver cannot link the shaders: %s", log);
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

} // namespace

bool createPipelineObjects(PipelineObjects& objects) {
    objects = {};
    objects.vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint presentProgram = linkProgram(presentVertexSource, presentFragmentSource);
    // The program of a fresh device's states is built now: a GL that cannot build it fails here.
    const PipelineState fresh = defaultPipelineState();
    const uint32_t* stage = fresh.stage;
    if (!objects.vertexShader || !presentProgram ||
        !stageProgram(objects, stageKey(stage[STAGE_COLOR_OP], stage[STAGE_COLOR_ARG1],
                                        stage[STAGE_COLOR_ARG2], stage[STAGE_ALPHA_OP],
                                        stage[STAGE_ALPHA_ARG1], stage[STAGE_ALPHA_ARG2], 0, false,
                                        false))) {
        glDeleteShader(objects.vertexShader);
        glDeleteProgram(presentProgram);
        objects = {};
        return false;
    }
    objects.presentProgram = presentProgram;
    glUseProgram(presentProgram);
    glUniform1i(glGetUniformLocation(presentProgram, "target"), 0);
    glGenVertexArrays(1, &objects.presentVertexArray);

    glGenVertexArrays(1, &objects.vertexArray);
    glGenSamplers(1, &objects.sceneSampler);
    glGenSamplers(1, &objects.spriteSampler);
    glSamplerParameteri(objects.spriteSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(objects.spriteSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(objects.spriteSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(objects.spriteSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling without a texture reads white, so the stage passes the vertex colour through.
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &objects.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, objects.whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    return true;
}

void releasePipelineObjects(PipelineObjects& objects) {
    if (objects.vertexShader) {
        glUseProgram(0);
        for (int i = 0; i < objects.programCount; ++i) {
            glDeleteProgram(objects.programs[i].program);
        }
        glDeleteShader(objects.vertexShader);
        glDeleteProgram(objects.presentProgram);
        glDeleteVertexArrays(1, &objects.vertexArray);
        glDeleteVertexArrays(1, &objects.presentVertexArray);
        glDeleteSamplers(1, &objects.sceneSampler);
        glDeleteSamplers(1, &objects.spriteSampler);
        glDeleteTextures(1, &objects.whiteTexture);
    }
    objects = {};
}

bool prepareDraw(Device& device, const PipelineState& state, GLuint buffer, uint32_t stride,
                 const Matrix& transform, bool spriteSampling) {
    if (!drawingEnabled()) {
        return false;
    }
    const StageProgram* program = applyState(device, state, spriteSampling);
    if (!program) {
        return false; // no program for these states: nothing is drawn
    }
    const PipelineObjects& objects = device.objects;
    glUniformMatrix4fv(program->transformLocation, 1, GL_FALSE, &transform[0][0]);
    glUniform1i(program->fogFromWLocation,
                isPerspective(state.transforms[TRANSFORM_PROJECTION]) && !spriteSampling ? 1 : 0);
    // The classic device samples pixel i at screen x = i, GL at i + 0.5: the scene moves half a
    // pixel right and down to match. Sprites already sit on whole pixel edges.
    if (spriteSampling) {
        glUniform2f(program->pixelCentreLocation, 0.0f, 0.0f);
    } else {
        glUniform2f(program->pixelCentreLocation, 1.0f / static_cast<float>(device.width),
                    -1.0f / static_cast<float>(device.height));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, device.framebuffer);
    glViewport(0, 0, device.width, device.height);
    glBindVertexArray(objects.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    GLsizei glStride = static_cast<GLsizei>(stride);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, glStride,
                          reinterpret_cast<const void*>(offsetof(CubeVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, glStride,
                          reinterpret_cast<const void*>(offsetof(CubeVertex, diffuse)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, glStride,
                          reinterpret_cast<const void*>(offsetof(CubeVertex, u)));
    return true;
}

void drawWithState(Device& device, const PipelineState& state, GLuint buffer, uint32_t stride,
                   uint32_t firstVertex, uint32_t vertexCount, const Matrix& transform,
                   bool spriteSampling) {
    if (prepareDraw(device, state, buffer, stride, transform, spriteSampling)) {
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(firstVertex),
                     static_cast<GLsizei>(vertexCount));
    }
}

void setRenderState(Device* device, RenderState state, uint32_t value) {
    if (device && state >= 0 && state < RENDER_STATE_COUNT) {
        device->state.render[state] = value;
    }
}

uint32_t getRenderState(Device* device, RenderState state) {
    return device && state >= 0 && state < RENDER_STATE_COUNT ? device->state.render[state] : 0;
}

void setTextureStageState(Device* device, int stage, StageState state, uint32_t value) {
    if (device && stage == 0 && state >= 0 && state < STAGE_STATE_COUNT) {
        device->state.stage[state] = value;
    }
}

uint32_t getTextureStageState(Device* device, int stage, StageState state) {
    return device && stage == 0 && state >= 0 && state < STAGE_STATE_COUNT
               ? device->state.stage[state]
               : 0;
}

void setTransform(Device* device, TransformType type, const Matrix& matrix) {
    if (device && type >= 0 && type < TRANSFORM_COUNT) {
        device->state.transforms[type] = matrix;
    }
}

Matrix getTransform(Device* device, TransformType type) {
    return device && type >= 0 && type < TRANSFORM_COUNT ? device->state.transforms[type]
                                                         : Matrix(1.0f);
}

void setTexture(Device* device, int stage, Texture* texture) {
    if (device && stage == 0) {
        device->state.texture = texture;
    }
}

void setStreamSource(Device* device, int stream, VertexBuffer* buffer, uint32_t stride) {
    if (device && stream == 0) {
        device->state.stream = buffer;
        device->state.stride = stride;
    }
}

void setVertexShader(Device* device, uint32_t vertexFormat) {
    if (device) {
        device->state.vertexFormat = vertexFormat;
    }
}

void drawPrimitive(Device* device, PrimitiveType type, uint32_t startVertex,
                   uint32_t primitiveCount) {
    if (!device || type != PRIMITIVE_TRIANGLE_LIST || primitiveCount == 0) {
        return;
    }
    const PipelineState& state = device->state;
    VertexBuffer* stream = state.stream;
    // The one format is all the layer can draw; a locked or too short buffer draws nothing.
    if (!stream || stream->locked || state.vertexFormat != VERTEX_FORMAT_CUBE ||
        state.stride != sizeof(CubeVertex)) {
        return;
    }
    uint64_t end = (static_cast<uint64_t>(startVertex) + primitiveCount * 3ull) * state.stride;
    if (end > stream->length) {
        return;
    }
    const Matrix& world = state.transforms[TRANSFORM_WORLD];
    const Matrix& view = state.transforms[TRANSFORM_VIEW];
    const Matrix& projection = state.transforms[TRANSFORM_PROJECTION];
    drawWithState(*device, state, stream->name, state.stride, startVertex, primitiveCount * 3,
                  projection * view * world, false);
}

void drawIndexedRuns(Device* device, PrimitiveType type, const IndexRun* runs, uint32_t runCount) {
    if (!device || type != PRIMITIVE_TRIANGLE_LIST || !runs || runCount == 0) {
        return;
    }
    const PipelineState& state = device->state;
    VertexBuffer* stream = state.stream;
    if (!stream || stream->locked || stream->indexName == 0 ||
        state.vertexFormat != VERTEX_FORMAT_CUBE || state.stride != sizeof(CubeVertex)) {
        return;
    }
    // A run past the index list, or not of whole triangles, draws nothing at all.
    for (uint32_t i = 0; i < runCount; ++i) {
        if (runs[i].count % 3 != 0 ||
            static_cast<uint64_t>(runs[i].first) + runs[i].count > stream->indexCount) {
            return;
        }
    }
    const Matrix& world = state.transforms[TRANSFORM_WORLD];
    const Matrix& view = state.transforms[TRANSFORM_VIEW];
    const Matrix& projection = state.transforms[TRANSFORM_PROJECTION];
    if (!prepareDraw(*device, state, stream->name, state.stride, projection * view * world,
                     false)) {
        return;
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stream->indexName);
    // One call for all the runs, in their order, so the program and states are set once.
    constexpr uint32_t CHUNK = 64;
    GLsizei counts[CHUNK];
    const void* offsets[CHUNK];
    for (uint32_t start = 0; start < runCount; start += CHUNK) {
        const uint32_t n = runCount - start < CHUNK ? runCount - start : CHUNK;
        for (uint32_t i = 0; i < n; ++i) {
            counts[i] = static_cast<GLsizei>(runs[start + i].count);
            offsets[i] = reinterpret_cast<const void*>(
                static_cast<uintptr_t>(runs[start + i].first) * sizeof(uint16_t));
        }
        glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_SHORT, offsets,
                            static_cast<GLsizei>(n));
    }
}

uint32_t floatBits(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

Matrix matrixLookAtLH(const glm::vec3& eye, const glm::vec3& at, const glm::vec3& up) {
    return glm::lookAtLH(eye, at, up);
}

Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    return glm::perspectiveLH_ZO(fovY, aspect, zNear, zFar);
}

Matrix matrixRotationY(float angle) {
    return glm::rotate(Matrix(1.0f), angle, glm::vec3(0.0f, 1.0f, 0.0f));
}

Matrix matrixTranslation(float x, float y, float z) {
    return glm::translate(Matrix(1.0f), glm::vec3(x, y, z));
}

Matrix matrixIdentity() {
    return Matrix(1.0f);
}

} // namespace platform
