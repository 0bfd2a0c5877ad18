#include "settings/settings.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "platform/os/settings_store.h"

namespace {

// Indexed by resolutionIndex, so the order matters. The fade scale is the screen size over 16: 800
// x 600 gives 50 and 37.5.
const DisplayProfile profiles[3] = {
    {640, 480, {0.625f, 0.472f}, {40.0f, 30.0f}},
    {800, 600, {0.781f, 0.588f}, {50.0f, 37.5f}},
    {1024, 768, {0.998f, 0.753f}, {64.0f, 48.0f}},
};

} // namespace

void loadSettings(Settings& settings) {
    // Each value missing from the store, or damaged, reads as 0.
    platform::StoredValue values[] = {{"LS_SIZE", 0},     {"LS_COLORS", 0}, {"LS_FILTERING", 0},
                                      {"LS_WINDOWED", 0}, {"LS_MUTED", 0},  {"LS_MARKS", 0}};
    std::string why;
    if (!platform::readStoredValues(values, static_cast<int>(std::size(values)), &why)) {
        // The file stays as it is: the store never writes over what it cannot read.
        std::fprintf(stderr,
                     "settings: %s; the game starts with the first start's choices and leaves "
                     "the file as it is\n",
                     why.c_str());
    }
    settings.resolutionIndex = values[0].value;
    const int32_t colorCode = values[1].value;
    if (colorCode == 0) {
        settings.colorDepth = 16;
    } else if (colorCode == 1) {
        settings.colorDepth = 24;
    } else if (colorCode == 2) {
        settings.colorDepth = 32;
    }
    settings.filtering = values[2].value;
    // A switch is on only for a stored 1: anything else, or nothing, is the game as it starts.
    settings.windowed = values[3].value == 1 ? 1 : 0;
    settings.muted = values[4].value == 1 ? 1 : 0;
    settings.colourMarks = values[5].value == 1 ? 1 : 0;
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

int32_t filteringInUse(int32_t filtering) {
    return filtering >= 0 && filtering <= 2 ? filtering : 0;
}

void selectDisplayProfile(int32_t resolutionIndex, DisplayProfile& profile) {
    if (resolutionIndex >= 0 && resolutionIndex <= 2) {
        profile = profiles[resolutionIndex];
    }
}

bool displayProfileSelected(const DisplayProfile& profile) {
    for (const DisplayProfile& known : profiles) {
        // The scales are not compared; the default 9999 x 9999 matches no row.
        if (profile.screenWidth == known.screenWidth &&
            profile.screenHeight == known.screenHeight) {
            return true;
        }
    }
    return false;
}
