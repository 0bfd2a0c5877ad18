// The game's GL calls, watched at the GL entry points while a whole game plays: before each
// state call reaches the driver the context is asked what it holds, and a call that would set
// what it already holds is a fault, as is a uniform sent to a location the program does not have.

#include <gtest/gtest.h>

#include <string>

#include "launcher/launcher_controls.h"
#include "tests/gl_call_count.h"
#include "tests/test_kind.h"
#include "tests/whole_game.h"

TEST_KIND("GlCalls", TEST_PROGRAM);

namespace {

// What the checks have found so far. They are lambdas without captures, stored as plain function
// pointers, so they can reach their results only through a global.
struct Watch {
    // Counts checks, not calls: a uniform call with a valid location adds one for the location and
    // another for the value.
    long long checked = 0;
    int redundant = 0;
    int uniformsNowhere = 0;
    std::string faults; // the first few
};

Watch watch;

// Called after the fault has been counted, so the first twelve are written out and later ones only
// add to the counters. This keeps the failure message short when a call in every frame is at
// fault.
void note(const std::string& fault) {
    if (watch.redundant + watch.uniformsNowhere <= 12) {
        watch.faults += fault + "\n";
    }
}

// A state call that sets what the context holds already.
void redundantIf(bool holdsAlready, const std::string& call) {
    // Counted whether or not the call is a fault, so that the test can tell a clean run from one
    // in which nothing was watched.
    ++watch.checked;
    if (holdsAlready) {
        ++watch.redundant;
        note(call + " sets what the context holds");
    }
}

// Goes through glGetIntegerv, which is not among the counted entries, so a check can ask without
// being counted or calling itself. A name the context rejects leaves the 0.
GLint integer(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

std::string hex(GLuint value) {
    // Room enough: 0x, eight digits and the terminator take 11 characters.
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// What the current program's uniform at the location holds, as floats; false for location -1.
bool uniformValues(GLint location, const char* call, float* values) {
    ++watch.checked;
    if (location < 0) {
        // GL ignores a uniform sent to location -1 without raising an error, so nothing else would
        // show it.
        ++watch.uniformsNowhere;
        note(std::string(call) + " to location -1");
        return false;
    }
    // The location has meaning only in the program in use, which is therefore asked for at each
    // call. The caller's array must have room for the whole uniform: 2 to 4 floats for a vector,
    // 16 for a matrix.
    glGetUniformfv(static_cast<GLuint>(integer(GL_CURRENT_PROGRAM)), location, values);
    return true;
}

bool sameFloats(const float* held, const float* given, int count) {
    for (int i = 0; i < count; ++i) {
        // Exact comparison, since any difference in value makes the call useful. 0 and -0 count as
        // the same.
        if (held[i] != given[i]) {
            return false;
        }
    }
    return true;
}

// Gives the counted entries their checks. CountedGl::call runs a check before it passes the call
// on, so the context still holds the old state when it is asked. A check may use only uncounted
// queries, as a counted call made inside it would be counted and checked too. glBindRenderbuffer,
// glScissor, glVertexAttribPointer and glClipControl are counted but have no check.
void watchStateCalls() {
    CountedGl<& epoxy_glEnable>::check = [](GLenum cap) {
        redundantIf(glIsEnabled(cap) == GL_TRUE, "glEnable(" + hex(cap) + ")");
    };
    CountedGl<& epoxy_glDisable>::check = [](GLenum cap) {
        redundantIf(glIsEnabled(cap) == GL_FALSE, "glDisable(" + hex(cap) + ")");
    };
    CountedGl<& epoxy_glDepthMask>::check = [](GLboolean flag) {
        GLboolean held = GL_FALSE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &held);
        redundantIf(held == flag, "glDepthMask");
    };
    CountedGl<& epoxy_glDepthFunc>::check = [](GLenum func) {
        redundantIf(integer(GL_DEPTH_FUNC) == static_cast<GLint>(func), "glDepthFunc");
    };
    CountedGl<& epoxy_glBlendFunc>::check = [](GLenum source, GLenum destination) {
        // glBlendFunc sets the colour and alpha factors together, so it is redundant only when all
        // four already match.
        redundantIf(integer(GL_BLEND_SRC_RGB) == static_cast<GLint>(source) &&
                        integer(GL_BLEND_SRC_ALPHA) == static_cast<GLint>(source) &&
                        integer(GL_BLEND_DST_RGB) == static_cast<GLint>(destination) &&
                        integer(GL_BLEND_DST_ALPHA) == static_cast<GLint>(destination),
                    "glBlendFunc");
    };
    CountedGl<& epoxy_glCullFace>::check = [](GLenum mode) {
        redundantIf(integer(GL_CULL_FACE_MODE) == static_cast<GLint>(mode), "glCullFace");
    };
    CountedGl<& epoxy_glFrontFace>::check = [](GLenum mode) {
        redundantIf(integer(GL_FRONT_FACE) == static_cast<GLint>(mode), "glFrontFace");
    };
    CountedGl<& epoxy_glColorMask>::check = [](GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
        GLboolean held[4] = {};
        glGetBooleanv(GL_COLOR_WRITEMASK, held);
        redundantIf(held[0] == r && held[1] == g && held[2] == b && held[3] == a, "glColorMask");
    };
    CountedGl<& epoxy_glUseProgram>::check = [](GLuint program) {
        redundantIf(integer(GL_CURRENT_PROGRAM) == static_cast<GLint>(program), "glUseProgram");
    };
    CountedGl<& epoxy_glActiveTexture>::check = [](GLenum unit) {
        redundantIf(integer(GL_ACTIVE_TEXTURE) == static_cast<GLint>(unit), "glActiveTexture");
    };
    CountedGl<& epoxy_glBindTexture>::check = [](GLenum target, GLuint texture) {
        // The binding belongs to the active texture unit, the same one the call will change.
        // Targets other than GL_TEXTURE_2D are counted as checked but never as redundant.
        redundantIf(target == GL_TEXTURE_2D &&
                        integer(GL_TEXTURE_BINDING_2D) == static_cast<GLint>(texture),
                    "glBindTexture(" + std::to_string(texture) + ")");
    };
    CountedGl<& epoxy_glBindSampler>::check = [](GLuint unit, GLuint sampler) {
        // The query answers for the active unit, while the call names its own. The held sampler is
        // therefore compared only when the two are the same unit; for another unit the call passes
        // as useful.
        redundantIf(static_cast<GLint>(GL_TEXTURE0 + unit) == integer(GL_ACTIVE_TEXTURE) &&
                        integer(GL_SAMPLER_BINDING) == static_cast<GLint>(sampler),
                    "glBindSampler(" + std::to_string(sampler) + ")");
    };
    CountedGl<& epoxy_glBindFramebuffer>::check = [](GLenum target, GLuint framebuffer) {
        const GLint name = static_cast<GLint>(framebuffer);
        const bool draw = integer(GL_DRAW_FRAMEBUFFER_BINDING) == name;
        const bool read = integer(GL_READ_FRAMEBUFFER_BINDING) == name;
        // GL_FRAMEBUFFER sets both bindings, so both must match. With 0 bound for drawing and 3
        // for reading, binding 0 to GL_FRAMEBUFFER still changes the read side.
        redundantIf(target == GL_FRAMEBUFFER        ? draw && read
                    : target == GL_READ_FRAMEBUFFER ? read
                                                    : draw,
                    "glBindFramebuffer(" + std::to_string(framebuffer) + ")");
    };
    CountedGl<& epoxy_glViewport>::check = [](GLint x, GLint y, GLsizei width, GLsizei height) {
        GLint held[4] = {};
        glGetIntegerv(GL_VIEWPORT, held);
        redundantIf(held[0] == x && held[1] == y && held[2] == width && held[3] == height,
                    "glViewport");
    };
    CountedGl<& epoxy_glBindVertexArray>::check = [](GLuint vertexArray) {
        redundantIf(integer(GL_VERTEX_ARRAY_BINDING) == static_cast<GLint>(vertexArray),
                    "glBindVertexArray(" + std::to_string(vertexArray) + ")");
    };
    CountedGl<& epoxy_glBindBuffer>::check = [](GLenum target, GLuint buffer) {
        // Maps the target to the name its binding is queried by. The 0 for other targets keeps
        // them from being reported. The element array binding is part of the bound vertex array,
        // so the answer depends on which one is bound.
        const GLenum binding = target == GL_ARRAY_BUFFER           ? GL_ARRAY_BUFFER_BINDING
                               : target == GL_ELEMENT_ARRAY_BUFFER ? GL_ELEMENT_ARRAY_BUFFER_BINDING
                                                                   : 0;
        redundantIf(binding != 0 && integer(binding) == static_cast<GLint>(buffer),
                    "glBindBuffer(" + std::to_string(buffer) + ")");
    };
    CountedGl<& epoxy_glClearColor>::check = [](GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
        GLfloat held[4] = {};
        glGetFloatv(GL_COLOR_CLEAR_VALUE, held);
        const GLfloat given[4] = {r, g, b, a};
        redundantIf(sameFloats(held, given, 4), "glClearColor");
    };
    CountedGl<& epoxy_glClearDepth>::check = [](GLdouble depth) {
        GLfloat held = 0.0f;
        glGetFloatv(GL_DEPTH_CLEAR_VALUE, &held);
        // The call takes a double but the held value is read as a float. Both are compared as
        // floats, otherwise a depth such as 0.1 would never equal itself.
        redundantIf(held == static_cast<GLfloat>(depth), "glClearDepth");
    };
    CountedGl<& epoxy_glPixelStorei>::check = [](GLenum name, GLint value) {
        // Pixel store parameters are queried by the same names that set them.
        redundantIf(integer(name) == value, "glPixelStorei(" + hex(name) + ")");
    };
    CountedGl<& epoxy_glSamplerParameteri>::check = [](GLuint sampler, GLenum name, GLint value) {
        GLint held = 0;
        // A sampler is asked by its own name, so it need not be bound to any unit.
        glGetSamplerParameteriv(sampler, name, &held);
        redundantIf(held == value, "glSamplerParameteri(" + hex(name) + ")");
    };
    CountedGl<& epoxy_glTexParameteri>::check = [](GLenum target, GLenum name, GLint value) {
        GLint held = 0;
        // Reads the texture bound to the target on the active unit, which is the one the call
        // changes.
        glGetTexParameteriv(target, name, &held);
        redundantIf(held == value, "glTexParameteri(" + hex(name) + ")");
    };
    CountedGl<& epoxy_glEnableVertexAttribArray>::check = [](GLuint index) {
        GLint held = 0;
        // The enabled flag belongs to the bound vertex array, so enabling the same index in
        // another vertex array is not redundant.
        glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &held);
        redundantIf(held == GL_TRUE, "glEnableVertexAttribArray");
    };
    // Does the work of uniformValues by itself because the value is an integer and is read with
    // glGetUniformiv.
    CountedGl<& epoxy_glUniform1i>::check = [](GLint location, GLint value) {
        ++watch.checked;
        if (location < 0) {
            ++watch.uniformsNowhere;
            note("glUniform1i to location -1");
            return;
        }
        GLint held = 0;
        glGetUniformiv(static_cast<GLuint>(integer(GL_CURRENT_PROGRAM)), location, &held);
        redundantIf(held == value, "glUniform1i");
    };
    CountedGl<& epoxy_glUniform2f>::check = [](GLint location, GLfloat x, GLfloat y) {
        float held[2] = {};
        const float given[2] = {x, y};
        // held is filled only when the location exists. At -1 the fault is already noted and there
        // is nothing to compare.
        if (uniformValues(location, "glUniform2f", held)) {
            redundantIf(sameFloats(held, given, 2), "glUniform2f");
        }
    };
    CountedGl<& epoxy_glUniform3f>::check = [](GLint location, GLfloat x, GLfloat y, GLfloat z) {
        float held[3] = {};
        const float given[3] = {x, y, z};
        if (uniformValues(location, "glUniform3f", held)) {
            redundantIf(sameFloats(held, given, 3), "glUniform3f");
        }
    };
    CountedGl<& epoxy_glUniform4f>::check = [](GLint location, GLfloat x, GLfloat y, GLfloat z,
                                               GLfloat w) {
        float held[4] = {};
        const float given[4] = {x, y, z, w};
        if (uniformValues(location, "glUniform4f", held)) {
            redundantIf(sameFloats(held, given, 4), "glUniform4f");
        }
    };
    CountedGl<& epoxy_glUniformMatrix4fv>::check = [](GLint location, GLsizei count, GLboolean,
                                                      const GLfloat* value) {
        float held[16] = {};
        if (uniformValues(location, "glUniformMatrix4fv", held)) {
            // held has room for one matrix, and the query returns a single array element, so an
            // upload of several matrices is never called redundant.
            redundantIf(count == 1 && sameFloats(held, value, 16), "glUniformMatrix4fv");
        }
    };
}

} // namespace

// The whole scripted game, its frames drawn in stretches of a dozen with undrawn ones between, so
// that drawn frames follow drawn and undrawn ones: the launcher, the menu, play with its turns,
// clicks, drops and overlays, the results, the help and pause screens.
TEST(GlCalls, NoStateCallSetsWhatTheContextHoldsAndNoUniformGoesNowhere) {
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelOne(level, error)) << error;
    // Counting and checks are in place before the game makes its first GL call. Only function
    // pointers change here, so no context is needed yet.
    countGlCalls();
    watchStateCalls();
    GameRun game;
    WholeGame whole;
    whole.sizeControl = CONTROL_SIZE_640;
    // The run offers a callback at its named moments; this test has nothing to do there.
    whole.at = [](GameMoment, Frame*, LauncherFrame*) {};
    whole.everyFrame = [](Frame& frame) {
        // Frames 0 to 11 of each forty ask for drawing, then 28 do not. State left by a drawn
        // frame is thus met both by the next drawn frame and by one that comes after a gap.
        if (frame.number % 40 < 12) {
            frame.drawNext();
        }
    };
    bool finished = false;
    EXPECT_EQ(playWholeGame(game, whole, level, finished), 0);
    // Puts the real entries back before the results are judged, so later GL calls are neither
    // counted nor checked.
    countGlCalls(false);
    EXPECT_TRUE(finished);
    // Zero faults mean something only if the checks really ran, so both this number and the draw
    // count must be large.
    EXPECT_GT(watch.checked, 10000) << "the watch saw the game's calls";
    EXPECT_GT(glCallCounts.byKind[GL_CALL_DRAW], 1000);
    EXPECT_EQ(watch.redundant, 0) << watch.faults;
    EXPECT_EQ(watch.uniformsNowhere, 0) << watch.faults;
}
