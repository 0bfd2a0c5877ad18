/*
 * Mirrors the GL context's state in one static record, so that a call which would change nothing
 * is not sent to the driver. learnState fills the record from the driver and fixes the states that
 * have no setter here. From then on a setter compares its value with the record, and on a
 * difference calls GL and stores the new value. The record is right only while nothing else
 * changes these states behind it, which is why objects are deleted here too.
 */
#include "platform/gl/state_cache.h"

#include <cstring>

namespace platform::gl {

namespace {

struct Viewport {
    GLint x = 0;
    GLint y = 0;
    GLsizei width = 0;
    GLsizei height = 0;
};

// The defaults are GL's own initial values, but no call is skipped on their strength, since known
// starts false. A name of 0 in the record matches no object that the delete functions remove.
struct ContextState {
    bool known = false; // before learnState every call reaches the driver
    bool depthTest = false;
    bool blend = false;
    bool cullFace = false;
    bool depthMask = true;
    GLenum blendSource = GL_ONE;
    GLenum blendDestination = GL_ZERO;
    GLuint program = 0;
    GLuint texture = 0;
    GLuint sampler = 0;
    GLuint framebuffer = 0;
    Viewport viewport;
    GLuint vertexArray = 0;
    GLuint arrayBuffer = 0;
    GLfloat clearColour[4] = {};
    GLfloat clearDepth = 1.0f;
    GLint unpackRowLength = 0;
};

ContextState context;

// The pointer leads into the record itself, so that changes can both test and update it. Null
// marks a capability the record does not follow, and setEnabled then does nothing.
bool* enabledFlag(GLenum capability) {
    switch (capability) {
    case GL_DEPTH_TEST:
        return &context.depthTest;
    case GL_BLEND:
        return &context.blend;
    case GL_CULL_FACE:
        return &context.cullFace;
    default:
        return nullptr;
    }
}

GLuint integerState(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return static_cast<GLuint>(value);
}

// Whether the value is other than what the context holds; the cache holds it from now on.
template <typename T> bool changes(T& held, T value) {
    // Before learnState the held value is only a default, so even an equal one is passed on to the
    // driver; it is stored all the same.
    if (context.known && held == value) {
        return false;
    }
    held = value;
    return true;
}

// A state the game never changes, set once when it is not so already.
void holdEnabled(GLenum capability, bool on) {
    if ((glIsEnabled(capability) == GL_TRUE) != on) {
        on ? glEnable(capability) : glDisable(capability);
    }
}

void holdInteger(GLenum name, GLint value, void (*set)(GLenum, GLint)) {
    if (static_cast<GLint>(integerState(name)) != value) {
        set(name, value);
    }
}

} // namespace

void learnState() {
    ContextState learnt;
    learnt.depthTest = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    learnt.blend = glIsEnabled(GL_BLEND) == GL_TRUE;
    learnt.cullFace = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    GLboolean mask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    learnt.depthMask = mask == GL_TRUE;
    learnt.blendSource = integerState(GL_BLEND_SRC_RGB);
    learnt.blendDestination = integerState(GL_BLEND_DST_RGB);
    learnt.program = integerState(GL_CURRENT_PROGRAM);
    // The game draws with unit 0 alone.
    if (integerState(GL_ACTIVE_TEXTURE) != GL_TEXTURE0) {
        // GL reports the texture and sampler bindings of the active unit, so unit 0 must be active
        // before they are read below.
        glActiveTexture(GL_TEXTURE0);
    }
    learnt.texture = integerState(GL_TEXTURE_BINDING_2D);
    learnt.sampler = integerState(GL_SAMPLER_BINDING);
    learnt.framebuffer = integerState(GL_DRAW_FRAMEBUFFER_BINDING);
    // bindFramebuffer follows one name for both drawing and reading. If the two differed, binding
    // the draw one again would be skipped and reads would go on from the other.
    if (integerState(GL_READ_FRAMEBUFFER_BINDING) != learnt.framebuffer) {
        glBindFramebuffer(GL_FRAMEBUFFER, learnt.framebuffer); // one binding for both from here
    }
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    learnt.viewport = {viewport[0], viewport[1], viewport[2], viewport[3]};
    learnt.vertexArray = integerState(GL_VERTEX_ARRAY_BINDING);
    learnt.arrayBuffer = integerState(GL_ARRAY_BUFFER_BINDING);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, learnt.clearColour);
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &learnt.clearDepth);
    learnt.unpackRowLength = static_cast<GLint>(integerState(GL_UNPACK_ROW_LENGTH));

    // What no pass changes. The classic device neither dithers nor scissors unless asked to; its
    // depth test passes the nearer and the equal; front faces are the ones wound clockwise on the
    // screen, the image not being flipped; culling, when on, removes the others.
    holdEnabled(GL_DITHER, false);
    holdEnabled(GL_SCISSOR_TEST, false);
    if (integerState(GL_DEPTH_FUNC) != GL_LEQUAL) {
        glDepthFunc(GL_LEQUAL);
    }
    if (integerState(GL_FRONT_FACE) != GL_CW) {
        glFrontFace(GL_CW);
    }
    if (integerState(GL_CULL_FACE_MODE) != GL_BACK) {
        glCullFace(GL_BACK);
    }
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);
    if (!colourMask[0] || !colourMask[1] || !colourMask[2] || !colourMask[3]) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // Rows of uploads and read-backs are whole 32-bit pixels.
    holdInteger(GL_UNPACK_ALIGNMENT, 4,
                [](GLenum name, GLint value) { glPixelStorei(name, value); });
    holdInteger(GL_PACK_ALIGNMENT, 4, [](GLenum name, GLint value) { glPixelStorei(name, value); });
    // The record takes effect only now, complete, after the direct GL calls above have settled
    // what it says.
    learnt.known = true;
    context = learnt;
}

// Another context has its own states and object names, so the next calls must reach the driver
// even for values equal to the old ones.
void forgetState() {
    context = {};
}

void setEnabled(GLenum capability, bool on) {
    bool* flag = enabledFlag(capability);
    if (flag && changes(*flag, on)) {
        on ? glEnable(capability) : glDisable(capability);
    }
}

// The mask governs clears too: glClear leaves the depth buffer as it is while the mask is off.
void setDepthMask(bool on) {
    if (changes(context.depthMask, on)) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
}

void setBlendFunc(GLenum source, GLenum destination) {
    // Both halves are compared before either is stored. Two calls of changes joined by || would
    // leave the second half stale whenever the first differed.
    if (!context.known || context.blendSource != source ||
        context.blendDestination != destination) {
        glBlendFunc(source, destination);
        context.blendSource = source;
        context.blendDestination = destination;
    }
}

void useProgram(GLuint program) {
    if (changes(context.program, program)) {
        glUseProgram(program);
    }
}

void bindTexture(GLuint texture) {
    if (changes(context.texture, texture)) {
        glBindTexture(GL_TEXTURE_2D, texture);
    }
}

void bindSampler(GLuint sampler) {
    if (changes(context.sampler, sampler)) {
        glBindSampler(0, sampler);
    }
}

void bindFramebuffer(GLuint framebuffer) {
    if (changes(context.framebuffer, framebuffer)) {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
}

void setViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
    const Viewport& now = context.viewport;
    if (!context.known || now.x != x || now.y != y || now.width != width || now.height != height) {
        glViewport(x, y, width, height);
        context.viewport = {x, y, width, height};
    }
}

void bindVertexArray(GLuint vertexArray) {
    // The array buffer binding is not part of a vertex array, so its record stays right across
    // this switch.
    if (changes(context.vertexArray, vertexArray)) {
        glBindVertexArray(vertexArray);
    }
}

void bindArrayBuffer(GLuint buffer) {
    if (changes(context.arrayBuffer, buffer)) {
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
}

void setClearColour(uint32_t argb) {
    // GL takes red, green, blue and alpha from 0 to 1: 0xFF336699 becomes 0.2, 0.4, 0.6 and 1.0.
    const GLfloat colour[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                               (argb & 0xFF) / 255.0f, ((argb >> 24) & 0xFF) / 255.0f};
    if (!context.known || std::memcmp(context.clearColour, colour, sizeof colour) != 0) {
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        std::memcpy(context.clearColour, colour, sizeof colour);
    }
}

void setClearDepth(float depth) {
    if (!context.known || std::memcmp(&context.clearDepth, &depth, sizeof depth) != 0) {
        glClearDepth(depth);
        context.clearDepth = depth;
    }
}

// Counted in pixels, not bytes; 0 makes GL take the upload's own width as the row length.
void setUnpackRowLength(GLint pixels) {
    if (changes(context.unpackRowLength, pixels)) {
        glPixelStorei(GL_UNPACK_ROW_LENGTH, pixels);
    }
}

namespace {

// GL may give a freed name to the next object made. A record still holding it would make that
// object's first bind look redundant and skip it, so a matching record is set to 0. The caller's
// name is zeroed as well, and a second delete does nothing.
void deleteBound(GLuint& name, GLuint& bound, void (*remove)(GLsizei, const GLuint*)) {
    if (name != 0) {
        remove(1, &name);
        if (bound == name) {
            bound = 0;
        }
        name = 0;
    }
}

} // namespace

void deleteTexture(GLuint& texture) {
    deleteBound(texture, context.texture, glDeleteTextures);
}

void deleteSampler(GLuint& sampler) {
    deleteBound(sampler, context.sampler, glDeleteSamplers);
}

void deleteFramebuffer(GLuint& framebuffer) {
    deleteBound(framebuffer, context.framebuffer, glDeleteFramebuffers);
}

void deleteVertexArray(GLuint& vertexArray) {
    deleteBound(vertexArray, context.vertexArray, glDeleteVertexArrays);
}

void deleteBuffer(GLuint& buffer) {
    deleteBound(buffer, context.arrayBuffer, glDeleteBuffers);
}

void deleteProgram(GLuint& program) {
    if (program != 0) {
        // A program in use lives on until another is used: its name could come back for a new
        // one while the context still runs the old.
        if (context.program == program) {
            // Goes through the cache, so that the record drops to 0 together with the driver.
            useProgram(0);
        }
        glDeleteProgram(program);
        program = 0;
    }
}

} // namespace platform::gl
