#include "platform/gl/device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cerrno>
#include <ctime>
#include <sys/prctl.h>

#include "platform/gl/device_state.h"
#include "platform/gl/driver_warm_up.h"
#include "platform/gl/state_cache.h"
#include "platform/os/failure_reason.h"
#include "platform/os/faults.h"

struct platform::GraphicsContext {
    SDL_GLContext context = nullptr;
    WindowHandle window = nullptr;
};

namespace platform {

namespace {

// The context and the device of the run, and the due time of the next frame's present, in
// nanoseconds of CLOCK_MONOTONIC, the clock the hold can sleep on to a deadline.
struct Opened {
    GraphicsContext context;
    Device device;
    int64_t nextPresent = 0;
    int64_t framePeriod = 0;
};
Opened opened;
#ifdef LUMENSPIRE_TEST_SEAMS
bool pacingEnabled = true;
#else
constexpr bool pacingEnabled = true;
#endif

// A sleep to a deadline may wake a little after it; the last stretch before the due time is spun
// for an even cadence, and no longer than this.
constexpr int64_t LONGEST_SPIN = 200000;

int64_t monotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const char* formatName(PixelFormat format) {
    switch (format) {
    case FORMAT_R5G6B5:
        return "5-6-5";
    case FORMAT_X1R5G5B5:
        return "5-5-5";
    case FORMAT_R8G8B8:
        return "8-8-8";
    case FORMAT_X8R8G8B8:
        return "8-8-8 with a byte unused";
    case FORMAT_A8R8G8B8:
        return "8-8-8-8";
    case FORMAT_A4R4G4B4:
        return "4-4-4-4";
    default:
        return "unknown";
    }
}

GLenum colourStorage(PixelFormat format) {
    switch (format) {
    case FORMAT_R5G6B5:
        return GL_RGB565;
    case FORMAT_X1R5G5B5:
        return GL_RGB5_A1;
    case FORMAT_R8G8B8:
        return GL_RGB8;
    case FORMAT_X8R8G8B8:
    case FORMAT_A8R8G8B8:
        return GL_RGBA8;
    default:
        return 0;
    }
}

// The pixel layout a colour storage is allocated with; no pixels are passed.
void colourLayout(GLenum storage, GLenum& layout, GLenum& type) {
    switch (storage) {
    case GL_RGB565:
        layout = GL_RGB;
        type = GL_UNSIGNED_SHORT_5_6_5;
        return;
    case GL_RGB5_A1:
        layout = GL_RGBA;
        type = GL_UNSIGNED_SHORT_5_5_5_1;
        return;
    case GL_RGB8:
        layout = GL_RGB;
        type = GL_UNSIGNED_BYTE;
        return;
    default:
        // Stored in the window's own byte order, so that the driver can present it by its plain
        // copy paths rather than by shading every pixel.
        layout = GL_BGRA;
        type = GL_UNSIGNED_INT_8_8_8_8_REV;
        return;
    }
}

// Deletes a target built by makeTarget; the names read 0 afterwards.
void deleteTarget(GLuint& framebuffer, GLuint& colour, GLuint& depth) {
    gl::deleteFramebuffer(framebuffer);
    gl::deleteTexture(colour);
    glDeleteRenderbuffers(1, &depth);
    depth = 0;
}

// Builds a colour and depth target; false (and nothing left behind) when it is incomplete. The
// colour is a texture, so that present() can draw it into the window with the program it
// already has rather than a copy the driver would first have to build a program for.
bool makeTarget(PixelFormat format, int width, int height, GLuint& framebuffer, GLuint& colour,
                GLuint& depth) {
    GLenum storage = colourStorage(format);
    if (storage == 0 || width <= 0 || height <= 0) {
        setFailureReason("no render target of format %s and size %dx%d", formatName(format), width,
                         height);
        return false;
    }
    GLenum layout = 0;
    GLenum type = 0;
    colourLayout(storage, layout, type);
    glGenFramebuffers(1, &framebuffer);
    glGenTextures(1, &colour);
    glGenRenderbuffers(1, &depth);
    gl::bindTexture(colour);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(storage), width, height, 0, layout, type,
                 nullptr);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT16, width, height);
    gl::bindFramebuffer(framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!complete) {
        setFailureReason("the driver cannot render into a %dx%d target of format %s", width, height,
                         formatName(format));
        deleteTarget(framebuffer, colour, depth);
    }
    return complete;
}

// Whether the driver renders into a target of this format.
bool rendersInto(PixelFormat format) {
    if ((format == FORMAT_R5G6B5 && faultTriggered(FAULT_NO_R5G6B5)) ||
        (format == FORMAT_X1R5G5B5 && faultTriggered(FAULT_NO_X1R5G5B5))) {
        return false;
    }
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    if (!makeTarget(format, 16, 16, framebuffer, colour, depth)) {
        return false;
    }
    deleteTarget(framebuffer, colour, depth);
    return true;
}

// The target's colour format for a depth; unknown at 16 bits when the driver renders into neither
// 16-bit format.
PixelFormat targetFormat(int depth) {
    if (depth == 16) {
        return rendersInto(FORMAT_R5G6B5)     ? FORMAT_R5G6B5
               : rendersInto(FORMAT_X1R5G5B5) ? FORMAT_X1R5G5B5
                                              : FORMAT_UNKNOWN;
    }
    return depth == 24 ? FORMAT_R8G8B8 : FORMAT_X8R8G8B8;
}

// The display's frame period in nanoseconds, read once when the device is made: the full-screen
// window stays on its display for the whole run.
int64_t displayFramePeriod(SDL_Window* window) {
    SDL_DisplayMode mode;
    int refresh = 60;
    if (SDL_GetWindowDisplayMode(window, &mode) == 0 && mode.refresh_rate > 0) {
        refresh = mode.refresh_rate;
    }
    return 1000000000 / refresh;
}

// The one wait of the frame loop: the finished frame is held until its due time, one display
// period after the previous frame's, so that frames are shown at even intervals however long each
// took to draw. The due time is carried forward from frame to frame; a frame late by a whole
// period or more starts the cadence anew rather than hurrying the ones after it.
void holdToDueTime() {
    if (!pacingEnabled || opened.framePeriod == 0) {
        return;
    }
    // The driver may draw only when asked to show the frame; drawn now, the swap after the wait
    // does nothing but show it.
    glFinish();
    const int64_t now = monotonicNow();
    if (opened.nextPresent == 0 || now >= opened.nextPresent + opened.framePeriod) {
        opened.nextPresent = now;
        return;
    }
    // Asleep to an absolute deadline, so that however late the sleep starts it ends on time and
    // the processor is left idle meanwhile.
    const int64_t wake = opened.nextPresent - LONGEST_SPIN;
    if (now < wake) {
        const timespec until = {static_cast<time_t>(wake / 1000000000),
                                static_cast<long>(wake % 1000000000)};
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
        }
    }
    while (monotonicNow() < opened.nextPresent) {
    }
}

// After the swap: the next frame is due one period later. A swap that itself waited for the
// display's retrace sets the cadence from the display instead.
void takeNextDueTime(int64_t swapStart) {
    if (!pacingEnabled || opened.framePeriod == 0) {
        return;
    }
    const int64_t swapEnd = monotonicNow();
    if (swapEnd - swapStart > opened.framePeriod / 4) {
        opened.nextPresent = swapEnd;
    }
    opened.nextPresent += opened.framePeriod;
}

} // namespace

GraphicsContext* openGraphics(WindowHandle window) {
    if (faultTriggered(FAULT_GRAPHICS_OPEN) || !sdlWindow(window)) {
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow(window));
    endDriverWarmUp(); // the context holds the driver now, or none will
    if (!context) {
        return nullptr;
    }
    // Direct3D's depth range of 0 to 1 with an upright image needs clip control.
    if (epoxy_gl_version() < 33 ||
        (epoxy_gl_version() < 45 && !epoxy_has_gl_extension("GL_ARB_clip_control"))) {
        setFailureReason("OpenGL %d.%d without clip control; the game needs 3.3 with it",
                         epoxy_gl_version() / 10, epoxy_gl_version() % 10);
        SDL_GL_DeleteContext(context);
        return nullptr;
    }
    gl::learnState();
    opened.context.context = context;
    opened.context.window = window;
    // Present with the retrace; where the driver does not wait, present() holds the frame to its
    // due time.
    if (SDL_GL_SetSwapInterval(1) != 0) {
        SDL_GL_SetSwapInterval(0);
    }
    return &opened.context;
}

void closeGraphics(GraphicsContext* graphics) {
    if (!graphics || !graphics->context) {
        return;
    }
    SDL_GL_DeleteContext(graphics->context);
    gl::forgetState();
    *graphics = {};
}

Device* createDevice(GraphicsContext* graphics, int width, int height, int depth) {
    if (!graphics || !graphics->context || faultTriggered(FAULT_DEVICE_CREATE)) {
        return nullptr;
    }
    const PixelFormat format = targetFormat(depth);
    if (format == FORMAT_UNKNOWN) {
        setFailureReason("no colour format for the back buffer: the driver offers no 16-bit one");
        return nullptr;
    }
    Device& device = opened.device;
    device = {};
    if (!makeTarget(format, width, height, device.framebuffer, device.colour, device.depth)) {
        return nullptr;
    }
    if (!createPipelineObjects(device.objects)) {
        deleteTarget(device.framebuffer, device.colour, device.depth);
        device = {};
        return nullptr;
    }
    device.state = {};
    device.graphics = graphics;
    device.width = width;
    device.height = height;
    device.format = format;
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    gl::setViewport(0, 0, device.width, device.height);
    opened.nextPresent = 0;
    opened.framePeriod = displayFramePeriod(sdlWindow(graphics->window));
    // The hold's sleeps end when asked rather than up to the default 50 us later.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    return &device;
}

void releaseDevice(Device* device) {
    if (!device || !device->framebuffer) {
        return;
    }
    releasePipelineObjects(device->objects);
    deleteTarget(device->framebuffer, device->colour, device->depth);
    *device = {};
}

void clearFrame(Device* device, uint32_t colour, float depth) {
    if (!device) {
        return;
    }
    gl::bindFramebuffer(device->framebuffer);
    gl::setViewport(0, 0, device->width, device->height);
    gl::setClearColour(colour);
    gl::setClearDepth(depth);
    gl::setDepthMask(true); // a clear ignores the depth-write state
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

PresentRect fitTarget(int targetWidth, int targetHeight, int windowWidth, int windowHeight) {
    if (targetWidth <= 0 || targetHeight <= 0 || windowWidth <= 0 || windowHeight <= 0) {
        return {};
    }
    // In 64 bits: the products of two window sizes need not fit 32.
    int64_t width = windowWidth;
    int64_t height = int64_t{windowWidth} * targetHeight / targetWidth;
    if (height > windowHeight) {
        height = windowHeight;
        width = int64_t{windowHeight} * targetWidth / targetHeight;
    }
    return {static_cast<int>((windowWidth - width) / 2),
            static_cast<int>((windowHeight - height) / 2), static_cast<int>(width),
            static_cast<int>(height)};
}

void present(Device* device) {
    if (!device || !device->graphics) {
        return;
    }
    SDL_Window* window = sdlWindow(device->graphics->window);
    int windowWidth = 0;
    int windowHeight = 0;
    SDL_GL_GetDrawableSize(window, &windowWidth, &windowHeight);
    // The rest of the window is black; a target that fills the window leaves no rest.
    const PresentRect shown = fitTarget(device->width, device->height, windowWidth, windowHeight);
    gl::bindFramebuffer(0);
    if (shown.width != windowWidth || shown.height != windowHeight) {
        gl::setClearColour(0xFF000000u);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (shown.width > 0 && shown.height > 0) {
        // At the target's own size every pixel lands on one pixel: no filtering to do.
        const TextureFilter filter = shown.width == device->width && shown.height == device->height
                                         ? FILTER_NEAREST
                                         : FILTER_LINEAR;
        gl::setViewport(shown.x, shown.y, shown.width, shown.height);
        gl::setEnabled(GL_BLEND, false);
        gl::setEnabled(GL_DEPTH_TEST, false);
        gl::setEnabled(GL_CULL_FACE, false);
        gl::useProgram(device->objects.presentProgram);
        gl::bindVertexArray(device->objects.presentVertexArray);
        gl::bindSampler(device->objects.samplers[samplerIndex(filter, ADDRESS_CLAMP)]);
        // Left bound: every draw into the target binds its own texture first.
        gl::bindTexture(device->colour);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    }
    holdToDueTime();
    const int64_t swapStart = monotonicNow();
    SDL_GL_SwapWindow(window);
    takeNextDueTime(swapStart);
}

#ifdef LUMENSPIRE_TEST_SEAMS
void setFramePacing(bool enabled) {
    pacingEnabled = enabled;
}
#endif

void readBackFrame(Device* device, std::vector<uint32_t>& pixels, int& width, int& height) {
    width = device ? device->width : 0;
    height = device ? device->height : 0;
    pixels.assign(static_cast<size_t>(width) * height, 0);
    if (!device) {
        return;
    }
    std::vector<uint32_t> rows(pixels.size());
    gl::bindFramebuffer(device->framebuffer);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // The target's first row is the bottom of the screen.
    for (int row = 0; row < height; ++row) {
        const uint32_t* source = &rows[static_cast<size_t>(height - 1 - row) * width];
        uint32_t* target = &pixels[static_cast<size_t>(row) * width];
        for (int column = 0; column < width; ++column) {
            target[column] = source[column] | 0xFF000000u; // the screen has no alpha
        }
    }
}

} // namespace platform
