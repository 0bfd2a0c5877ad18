#include "platform/sound/library_messages.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <mutex>

namespace platform {

namespace {

// ALSA's last complaint. ALSA may complain from any thread that opens or lists a device.
struct LibraryMessages {
    std::mutex keptLock;
    char kept[256];
    bool handlerSet = false;
};
LibraryMessages messages;

using ErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                              const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

void keepAlsaMessage(const char*, int, const char*, int, const char* format, ...) {
    const std::lock_guard<std::mutex> hold(messages.keptLock);
    if (messages.kept[0] != 0) {
        return; // the first says most: the later ones follow from it
    }
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(messages.kept, sizeof messages.kept, format, arguments);
    va_end(arguments);
}

} // namespace

void keepSoundLibraryMessages() {
    if (messages.handlerSet) {
        return;
    }
    // The same library SDL loads for its ALSA driver; loaded here first, and never let go, so
    // that the handler is in place before SDL's first call into it.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) {
        return;
    }
    const auto setHandler =
        reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    messages.handlerSet = setHandler && setHandler(keepAlsaMessage) == 0;
}

void takeSoundLibraryMessage(char* text, int size) {
    const std::lock_guard<std::mutex> hold(messages.keptLock);
    if (size > 0) {
        text[0] = 0;
        if (messages.kept[0] != 0) {
            std::snprintf(text, static_cast<size_t>(size), " (ALSA: %s)", messages.kept);
        }
    }
    messages.kept[0] = 0;
}

} // namespace platform
