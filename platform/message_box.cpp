#include "platform/message_box.h"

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
    if (detail && detail[0]) {
        std::fprintf(stderr, "%s: %s (%s)\n", caption, text, detail);
    } else {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
    if (recordedBoxes) {
        recordedBoxes->push_back({text, caption});
        return;
    }
    // Without a display this fails at once; the line above has already told the player.
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

} // namespace platform
