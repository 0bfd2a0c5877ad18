#include "settings/settings.h"

#include "platform/settings_store.h"

Settings settings;
DisplayProfile displayProfile;

int32_t& resolutionIndex = settings.resolutionIndex;
int32_t& colorDepth = settings.colorDepth;
int32_t& filtering = settings.filtering;
int32_t& screenWidth = displayProfile.screenWidth;
int32_t& screenHeight = displayProfile.screenHeight;
Vector2& spriteScale = displayProfile.spriteScale;
Vector2& fadeScale = displayProfile.fadeScale;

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

void loadSettings() {
    resolutionIndex = readValue("LS_SIZE");
    int32_t colorCode = readValue("LS_COLORS");
    if (colorCode == 0) {
        colorDepth = 16;
    } else if (colorCode == 1) {
        colorDepth = 24;
    } else if (colorCode == 2) {
        colorDepth = 32;
    }
    filtering = readValue("LS_FILTERING");
}

void saveSettings() {
    int32_t colorCode = colorDepth == 16 ? 0 : colorDepth == 24 ? 1 : 2;
    const platform::StoredValue values[] = {
        {"LS_SIZE", resolutionIndex},
        {"LS_COLORS", colorCode},
        {"LS_FILTERING", filtering},
    };
    platform::writeStoredValues(values, 3); // a store that cannot be written loses the choices
}

void selectDisplayProfile() {
    if (resolutionIndex >= 0 && resolutionIndex <= 2) {
        displayProfile = profiles[resolutionIndex];
    }
}
