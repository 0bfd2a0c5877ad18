#include "platform/gl/driver_warm_up.h"

#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <system_error>
#include <thread>

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace platform {

namespace {

// The warm-up's thread and the display it opened.
struct WarmUp {
    // Asked of the system's EGL by name: the game itself draws through SDL's context.
    void* eglLibrary = nullptr;
    EGLDisplay warmDisplay = EGL_NO_DISPLAY;
    PFNEGLTERMINATEPROC terminateDisplay = nullptr;
    std::thread warmer;
};
WarmUp warm;

void warmUp() {
    if (!warm.eglLibrary) {
        warm.eglLibrary = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    }
    if (!warm.eglLibrary) {
        return;
    }
    auto getProcAddress =
        reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(warm.eglLibrary, "eglGetProcAddress"));
    auto initialize =
        reinterpret_cast<PFNEGLINITIALIZEPROC>(dlsym(warm.eglLibrary, "eglInitialize"));
    warm.terminateDisplay =
        reinterpret_cast<PFNEGLTERMINATEPROC>(dlsym(warm.eglLibrary, "eglTerminate"));
    if (!getProcAddress || !initialize || !warm.terminateDisplay) {
        return;
    }
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        getProcAddress("eglGetPlatformDisplayEXT"));
    if (!platformDisplay) {
        return;
    }
    // A display without a window system: nothing of the desktop's is touched.
    EGLDisplay display =
        platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display != EGL_NO_DISPLAY && initialize(display, &major, &minor) == EGL_TRUE) {
        warm.warmDisplay = display;
    }
}

// Under the leak check the driver stays loaded until the process ends: unloaded before the check,
// what its globals still pointed to looks leaked, and the frames that allocated it name no module,
// so that no suppression could tell the driver's memory from the game's.
void keepDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int mostLibraries = 8;
    static char names[mostLibraries][512];
    int found = 0;
    // Named first, pinned after: the loader's list is not to be changed while it is walked.
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* count) {
            int& at = *static_cast<int*>(count);
            const char* name = info->dlpi_name;
            if (name && std::strstr(name, "/dri/") && at < mostLibraries &&
                std::strlen(name) < sizeof names[0]) {
                std::strcpy(names[at++], name);
            }
            return 0;
        },
        &found);
    for (int i = 0; i < found; ++i) {
        dlopen(names[i], RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
    }
#endif
}

} // namespace

void startDriverWarmUp() {
    if (warm.warmer.joinable() || warm.warmDisplay != EGL_NO_DISPLAY) {
        return;
    }
    try {
        warm.warmer = std::thread(warmUp);
    } catch (const std::system_error&) {
        // Without a thread the window loads the driver itself, as it would anyway.
    }
}

void finishDriverWarmUp() {
    if (warm.warmer.joinable()) {
        warm.warmer.join();
    }
}

void endDriverWarmUp() {
    finishDriverWarmUp();
    keepDriverLoaded();
    if (warm.warmDisplay != EGL_NO_DISPLAY && warm.terminateDisplay) {
        warm.terminateDisplay(warm.warmDisplay);
    }
    warm.warmDisplay = EGL_NO_DISPLAY;
    warm.terminateDisplay = nullptr;
    // The library stays loaded: a driver unloaded while the game's context may still use parts
    // of it is not worth the little memory.
}

} // namespace platform
