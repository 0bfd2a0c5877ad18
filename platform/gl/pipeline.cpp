/*
 * Turns a pass, a texture and transforms into GL state and draw calls. The setters only record
 * values in the device; GL hears of them when drawTriangles or drawTriangleRuns has checked its
 * arguments and calls prepareDraw. That picks a fragment program by a small key, building it on
 * first use, then sets states, uniforms, texture, sampler and vertex array before the draw is
 * issued. Each program carries a copy of its uniform values, so unchanged ones are not sent again.
 * createPipelineObjects has to succeed before the first draw, since prepareDraw takes the vertex
 * shader, samplers and white texture from it.
 */
#include "platform/gl/pipeline.h"

#include <cstdio>
#include <cstring>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>

#include "platform/gl/cube_vertex.h"
#include "platform/gl/device_state.h"
#include "platform/gl/state_cache.h"
#include "platform/os/failure_reason.h"

namespace platform {

namespace {

// The three locations must agree with the attribute numbers in placeCubeVertexArray. The
// half-pixel shift is multiplied by clip.w because the later division by w would otherwise shrink
// it with distance; this way it is the same on screen for near and far vertices.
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

// The fragment program, built for what a pass and its texture ask of it (see programKey), so
// that each computes only its own path.
const char* const fragmentSource = R"(
in vec4 colour;
in vec2 uv;
in float fogDistance;
uniform sampler2D picture;
uniform vec3 fogColour;
uniform vec2 fogRange;
out vec4 result;

void main() {
    vec4 texel = texture(picture, uv);
#if ALPHA_ONE
    texel.a = 1.0; // the texture has no alpha channel
#endif
    vec3 rgb = (texel * colour).rgb;
#if ALPHA_MODULATE
    float a = (texel * colour).a;
#else
    float a = colour.a;
#endif
#if ALPHA_TEST
    if (int(a * 255.0 + 0.5) <= 0) discard;
#endif
#if FOG_ON
    float f = clamp((fogRange.y - fogDistance) / (fogRange.y - fogRange.x), 0.0, 1.0);
    rgb = f * rgb + (1.0 - f) * fogColour;
#endif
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

// uv runs across the strip from the corners of the vertex program: index 0 gives uv (0, 0) at clip
// (-1, -1) and index 3 gives uv (1, 1) at clip (1, 1), so the whole target covers the viewport.
const char* presentFragmentSource = R"(#version 330 core
uniform sampler2D target;
in vec2 uv;
out vec4 colour;
void main() {
    colour = texture(target, uv);
}
)";

// Returns 0 on failure, with the driver's log as the failure reason. Otherwise the caller owns the
// shader and has to delete it.
GLuint compileShader(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled) {
        // Starts as an empty string, so the message below is well formed even if the driver writes
        // no log. A longer log is cut to 255 characters.
        char log[256] = "";
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        setFailureReason("the driver cannot compile a shader: %s", log);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Any factor not listed, not just a factor of one, comes out as GL_ONE.
GLenum glBlendFactor(BlendFactor factor) {
    switch (factor) {
    case BLEND_ZERO:
        return GL_ZERO;
    case BLEND_SRC_COLOR:
        return GL_SRC_COLOR;
    case BLEND_SRC_ALPHA:
        return GL_SRC_ALPHA;
    case BLEND_INV_SRC_ALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ONE;
    }
}

// What a program is built for: the alpha of the vertex colour or of both (with the texture's
// taken as opaque when it has none), the alpha test and the fog.
uint32_t programKey(const Pass& pass, const Texture* texture) {
    // Bits from the lowest: modulate, opaque texture, alpha test, fog. A modulating pass with an
    // R5G6B5 texture and fog but no alpha test gives 1 + 2 + 8 = 11. The opaque bit is set only
    // with modulate, as the shader otherwise takes no alpha from the texture and a second program
    // would draw the same. That leaves 3 x 2 x 2 = 12 possible keys, within PASS_PROGRAM_SLOTS.
    const bool modulate = pass.combine == COMBINE_MODULATE;
    const bool alphaOne = modulate && texture && texture->format != FORMAT_A8R8G8B8;
    return (modulate ? 1u : 0u) | (alphaOne ? 2u : 0u) | (pass.alphaTest ? 4u : 0u) |
           (pass.fog.on ? 8u : 0u);
}

// Fills built only after a successful link; on failure it is left as it was and the GL objects
// made here are deleted. The vertex shader is borrowed and stays with the caller.
bool buildPassProgram(GLuint vertexShader, uint32_t key, PassProgram& built) {
    char defines[160];
    // Shifts bind tighter than &, so each argument is one bit of the key: key 5 defines
    // ALPHA_MODULATE 1, ALPHA_ONE 0, ALPHA_TEST 1 and FOG_ON 0. The text is about 100 characters,
    // within the array.
    std::snprintf(defines, sizeof defines,
                  "#version 330 core\n#define ALPHA_MODULATE %u\n#define ALPHA_ONE %u\n"
                  "#define ALPHA_TEST %u\n#define FOG_ON %u\n",
                  key & 1, key >> 1 & 1, key >> 2 & 1, key >> 3 & 1);
    // The defines go first because they hold the #version line, which GLSL wants ahead of
    // everything else; fragmentSource has none of its own.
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
    // Detached so that the shared vertex shader is tied to no program and can be linked into the
    // next one.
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
    return true;
}

// The program of the combination, built the first time it is drawn with.
PassProgram* passProgram(PipelineObjects& objects, uint32_t key) {
    // The returned pointer leads into the fixed array of objects, so it stays good until the
    // objects are reset.
    for (int i = 0; i < objects.programCount; ++i) {
        if (objects.programs[i].key == key) {
            return &objects.programs[i];
        }
    }
    // A combination whose build fails takes no slot, so it is tried again at the next draw that
    // asks for it.
    PassProgram built;
    if (objects.programCount == PASS_PROGRAM_SLOTS ||
        !buildPassProgram(objects.vertexShader, key, built)) {
        return nullptr;
    }
    // The copied values are still all zero, which is also what GL gives uniforms at link, so the
    // held copy is true from the start.
    objects.programs[objects.programCount] = built;
    return &objects.programs[objects.programCount++];
}

// Each uniform is set only when the program holds another value, and never where the program
// does not use it.
void setUniform(GLint location, float (&held)[16], const Matrix& value) {
    // glUniform calls write to the program in use, so the program has to be bound before any
    // setUniform. The comparison is by bytes: 0.0 and -0.0 count as different, which costs one
    // extra call and nothing more. The matrix is stored column by column as GL expects, hence no
    // transpose.
    if (location >= 0 && std::memcmp(held, &value[0][0], sizeof held) != 0) {
        glUniformMatrix4fv(location, 1, GL_FALSE, &value[0][0]);
        std::memcpy(held, &value[0][0], sizeof held);
    }
}

void setUniform(GLint location, GLint& held, GLint value) {
    if (location >= 0 && held != value) {
        glUniform1i(location, value);
        held = value;
    }
}

// With several scene draws in a row through one program, the pixel shift is sent for the first and
// skipped for the rest.
void setUniform(GLint location, float (&held)[2], float x, float y) {
    const float value[2] = {x, y};
    if (location >= 0 && std::memcmp(held, value, sizeof held) != 0) {
        glUniform2f(location, x, y);
        std::memcpy(held, value, sizeof held);
    }
}

void setUniform(GLint location, float (&held)[3], float x, float y, float z) {
    const float value[3] = {x, y, z};
    if (location >= 0 && std::memcmp(held, value, sizeof held) != 0) {
        glUniform3f(location, x, y, z);
        std::memcpy(held, value, sizeof held);
    }
}

// A new sampler already holds some of what it is made for.
void setSamplerParameter(GLuint sampler, GLenum name, GLint value) {
    // For example, a new sampler already magnifies linearly and repeats, so the linear wrapping
    // one needs only its minifying filter set.
    GLint held = 0;
    glGetSamplerParameteriv(sampler, name, &held);
    if (held != value) {
        glSamplerParameteri(sampler, name, value);
    }
}

// Indices are column then row, so [2][3] is what z adds to the resulting w. matrixPerspectiveFovLH
// puts 1 there and 0 in [3][3], giving true; an identity matrix has 0 and 1, giving false.
bool isPerspective(const Matrix& projection) {
    // The classic _34 and _44: (0, 0, 1, 0) in the fourth column marks a perspective projection.
    return !(projection[2][3] == 0.0f && projection[3][3] == 1.0f);
}

// 0 when either shader does not compile or the two do not link.
GLuint linkProgram(const char* vertex, const char* fragment) {
    GLuint vertexShader = compileShader(GL_VERTEX_SHADER, vertex);
    GLuint fragmentShader = compileShader(GL_FRAGMENT_SHADER, fragment);
    if (!vertexShader || !fragmentShader) {
        // One of the two may have compiled; deleting the name 0 does nothing, so both can be
        // passed.
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, fragmentShader);
    glLinkProgram(program);
    // Still attached, the shaders are only marked here and go away together with the program.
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

// Needs the GL context to be current. On failure the objects are left empty, so a later release
// does nothing.
bool createPipelineObjects(PipelineObjects& objects) {
    // Overwrites the names without deleting what they stood for, so objects must be fresh or
    // already released.
    objects = {};
    objects.vertexShader = compileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint presentProgram = linkProgram(presentVertexSource, presentFragmentSource);
    // The program of a plain pass is built now: a GL that cannot build it fails here.
    if (!objects.vertexShader || !presentProgram ||
        !passProgram(objects, programKey(Pass{}, nullptr))) {
        // No pass program can exist here: its build is the last condition tested, so reaching this
        // point means it failed or was never tried. The names may be 0, which GL ignores.
        glDeleteShader(objects.vertexShader);
        glDeleteProgram(presentProgram);
        objects = {};
        return false;
    }
    objects.presentProgram = presentProgram;
    glGenVertexArrays(1, &objects.presentVertexArray);
    glGenSamplers(SAMPLER_COUNT, objects.samplers);
    for (TextureFilter filter : {FILTER_NEAREST, FILTER_LINEAR}) {
        for (TextureAddress address : {ADDRESS_WRAP, ADDRESS_CLAMP}) {
            // For linear and clamp the index is 2 + 1 = 3; prepareDraw uses the same function to
            // find the sampler again.
            const GLuint sampler = objects.samplers[samplerIndex(filter, address)];
            const GLint glFilter = filter == FILTER_LINEAR ? GL_LINEAR : GL_NEAREST;
            const GLint glAddress = address == ADDRESS_CLAMP ? GL_CLAMP_TO_EDGE : GL_REPEAT;
            setSamplerParameter(sampler, GL_TEXTURE_MIN_FILTER, glFilter);
            setSamplerParameter(sampler, GL_TEXTURE_MAG_FILTER, glFilter);
            setSamplerParameter(sampler, GL_TEXTURE_WRAP_S, glAddress);
            setSamplerParameter(sampler, GL_TEXTURE_WRAP_T, glAddress);
        }
    }
    // Sampling without a texture reads white, so the vertex colour shows as it is.
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &objects.whiteTexture);
    gl::bindTexture(objects.whiteTexture);
    // The texture has one level only; without this limit a mipmapping filter would treat it as
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    return true;
}

void releasePipelineObjects(PipelineObjects& objects) {
    // A vertex shader exists only after a successful creation, so it stands for all the rest. The
    // reset at the end makes a second release harmless.
    if (objects.vertexShader) {
        for (int i = 0; i < objects.programCount; ++i) {
            gl::deleteProgram(objects.programs[i].program);
        }
        glDeleteShader(objects.vertexShader);
        gl::deleteProgram(objects.presentProgram);
        gl::deleteVertexArray(objects.presentVertexArray);
        for (GLuint& sampler : objects.samplers) {
            gl::deleteSampler(sampler);
        }
        gl::deleteTexture(objects.whiteTexture);
    }
    objects = {};
}

// glVertexAttribPointer stores the buffer bound at that moment into the vertex array bound at that
// moment, so both binds must come before it. Both are left bound afterwards.
void placeCubeVertexArray(GLuint vertexArray, GLuint buffer, uint32_t offset) {
    gl::bindVertexArray(vertexArray);
    gl::bindArrayBuffer(buffer);
    constexpr GLsizei stride = sizeof(CubeVertex);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset + offsetof(CubeVertex, x)));
    // GL_BGRA takes the bytes as blue, green, red, alpha, which is how a 0xAARRGGBB value lies in
    // little-endian memory. GL accepts this order only for normalized attributes, so 255 arrives
    // as 1.0.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const void*>(offset + offsetof(CubeVertex, diffuse)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const void*>(offset + offsetof(CubeVertex, u)));
}

GLuint makeCubeVertexArray(GLuint buffer) {
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    gl::bindVertexArray(vertexArray);
    // The enabled attributes are remembered by the vertex array, so placeCubeVertexArray can move
    // the data later without enabling them again.
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    placeCubeVertexArray(vertexArray, buffer, 0);
    return vertexArray;
}

bool prepareDraw(Device& device, const Pass& pass, const Texture* texture, GLuint vertexArray,
                 const Matrix& transform, bool screenSpace) {
    PipelineObjects& objects = device.objects;
    // Looked up before any state is set, so a pass without a program leaves the bindings alone.
    PassProgram* program = passProgram(objects, programKey(pass, texture));
    if (!program) {
        return false; // no program for this pass: nothing is drawn
    }
    gl::bindFramebuffer(device.framebuffer);
    gl::setViewport(0, 0, device.width, device.height);
    gl::setEnabled(GL_DEPTH_TEST, pass.depthTest);
    if (pass.depthTest) {
        gl::setDepthMask(pass.depthWrite); // without the test nothing is written anyway
    }
    gl::setEnabled(GL_CULL_FACE, pass.cull == CULL_COUNTER_CLOCKWISE);
    gl::setEnabled(GL_BLEND, pass.blend.on);
    // With blending off the factors have no effect, so the old ones are left in place.
    if (pass.blend.on) {
        gl::setBlendFunc(glBlendFactor(pass.blend.source), glBlendFactor(pass.blend.destination));
    }
    gl::useProgram(program->program);
    // Uniforms belong to the program, not to the context, so the copy is kept per program and
    // stays right while others are in use.
    UniformValues& held = program->values;
    setUniform(program->transformLocation, held.transform, transform);
    // Read from the device's projection, since the combined transform no longer shows it alone.
    // With 1 the fog range is measured in view-space depth, with 0 in clip z.
    setUniform(program->fogFromWLocation, held.fogFromW,
               isPerspective(device.state.projection) && !screenSpace ? 1 : 0);
    // The classic device samples pixel i at screen x = i, GL at i + 0.5: the scene moves half a
    // pixel right and down to match. Sprites already sit on whole pixel edges.
    if (screenSpace) {
        setUniform(program->pixelCentreLocation, held.pixelCentre, 0.0f, 0.0f);
    } else {
        // Clip space is 2 units wide, so half a pixel is 1 / width: 1 / 640 on a target 640 wide.
        // The y shift is negative because clip y grows upwards.
        setUniform(program->pixelCentreLocation, held.pixelCentre,
                   1.0f / static_cast<float>(device.width),
                   -1.0f / static_cast<float>(device.height));
    }
    // 0x00FF8000 becomes (1.0, 0.502, 0.0); the top byte is not used.
    const uint32_t fogColour = pass.fog.colour;
    setUniform(program->fogColourLocation, held.fogColour, ((fogColour >> 16) & 0xFF) / 255.0f,
               ((fogColour >> 8) & 0xFF) / 255.0f, (fogColour & 0xFF) / 255.0f);
    // With a start of 10 and an end of 50, a fragment at 20 keeps (50 - 20) / 40 = 0.75 of its own
    // colour and takes the rest from the fog.
    setUniform(program->fogRangeLocation, held.fogRange, pass.fog.start, pass.fog.end);
    gl::bindTexture(texture ? texture->name : objects.whiteTexture);
    // A bound sampler object overrides the filter and addressing stored in the texture itself, so
    // one texture can serve passes that differ in them.
    gl::bindSampler(objects.samplers[samplerIndex(pass.filter, pass.address)]);
    // The vertex array also holds the element buffer binding, which is where drawTriangleRuns gets
    // its indices.
    gl::bindVertexArray(vertexArray);
    return true;
}

// The pass is copied, so the caller's may change or go away; it takes effect at the next draw. A
// null device is ignored, here and in the setters below.
void applyPass(Device* device, const Pass& pass) {
    if (device) {
        device->state.pass = pass;
    }
}

void setWorldMatrix(Device* device, const Matrix& world) {
    if (device) {
        device->state.world = world;
    }
}

void setViewMatrix(Device* device, const Matrix& view) {
    if (device) {
        device->state.view = view;
    }
}

void setProjectionMatrix(Device* device, const Matrix& projection) {
    if (device) {
        device->state.projection = projection;
    }
}

// Only the pointer is kept: the texture has to outlive the draws made with it, or be replaced
// first. Null draws with the white texture.
void setTexture(Device* device, Texture* texture) {
    if (device) {
        device->state.texture = texture;
    }
}

namespace {

// Read from right to left: a vertex goes through world, then view, then projection. The order
// cannot be changed, as matrix products do not commute.
Matrix sceneTransform(const PipelineState& state) {
    return state.projection * state.view * state.world;
}

} // namespace

// The range check is done in 64 bits so that large counts cannot wrap round. Starting at vertex 6
// with 2 triangles needs 6 + 2 x 3 = 12 vertices, and their bytes must fit in the buffer's length.
void drawTriangles(Device* device, VertexBuffer* buffer, uint32_t firstVertex,
                   uint32_t triangleCount) {
    if (!device || triangleCount == 0) {
        return;
    }
    PipelineState& state = device->state;
    // A locked or too short buffer draws nothing.
    if (!buffer || buffer->locked ||
        (static_cast<uint64_t>(firstVertex) + triangleCount * 3ull) * sizeof(CubeVertex) >
            buffer->length) {
        return;
    }
    // Noted before prepareDraw, so the buffer counts as given even when no program can be had for
    // the pass.
    state.lastDrawn = buffer;
    if (prepareDraw(*device, state.pass, state.texture, buffer->vertexArray, sceneTransform(state),
                    false)) {
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(firstVertex),
                     static_cast<GLsizei>(triangleCount * 3));
        // Set only once GL has been given the draw: from then on it may still be reading the
        // buffer's data.
        buffer->drawnSinceWrite = true;
    }
}

void drawTriangleRuns(Device* device, VertexBuffer* buffer, const IndexRun* runs,
                      uint32_t runCount) {
    if (!device || !runs || runCount == 0) {
        return;
    }
    PipelineState& state = device->state;
    if (!buffer || buffer->locked || buffer->indexName == 0) {
        return;
    }
    // A run past the index list, or not of whole triangles, draws nothing at all.
    for (uint32_t i = 0; i < runCount; ++i) {
        // Checked for all runs before the first is drawn, so a bad one cannot leave half a
        // picture. A run from 30 with 6 indices needs an index list of at least 36; a count of 7
        // is refused.
        if (runs[i].count % 3 != 0 ||
            static_cast<uint64_t>(runs[i].first) + runs[i].count > buffer->indexCount) {
            return;
        }
    }
    state.lastDrawn = buffer;
    if (!prepareDraw(*device, state.pass, state.texture, buffer->vertexArray, sceneTransform(state),
                     false)) {
        return;
    }
    // One call for all the runs, in their order, so the program and states are set once.
    constexpr uint32_t CHUNK = 64;
    // Fixed arrays spare an allocation for each draw. 150 runs go out as 64, 64 and 22.
    GLsizei counts[CHUNK];
    const void* offsets[CHUNK];
    for (uint32_t start = 0; start < runCount; start += CHUNK) {
        const uint32_t n = runCount - start < CHUNK ? runCount - start : CHUNK;
        for (uint32_t i = 0; i < n; ++i) {
            // GL takes the start as a byte offset into the element buffer: index 30 lies at byte
            // 60, at two bytes each.
            counts[i] = static_cast<GLsizei>(runs[start + i].count);
            offsets[i] = reinterpret_cast<const void*>(
                static_cast<uintptr_t>(runs[start + i].first) * sizeof(uint16_t));
        }
        glMultiDrawElements(GL_TRIANGLES, counts, GL_UNSIGNED_SHORT, offsets,
                            static_cast<GLsizei>(n));
    }
    buffer->drawnSinceWrite = true;
}

// The eye and the target must differ and up must not be parallel to the line between them, else
// the axes cannot be normalized.
Matrix matrixLookAtLH(const glm::vec3& eye, const glm::vec3& at, const glm::vec3& up) {
    return glm::lookAtLH(eye, at, up);
}

// The angle is in radians. Depth comes out as 0 at zNear and 1 at zFar, which matches clearFrame's
// farthest depth of 1, and w receives the view-space z that the fog uses. zNear must be above 0.
Matrix matrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar) {
    return glm::perspectiveLH_ZO(fovY, aspect, zNear, zFar);
}

// In radians; a quarter turn takes +z to +x.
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
