#include "settings/settings.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "platform/os/settings_store.h"

namespace {

const DisplayProfile profiles[3] = {
    {640, 480, {0.625f, 0.472f}, {40.0f, 30.0f}},
    {800, 600, {0.781f, 0.588f}, {50.0f, 37.5f}},
    {1024, 768, {0.998f, 0.753f}, {64.0f, 48.0f}},
};

int32_t readValue(const char* name) {
    int32_t value = 0;
    platform::readStoredValue(name, value);
    return value;
}

} // namespace

void loadSettings(Settings& settings) {
    settings.resolutionIndex = readValue("LS_SIZE");
    int32_t colorCode = readValue("LS_COLORS");
    if (colorCode == 0) {
        settings.colorDepth = 16;
    } else if (colorCode == 1) {
        settings.colorDepth = 24;
    } else if (colorCode == 2) {
        settings.colorDepth = 32;
    }
    settings.filtering = readValue("LS_FILTERING");
    // A switch is on only for a stored 1: anything else, or nothing, is the game as it starts.
    settings.windowed = readValue("LS_WINDOWED") == 1 ? 1 : 0;
    settings.muted = readValue("LS_MUTED") == 1 ? 1 : 0;
    settings.colourMarks = readValue("LS_MARKS") == 1 ? 1 : 0;
}

void saveSettings(const Settings& settings) {
    int32_t colorCode = settings.colorDepth == 16 ? 0 : settings.colorDepth == 24 ? 1 : 2;
    const platform::StoredValue values[] = {
        {"LS_SIZE", settings.resolutionIndex}, {"LS_COLORS", colorCode},
        {"LS_FILTERING", settings.filtering},  {"LS_WINDOWED", settings.windowed},
        {"LS_MUTED", settings.muted},          {"LS_MARKS", settings.colourMarks},
    };
    // The game goes on with the choices; they are only not there at the next start.
    std::string why;
    if (!platform::writeStoredValues(values, static_cast<int>(std::size(values)), &why)) {
        const std::string path = platform::settingsStorePath();
        std::fprintf(stderr, "settings: the game's choices are not saved in %s: %s\n",
                     path.empty() ? "any file" : path.c_str(), why.c_str());
    }
}

void selectDisplayProfile(int32_t resolutionIndex, DisplayProfile& profile) {
    if (resolutionIndex >= 0 && resolutionIndex <= 2) {
        profile = profiles[resolutionIndex];
    }
}

bool displayProfileSelected(const DisplayProfile& profile) {
    for (const DisplayProfile& known : profiles) {
        if (profile.screenWidth == known.screenWidth &&
            profile.screenHeight == known.screenHeight) {
            return true;
        }
    }
    return false;
}
