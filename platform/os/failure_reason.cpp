/*
 * Uses SDL's error string as the single store for failure reasons, whether SDL or the platform set
 * them, and adds OpenGL's pending code when the reason is read.
 */
#include "platform/os/failure_reason.h"

#include <SDL.h>
#include <cstdarg>
#include <cstdio>
#include <epoxy/gl.h>

namespace platform {

namespace {
char reason[512];
}

const char* failureReason() {
    int length = std::snprintf(reason, sizeof reason, "%s", SDL_GetError());
    if (SDL_GL_GetCurrentContext()) {
        // Reading the code also clears it, so a second call may return a shorter reason.
        GLenum error = glGetError();
        if (error != GL_NO_ERROR && length >= 0 && static_cast<size_t>(length) < sizeof reason) {
            std::snprintf(reason + length, sizeof reason - length, "%sOpenGL error 0x%04X",
                          length > 0 ? "; " : "", error);
        }
    }
    return reason;
}

void setFailureReason(const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    // Passed through "%s" so that a percent sign in the finished text is not taken for a format.
    SDL_SetError("%s", text);
}

void clearFailureReason() {
    SDL_ClearError();
    // The graphics library keeps its error flags until read; drain them (a few at most).
    if (SDL_GL_GetCurrentContext()) {
        for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
        }
    }
}

} // namespace platform
