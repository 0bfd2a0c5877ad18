/*
 * Gathers what the environment and the running display say about scale, picks one whole number
 * from it and keeps the answer for later calls. desktopScale fills a ScaleSources according to
 * SDL's video driver and passes it to chooseDisplayScale, which touches no display and can be run
 * on made-up sources. scaleToFit and desktopLength work on the result alone. SDL's video has to be
 * running before an answer is kept.
 */
#include "platform/os/display_scale.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

// The desktop's scale, once looked for.
struct ScaleLookup {
    bool known = false;
    DisplayScale found;
};
ScaleLookup lookup;

// A whole number from 1 to MAX_DISPLAY_SCALE, spaces around it allowed; 0 for anything else.
int wholeScale(const char* text) {
    if (!text) {
        return 0;
    }
    char* end = nullptr;
    // strtol skips leading blanks and stops at the first non-digit, so " 2 " gives 2 while "2.5"
    // leaves ".5" behind and gives 0. A number too long for a long comes back as its limit and
    // fails the range test.
    const long value = std::strtol(text, &end, 10);
    if (end == text) {
        return 0;
    }
    while (*end == ' ' || *end == '\t') {
        ++end;
    }
    return *end == '\0' && value >= 1 && value <= MAX_DISPLAY_SCALE ? static_cast<int>(value) : 0;
}

// Xft.dpi / 96 rounded down, at least 1; 0 where the resources hold no usable Xft.dpi.
int scaleOfResources(const char* resources) {
    static constexpr char NAME[] = "Xft.dpi";
    for (const char* line = resources; line && *line;) {
        const char* next = std::strchr(line, '\n');
        if (std::strncmp(line, NAME, sizeof NAME - 1) == 0) {
            const char* at = line + sizeof NAME - 1;
            while (*at == ' ' || *at == '\t') {
                ++at;
            }
            // Without the colon test a longer resource name that merely begins with Xft.dpi would
            // match.
            if (*at == ':') {
                char* end = nullptr;
                const double dpi = std::strtod(at + 1, &end);
                // The bound is checked before the cast, so the conversion to int stays in range:
                // below 864 the quotient is at most 8. An unusable value does not end the search;
                // later lines are still tried.
                if (end != at + 1 && dpi > 0.0 && dpi < 96.0 * (MAX_DISPLAY_SCALE + 1)) {
                    // 192 gives 2, 144 gives 1, and 72 gives 0, which is raised to 1.
                    const int scale = static_cast<int>(dpi / 96.0);
                    return scale < 1 ? 1 : scale;
                }
            }
        }
        line = next ? next + 1 : nullptr;
    }
    return 0;
}

// The scale the compositor gives a window that draws its own pixels: SDL sizes such a window by
// the largest output's scale before it is shown.
int waylandOutputScale() {
    SDL_Window* probe =
        SDL_CreateWindow("", 0, 0, 64, 64, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!probe) {
        return 0;
    }
    int points = 0, pixels = 0;
    SDL_GetWindowSize(probe, &points, nullptr);
    SDL_GetWindowSizeInPixels(probe, &pixels, nullptr);
    SDL_DestroyWindow(probe);
    // 64 points backed by 128 pixels give 2; 96 pixels are no whole multiple and give 0, as does a
    // size of zero, which must not reach the division.
    return points > 0 && pixels % points == 0 ? pixels / points : 0;
}

} // namespace

DisplayScale chooseDisplayScale(const ScaleSources& sources, bool& refused) {
    const int output = sources.outputScale >= 1 && sources.outputScale <= MAX_DISPLAY_SCALE
                           ? sources.outputScale
                           : 0;
    DisplayScale chosen;
    // Kept even above MAX_DISPLAY_SCALE, unlike output: lengths must still be converted by the
    // factor the compositor really uses.
    chosen.pixelsPerPoint = sources.outputScale > 0 ? sources.outputScale : 1;
    const bool asked = sources.chosen && sources.chosen[0];
    int scale = asked ? wholeScale(sources.chosen) : 0;
    chosen.chosen = scale != 0;
    // An empty variable counts as not set, so it is not refused.
    refused = asked && !chosen.chosen;
    if (!scale) {
        scale = wholeScale(sources.gdkScale);
    }
    if (!scale) {
        scale = output;
    }
    if (!scale) {
        scale = scaleOfResources(sources.xResources);
    }
    chosen.scale = scale ? scale : 1;
    return chosen;
}

DisplayScale desktopScale() {
    if (lookup.known) {
        return lookup.found;
    }
    ScaleSources sources;
    sources.chosen = std::getenv("LUMENSPIRE_SCALE");
    const char* driver = SDL_GetCurrentVideoDriver();
    Display* x11 = nullptr;
    if (driver && SDL_strcasecmp(driver, "x11") == 0) {
        sources.gdkScale = std::getenv("GDK_SCALE");
        // A connection of our own: SDL's is not to be had before a window exists.
        x11 = XOpenDisplay(nullptr);
        sources.xResources = x11 ? XResourceManagerString(x11) : nullptr;
    } else if (driver && SDL_strcasecmp(driver, "wayland") == 0) {
        sources.outputScale = waylandOutputScale();
    }
    bool refused = false;
    lookup.found = chooseDisplayScale(sources, refused);
    if (refused) {
        std::fprintf(stderr,
                     "lumenspire: LUMENSPIRE_SCALE='%s' is no whole number from 1 to %d; the "
                     "desktop's scale is used\n",
                     sources.chosen, MAX_DISPLAY_SCALE);
    }
    // The resource string belongs to this connection, so it closes after chooseDisplayScale has
    // read it.
    if (x11) {
        XCloseDisplay(x11);
    }
    lookup.known = driver != nullptr; // before the video starts there is no display to ask
    return lookup.found;
}

void forgetDesktopScale() {
    lookup.known = false;
    lookup.found = {};
}

int scaleToFit(const DisplayScale& desktop, int width, int height, int areaWidth, int areaHeight) {
    if (desktop.chosen) {
        return desktop.scale;
    }
    // 640x480 at scale 3 in a 1920x1080 area, one pixel per point, needs 1440 rows; 2 needs
    // 1280x960 and is returned.
    for (int scale = desktop.scale; scale > 1; --scale) {
        if (desktopLength(width * scale, desktop) <= areaWidth &&
            desktopLength(height * scale, desktop) <= areaHeight) {
            return scale;
        }
    }
    return 1;
}

int desktopLength(int pixels, const DisplayScale& desktop) {
    const int perPoint = desktop.pixelsPerPoint > 0 ? desktop.pixelsPerPoint : 1;
    // Rounds up so that no pixel is cut off: 5 pixels at 2 per point take 3 units.
    return (pixels + perPoint - 1) / perPoint;
}

} // namespace platform
