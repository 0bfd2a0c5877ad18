#include "platform/os/dialog_canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>

#include "platform/os/resources.h"

struct platform::DialogFont {
    TTF_Font* face = nullptr;
};

namespace platform {

namespace {

DialogFont openFont; // the launcher needs one face at a time
uint64_t nextRefresh = 0;

// The part of a width x height rectangle at (x, y) inside the canvas, as [x0, x1) x [y0, y1).
bool clip(const Canvas& canvas, int x, int y, int width, int height, int& x0, int& y0, int& x1,
          int& y1) {
    x0 = std::max(x, 0);
    y0 = std::max(y, 0);
    x1 = std::min(x + width, canvas.width);
    y1 = std::min(y + height, canvas.height);
    return x0 < x1 && y0 < y1;
}

uint32_t blend(uint32_t under, uint32_t colour, uint32_t alpha) {
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t a = (under >> shift) & 0xFF;
        uint32_t b = (colour >> shift) & 0xFF;
        result |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return result;
}

SDL_Surface* surfaceOf(const uint32_t* pixels, int width, int height) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
}

} // namespace

void resizeCanvas(Canvas& canvas, int width, int height) {
    canvas.width = std::max(width, 0);
    canvas.height = std::max(height, 0);
    canvas.pixels.assign(static_cast<size_t>(canvas.width) * canvas.height, 0xFF000000u);
}

void fillRect(Canvas& canvas, int x, int y, int width, int height, uint32_t colour) {
    int x0, y0, x1, y1;
    if (!clip(canvas, x, y, width, height, x0, y0, x1, y1)) {
        return;
    }
    for (int row = y0; row < y1; ++row) {
        uint32_t* line = &canvas.pixels[static_cast<size_t>(row) * canvas.width];
        std::fill(line + x0, line + x1, colour);
    }
}

void copyPicture(Canvas& canvas, int x, int y, const Picture& picture) {
    int x0, y0, x1, y1;
    if (!clip(canvas, x, y, picture.width, picture.height, x0, y0, x1, y1)) {
        return;
    }
    for (int row = y0; row < y1; ++row) {
        const uint32_t* source =
            &picture.pixels[static_cast<size_t>(row - y) * picture.width + (x0 - x)];
        std::copy(source, source + (x1 - x0),
                  &canvas.pixels[static_cast<size_t>(row) * canvas.width + x0]);
    }
}

DialogFont* openDialogFont(int points) {
    if (openFont.face) {
        SDL_SetError("the dialog font is open already");
        return nullptr;
    }
    ResourceData data = embeddedDialogFont();
    if (!data.bytes || TTF_Init() != 0) {
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromConstMem(data.bytes, static_cast<int>(data.size));
    openFont.face = stream ? TTF_OpenFontDPIRW(stream, 1, points, 96, 96) : nullptr;
    if (!openFont.face) {
        TTF_Quit();
        return nullptr;
    }
    return &openFont;
}

void closeDialogFont(DialogFont* font) {
    if (font && font->face) {
        TTF_CloseFont(font->face);
        font->face = nullptr;
        TTF_Quit();
    }
}

int textWidth(DialogFont* font, const char* text) {
    int width = 0;
    if (!font || !font->face || !text || TTF_SizeUTF8(font->face, text, &width, nullptr) != 0) {
        return 0;
    }
    return width;
}

int textHeight(DialogFont* font) {
    return font && font->face ? TTF_FontHeight(font->face) : 0;
}

void drawText(Canvas& canvas, DialogFont* font, int x, int y, const char* text, uint32_t colour) {
    if (!font || !font->face || !text || !text[0]) {
        return;
    }
    SDL_Color white = {255, 255, 255, 255};
    // The glyphs' coverage, to be laid over the canvas in the colour asked for.
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font->face, text, white);
    if (!rendered) {
        return;
    }
    SDL_Surface* coverage = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!coverage) {
        return;
    }
    int x0, y0, x1, y1;
    if (clip(canvas, x, y, coverage->w, coverage->h, x0, y0, x1, y1)) {
        SDL_LockSurface(coverage);
        for (int row = y0; row < y1; ++row) {
            const auto* source = reinterpret_cast<const uint32_t*>(
                static_cast<const unsigned char*>(coverage->pixels) + (row - y) * coverage->pitch);
            uint32_t* target = &canvas.pixels[static_cast<size_t>(row) * canvas.width];
            for (int column = x0; column < x1; ++column) {
                uint32_t alpha = source[column - x] >> 24;
                if (alpha) {
                    target[column] = blend(target[column], colour, alpha);
                }
            }
        }
        SDL_UnlockSurface(coverage);
    }
    SDL_FreeSurface(coverage);
}

void setWindowIcon(WindowHandle window, const Picture& icon) {
    SDL_Window* sdl = sdlWindow(window);
    if (!sdl || icon.pixels.empty()) {
        return;
    }
    SDL_Surface* surface = surfaceOf(icon.pixels.data(), icon.width, icon.height);
    if (surface) {
        SDL_SetWindowIcon(sdl, surface);
        SDL_FreeSurface(surface);
    }
}

bool presentCanvas(WindowHandle window, const Canvas& canvas) {
    SDL_Window* sdl = sdlWindow(window);
    SDL_Surface* target = sdl ? SDL_GetWindowSurface(sdl) : nullptr;
    if (!target || canvas.pixels.empty()) {
        return false;
    }
    // Converted straight into the window's own pixels: nothing is made for each showing.
    const int width = std::min(canvas.width, target->w);
    const int height = std::min(canvas.height, target->h);
    if (SDL_LockSurface(target) != 0) {
        return false;
    }
    bool done = SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_ARGB8888, canvas.pixels.data(),
                                  canvas.width * 4, target->format->format, target->pixels,
                                  target->pitch) == 0;
    SDL_UnlockSurface(target);
    return done && SDL_UpdateWindowSurface(sdl) == 0;
}

bool readBackWindow(WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height) {
    pixels.clear();
    width = height = 0;
    SDL_Window* sdl = sdlWindow(window);
    SDL_Surface* shown = sdl ? SDL_GetWindowSurface(sdl) : nullptr;
    if (!shown) {
        return false;
    }
    SDL_Surface* copy = SDL_ConvertSurfaceFormat(shown, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!copy) {
        return false;
    }
    width = copy->w;
    height = copy->h;
    pixels.resize(static_cast<size_t>(width) * height);
    SDL_LockSurface(copy);
    for (int row = 0; row < height; ++row) {
        const auto* source = reinterpret_cast<const uint32_t*>(
            static_cast<const unsigned char*>(copy->pixels) + row * copy->pitch);
        for (int column = 0; column < width; ++column) {
            pixels[static_cast<size_t>(row) * width + column] = source[column] | 0xFF000000u;
        }
    }
    SDL_UnlockSurface(copy);
    SDL_FreeSurface(copy);
    return true;
}

void holdToDisplayRefresh(WindowHandle window) {
    SDL_Window* sdl = sdlWindow(window);
    SDL_DisplayMode mode;
    int refresh = 60;
    int display = sdl ? SDL_GetWindowDisplayIndex(sdl) : 0;
    if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) == 0 && mode.refresh_rate > 0) {
        refresh = mode.refresh_rate;
    }
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t period = frequency / static_cast<uint64_t>(refresh);
    uint64_t now = SDL_GetPerformanceCounter();
    if (nextRefresh > now && nextRefresh - now <= period) {
        SDL_Delay(static_cast<uint32_t>((nextRefresh - now) * 1000 / frequency));
        now = nextRefresh;
    }
    nextRefresh = now + period;
}

} // namespace platform
