#pragma once
// Counts the GL calls of a program by kind, by taking the place of each GL entry point libepoxy
// dispatches through (as whole_game times the driver). One header for the reference program, the
// benchmarks and the tests, so that the game and the reference are counted alike.
//
// Each counted entry can carry a check that sees the call's arguments before the driver does:
// the tests use it to ask the context whether a state call changes anything.

#include <epoxy/gl.h>

enum GlCallKind {
    GL_CALL_STATE,   // enables, bindings, blend and depth, viewport, pixel store, samplers
    GL_CALL_UNIFORM, // glUniform*
    GL_CALL_DRAW,    // draws and clears
    GL_CALL_DATA,    // buffer and texture uploads, maps, reads
    GL_CALL_OTHER,   // objects made and deleted, shaders, finish and flush
    GL_CALL_KINDS
};

inline const char* const glCallKindNames[GL_CALL_KINDS] = {"state", "uniform", "draw", "data",
                                                           "other"};

struct GlCallCounts {
    long long byKind[GL_CALL_KINDS] = {};
    long long total() const {
        long long sum = 0;
        for (long long count : byKind) {
            sum += count;
        }
        return sum;
    }
};

inline GlCallCounts glCallCounts;

// Takes the place of one entry point. The entry it replaced is put back for the call: an entry
// not resolved yet is epoxy's resolver, which resolves only while it finds itself in the slot and
// then writes the real entry there, taken from there afterwards.
template <auto Slot> struct CountedGl;
template <typename R, typename... A, R (**Slot)(A...)> struct CountedGl<Slot> {
    static inline R (*real)(A...) = nullptr;
    static inline GlCallKind kind = GL_CALL_OTHER;
    static inline void (*check)(A...) = nullptr;
    static R call(A... args) {
        ++glCallCounts.byKind[kind];
        if (check) {
            check(args...);
        }
        *Slot = real;
        struct Retake {
            ~Retake() {
                real = *Slot;
                *Slot = &call;
            }
        } retake;
        return real(args...);
    }
    static void count(GlCallKind callKind, bool on) {
        kind = callKind;
        if (on && *Slot != &call) {
            real = *Slot;
            *Slot = &call;
        } else if (!on && *Slot == &call) {
            *Slot = real;
        }
    }
};

template <GlCallKind Kind, auto... Slots> void countGlEntries(bool on) {
    (CountedGl<Slots>::count(Kind, on), ...);
}

// Every entry the game and the reference program call, counted from now on (or no longer). The
// queries (glGet*, glIsEnabled) are left out: a check asks the context through them uncounted.
inline void countGlCalls(bool on = true) {
    countGlEntries<
        GL_CALL_STATE, &epoxy_glEnable, &epoxy_glDisable, &epoxy_glDepthMask, &epoxy_glDepthFunc,
        &epoxy_glBlendFunc, &epoxy_glCullFace, &epoxy_glFrontFace, &epoxy_glColorMask,
        &epoxy_glUseProgram, &epoxy_glActiveTexture, &epoxy_glBindTexture, &epoxy_glBindSampler,
        &epoxy_glBindFramebuffer, &epoxy_glBindRenderbuffer, &epoxy_glViewport, &epoxy_glScissor,
        &epoxy_glBindVertexArray, &epoxy_glBindBuffer, &epoxy_glClearColor, &epoxy_glClearDepth,
        &epoxy_glPixelStorei, &epoxy_glSamplerParameteri, &epoxy_glTexParameteri,
        &epoxy_glEnableVertexAttribArray, &epoxy_glVertexAttribPointer, &epoxy_glClipControl>(on);
    countGlEntries<GL_CALL_UNIFORM, &epoxy_glUniform1i, &epoxy_glUniform2f, &epoxy_glUniform3f,
                   &epoxy_glUniform4f, &epoxy_glUniformMatrix4fv>(on);
    countGlEntries<GL_CALL_DRAW, &epoxy_glDrawArrays, &epoxy_glDrawElements,
                   &epoxy_glMultiDrawElements, &epoxy_glClear>(on);
    countGlEntries<GL_CALL_DATA, &epoxy_glBufferData, &epoxy_glBufferSubData,
                   &epoxy_glMapBufferRange, &epoxy_glUnmapBuffer, &epoxy_glTexImage2D,
                   &epoxy_glTexSubImage2D, &epoxy_glReadPixels, &epoxy_glRenderbufferStorage,
                   &epoxy_glBufferStorage>(on);
    countGlEntries<
        GL_CALL_OTHER, &epoxy_glFinish, &epoxy_glFlush, &epoxy_glGenBuffers, &epoxy_glGenTextures,
        &epoxy_glGenSamplers, &epoxy_glGenVertexArrays, &epoxy_glGenFramebuffers,
        &epoxy_glGenRenderbuffers, &epoxy_glDeleteBuffers, &epoxy_glDeleteTextures,
        &epoxy_glDeleteSamplers, &epoxy_glDeleteVertexArrays, &epoxy_glDeleteFramebuffers,
        &epoxy_glDeleteRenderbuffers, &epoxy_glDeleteProgram, &epoxy_glCreateProgram,
        &epoxy_glCreateShader, &epoxy_glShaderSource, &epoxy_glCompileShader, &epoxy_glAttachShader,
        &epoxy_glDetachShader, &epoxy_glLinkProgram, &epoxy_glDeleteShader,
        &epoxy_glFramebufferTexture2D, &epoxy_glFramebufferRenderbuffer, &epoxy_glBlitFramebuffer,
        &epoxy_glFenceSync, &epoxy_glClientWaitSync, &epoxy_glDeleteSync>(on);
}
