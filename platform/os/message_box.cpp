#include "platform/os/message_box.h"

#include <SDL.h>
#include <cstdio>

namespace platform {

namespace {
std::vector<ShownMessageBox>* recordedBoxes = nullptr;
}

void recordMessageBoxes(std::vector<ShownMessageBox>* record) {
    recordedBoxes = record;
}

void showMessageBox(const char* text, const char* caption, const char* detail) {
    const bool detailed = detail && detail[0];
    if (detailed) {
        std::fprintf(stderr, "%s: %s (%s)\n", caption, text, detail);
    } else {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
    // The message as it was logged, and why on the line below it.
    char shown[1024];
    std::snprintf(shown, sizeof shown, detailed ? "%s\n%s" : "%s", text, detailed ? detail : "");
    if (recordedBoxes) {
        recordedBoxes->push_back({text, caption, shown});
        return;
    }
    // Without a display this fails at once; the line above has already told the player.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, shown, nullptr);
}

} // namespace platform
