#pragma once
// Inside the platform's graphics room only: the GL state the context holds, as far as the
// platform sets it. Every state call of the platform goes through here and reaches the driver
// only when it changes what the context holds. What the context holds is read when it is made
// (SDL may have set some of it), and the states the game never changes are set once then.

#include <cstdint>

#include <epoxy/gl.h>

namespace platform::gl {

// After the context is made current, and when it is gone.
void learnState();
void forgetState();

void setEnabled(GLenum capability, bool on); // GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE
void setDepthMask(bool on);
void setBlendFunc(GLenum source, GLenum destination);
void useProgram(GLuint program);
void bindTexture(GLuint texture); // GL_TEXTURE_2D of unit 0, the only unit drawn with
void bindSampler(GLuint sampler); // of unit 0
void bindFramebuffer(GLuint framebuffer);
void setViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void bindVertexArray(GLuint vertexArray);
void bindArrayBuffer(GLuint buffer);
void setClearColour(uint32_t argb);
void setClearDepth(float depth);
void setUnpackRowLength(GLint pixels);

// Deleting an object the context has bound unbinds it; these delete and forget the binding, and
// leave the name 0.
void deleteTexture(GLuint& texture);
void deleteSampler(GLuint& sampler);
void deleteFramebuffer(GLuint& framebuffer);
void deleteVertexArray(GLuint& vertexArray);
void deleteBuffer(GLuint& buffer);
void deleteProgram(GLuint& program);

} // namespace platform::gl
