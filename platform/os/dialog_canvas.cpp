/*
 * Draws dialog pictures in memory and shows them in SDL windows. resizeCanvas gives a canvas its
 * pixels, the fill, copy and text calls change them after clipping to its edges, and presentCanvas
 * uploads the result to a texture kept with the window and presents it. readBackWindow draws that
 * same texture again, so it needs an earlier present. Text needs a face from openDialogFont, which
 * loads the font library and holds it until closeDialogFont. The one face and the pacing time live
 * in a shared static without a lock.
 */
#include "platform/os/dialog_canvas.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <dlfcn.h>

#include "platform/os/failure_reason.h"
#include "platform/os/resources.h"

namespace {

// The font library and its shaping libraries are loaded while a face is open and let go with it:
// the launcher is done with them before the game starts, and the game draws no text through them,
// so that they would only stay resident for the rest of the run.
struct FontLibrary {
    void* handle = nullptr;
    decltype(&TTF_Init) init = nullptr;
    decltype(&TTF_Quit) quit = nullptr;
    decltype(&TTF_OpenFontDPIRW) openFont = nullptr;
    decltype(&TTF_CloseFont) closeFont = nullptr;
    decltype(&TTF_SizeUTF8) sizeText = nullptr;
    decltype(&TTF_FontHeight) fontHeight = nullptr;
    decltype(&TTF_RenderUTF8_Blended) renderText = nullptr;
};

} // namespace

// A non-null face means that the library is loaded and initialised; the text calls test the face
// alone before they go through the library's pointers.
struct platform::DialogFont {
    FontLibrary library;
    TTF_Font* face = nullptr;
};

namespace platform {

namespace {

constexpr char FONT_LIBRARY[] = "libSDL2_ttf-2.0.so.0";

// Function is deduced from the member being filled, whose type comes from the SDL_ttf header, so
// the cast always matches the declared signature. A missing name leaves the member null and the
// reason in SDL's error.
template <typename Function> bool take(void* handle, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(handle, name));
    if (!function) {
        SDL_SetError("the font library %s has no %s", FONT_LIBRARY, name);
    }
    return function != nullptr;
}

// Clearing the whole struct drops the function pointers too, which would otherwise point into
// unmapped code. Nothing may still use the library here: the face is closed and quit has run
// before this is called.
void unloadFontLibrary(FontLibrary& library) {
    if (library.handle) {
        dlclose(library.handle);
    }
    library = {};
}

bool loadFontLibrary(FontLibrary& library) {
    // Under the leak check the libraries stay mapped: what they allocated for themselves would
    // otherwise be reported from frames that name no module.
#if defined(__SANITIZE_ADDRESS__)
    constexpr int kept = RTLD_NODELETE;
#else
    constexpr int kept = 0;
#endif
    // RTLD_NOW makes an unresolved dependency fail here, where it can be reported, instead of at
    // the first call that needs it.
    library.handle = dlopen(FONT_LIBRARY, RTLD_NOW | RTLD_LOCAL | kept);
    if (!library.handle) {
        SDL_SetError("the font library cannot be loaded: %s", dlerror());
        return false;
    }
    if (take(library.handle, "TTF_Init", library.init) &&
        take(library.handle, "TTF_Quit", library.quit) &&
        take(library.handle, "TTF_OpenFontDPIRW", library.openFont) &&
        take(library.handle, "TTF_CloseFont", library.closeFont) &&
        take(library.handle, "TTF_SizeUTF8", library.sizeText) &&
        take(library.handle, "TTF_FontHeight", library.fontHeight) &&
        take(library.handle, "TTF_RenderUTF8_Blended", library.renderText)) {
        return true;
    }
    // One missing function gives up the whole library, so callers never meet a half-filled table.
    unloadFontLibrary(library);
    return false;
}

struct DialogCanvas {
    DialogFont openFont; // the launcher needs one face at a time
    // In performance counter ticks; 0 until the first call of holdToDisplayRefresh, which then
    // does not wait.
    uint64_t nextRefresh = 0;
};
DialogCanvas dialog;

// The part of a width x height rectangle at (x, y) inside the canvas, as [x0, x1) x [y0, y1).
bool clip(const Canvas& canvas, int x, int y, int width, int height, int& x0, int& y0, int& x1,
          int& y1) {
    // A rectangle 10 wide at x = -3 on a canvas 8 wide gives x0 = 0 and x1 = 7. False means that
    // nothing is visible, which covers zero and negative sizes and an empty canvas, so callers
    // index pixels only after true.
    x0 = std::max(x, 0);
    y0 = std::max(y, 0);
    x1 = std::min(x + width, canvas.width);
    y1 = std::min(y + height, canvas.height);
    return x0 < x1 && y0 < y1;
}

// Mixes the three colour bytes by alpha, 0 to 255, and makes the result opaque; the top byte of
// colour is ignored. Adding 127 rounds to nearest: 200 under 100 at alpha 64 is (200 * 191 + 100 *
// 64 + 127) / 255 = 175.
uint32_t blend(uint32_t under, uint32_t colour, uint32_t alpha) {
    uint32_t result = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        uint32_t a = (under >> shift) & 0xFF;
        uint32_t b = (colour >> shift) & 0xFF;
        result |= ((a * (255 - alpha) + b * alpha + 127) / 255) << shift;
    }
    return result;
}

// Where a dialog window keeps the texture its picture goes through; it goes with the window's
// renderer.
constexpr char PICTURE[] = "lumenspire-picture";

// Plain division rounds towards zero, which would turn a point just left of the window into canvas
// column 0. With -640 / 1280 the quotient 0 is above the true value, so the result is -1. The
// divisor must be positive.
int floorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return static_cast<int>(quotient * divisor > value ? quotient - 1 : quotient);
}

// The canvas copied into the window's picture, which waits to be presented. The texture is made
// once for the canvas's size and kept with the window.
bool drawCanvas(WindowHandle window, const Canvas& canvas, SDL_Renderer*& renderer) {
    SDL_Window* sdl = sdlWindow(window);
    renderer = sdl ? SDL_GetRenderer(sdl) : nullptr;
    if (!renderer) {
        setFailureReason("the window has no renderer to show its picture with");
        return false;
    }
    if (canvas.pixels.empty()) {
        setFailureReason("there is no picture to show");
        return false;
    }
    auto* texture = static_cast<SDL_Texture*>(SDL_GetWindowData(sdl, PICTURE));
    int width = 0;
    int height = 0;
    if (texture && (SDL_QueryTexture(texture, nullptr, nullptr, &width, &height) != 0 ||
                    width != canvas.width || height != canvas.height)) {
        SDL_DestroyTexture(texture);
        // The window must forget the destroyed texture at once: if making the new one fails below,
        // the next call would otherwise pick up a dangling pointer.
        SDL_SetWindowData(sdl, PICTURE, nullptr);
        texture = nullptr;
    }
    if (!texture) {
        texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                    canvas.width, canvas.height);
        if (!texture) {
            return false;
        }
        // Each pixel whole, however the window's size compares with the canvas.
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        SDL_SetWindowData(sdl, PICTURE, texture);
    }
    // The upload's pitch is the canvas width in bytes, so pixels must hold width * height entries
    // without padding. The copy has no rectangles and so stretches the picture over the whole
    // window.
    return SDL_UpdateTexture(texture, nullptr, canvas.pixels.data(), canvas.width * 4) == 0 &&
           SDL_RenderCopy(renderer, texture, nullptr, nullptr) == 0;
}

// The surface borrows the pixels: they must outlive it, and freeing it leaves them alone. The cast
// drops const for SDL's signature, so the surface is to be read, not drawn on.
SDL_Surface* surfaceOf(const uint32_t* pixels, int width, int height) {
    return SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
}

} // namespace

// Everything drawn before is lost, even when the size stays the same: each pixel becomes opaque
// black. Negative sizes count as 0 and leave the canvas without pixels, which presentCanvas
// refuses.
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
        // The colour replaces what was there, its top byte included; nothing is blended.
        std::fill(line + x0, line + x1, colour);
    }
}

// Each picture pixel becomes a scale x scale block, copied without blending. Clipping happens in
// canvas pixels, so a block can be cut at the edge: with x = -4 and scale 3, column 0 takes source
// pixel (0 + 4) / 3 = 1.
void copyPicture(Canvas& canvas, int x, int y, const Picture& picture, int scale) {
    if (scale < 1) {
        return;
    }
    int x0, y0, x1, y1;
    if (!clip(canvas, x, y, picture.width * scale, picture.height * scale, x0, y0, x1, y1)) {
        return;
    }
    for (int row = y0; row < y1; ++row) {
        const uint32_t* source =
            &picture.pixels[static_cast<size_t>((row - y) / scale) * picture.width];
        uint32_t* target = &canvas.pixels[static_cast<size_t>(row) * canvas.width];
        if (scale == 1) {
            std::copy(source + (x0 - x), source + (x1 - x), target + x0);
            continue;
        }
        for (int column = x0; column < x1; ++column) {
            target[column] = source[(column - x) / scale];
        }
    }
}

// Returns the address of the shared static, not an allocation, so it is given back through
// closeDialogFont and never deleted. Each failure undoes the steps before it, which lets a later
// call start afresh.
DialogFont* openDialogFont(int points) {
    if (dialog.openFont.face) {
        SDL_SetError("the dialog font is open already");
        return nullptr;
    }
    ResourceData data = embeddedDialogFont();
    if (!data.bytes) {
        SDL_SetError("the dialog font is not built into the program");
        return nullptr;
    }
    FontLibrary& library = dialog.openFont.library;
    if (!loadFontLibrary(library)) {
        return nullptr;
    }
    if (library.init() != 0) {
        unloadFontLibrary(library);
        return nullptr;
    }
    // The stream reads the embedded bytes in place, so they must stay valid while the face is
    // open.
    SDL_RWops* stream = SDL_RWFromConstMem(data.bytes, static_cast<int>(data.size));
    // The 1 hands the stream to the library, which closes it, also when opening fails. At 96 dots
    // per inch a 12 point face is 12 * 96 / 72 = 16 pixels to the em.
    dialog.openFont.face = stream ? library.openFont(stream, 1, points, 96, 96) : nullptr;
    if (!dialog.openFont.face) {
        library.quit();
        unloadFontLibrary(library);
        return nullptr;
    }
    return &dialog.openFont;
}

// The order matters: the face needs the initialised library, and quit needs the code still mapped.
// A null or already closed font is ignored, because face is cleared on the first close.
void closeDialogFont(DialogFont* font) {
    if (font && font->face) {
        font->library.closeFont(font->face);
        font->face = nullptr;
        font->library.quit();
        unloadFontLibrary(font->library);
    }
}

// Measures in pixels; 0 stands for an empty text as well as for a missing font, a null text or a
// failed measurement.
int textWidth(DialogFont* font, const char* text) {
    int width = 0;
    if (!font || !font->face || !text ||
        font->library.sizeText(font->face, text, &width, nullptr) != 0) {
        return 0;
    }
    return width;
}

int textHeight(DialogFont* font) {
    return font && font->face ? font->library.fontHeight(font->face) : 0;
}

// (x, y) is the top-left corner of the rendered text, not its baseline. When rendering or
// conversion fails the canvas stays as it was.
void drawText(Canvas& canvas, DialogFont* font, int x, int y, const char* text, uint32_t colour) {
    if (!font || !font->face || !text || !text[0]) {
        return;
    }
    SDL_Color white = {255, 255, 255, 255};
    // The glyphs' coverage, to be laid over the canvas in the colour asked for.
    SDL_Surface* rendered = font->library.renderText(font->face, text, white);
    if (!rendered) {
        return;
    }
    // Converted so that the coverage is surely in the top byte of each 32-bit pixel, where the
    // loop below reads it.
    SDL_Surface* coverage = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (!coverage) {
        return;
    }
    int x0, y0, x1, y1;
    if (clip(canvas, x, y, coverage->w, coverage->h, x0, y0, x1, y1)) {
        SDL_LockSurface(coverage);
        for (int row = y0; row < y1; ++row) {
            // Rows are stepped by pitch in bytes, since a surface's rows may be padded beyond
            // width * 4.
            const auto* source = reinterpret_cast<const uint32_t*>(
                static_cast<const unsigned char*>(coverage->pixels) + (row - y) * coverage->pitch);
            uint32_t* target = &canvas.pixels[static_cast<size_t>(row) * canvas.width];
            for (int column = x0; column < x1; ++column) {
                uint32_t alpha = source[column - x] >> 24;
                // Pixels without coverage are skipped, so the canvas keeps them exactly, alpha
                // byte included.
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
        // SDL keeps its own copy of the icon, so the surface can go at once and the picture need
        // not outlive the call.
        SDL_SetWindowIcon(sdl, surface);
        SDL_FreeSurface(surface);
    }
}

bool presentCanvas(WindowHandle window, const Canvas& canvas) {
    SDL_Renderer* renderer = nullptr;
    if (!drawCanvas(window, canvas, renderer)) {
        return false;
    }
    SDL_RenderPresent(renderer);
    return true;
}

// On failure pixels is empty and both sizes are 0; the sizes are set last, once the read has
// succeeded. They are the renderer's output size, which can differ from the canvas's.
bool readBackWindow(WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height) {
    pixels.clear();
    width = height = 0;
    SDL_Window* sdl = sdlWindow(window);
    SDL_Renderer* renderer = sdl ? SDL_GetRenderer(sdl) : nullptr;
    SDL_Texture* texture =
        sdl ? static_cast<SDL_Texture*>(SDL_GetWindowData(sdl, PICTURE)) : nullptr;
    int shownWidth = 0;
    int shownHeight = 0;
    if (!texture || SDL_GetRendererOutputSize(renderer, &shownWidth, &shownHeight) != 0) {
        return false;
    }
    // Drawn again as last shown, and read before it is presented, while it is still whole.
    if (SDL_RenderCopy(renderer, texture, nullptr, nullptr) != 0) {
        return false;
    }
    pixels.resize(static_cast<size_t>(shownWidth) * shownHeight);
    if (SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                             shownWidth * 4) != 0) {
        pixels.clear();
        return false;
    }
    // The alpha byte a renderer reads back need not be opaque, so it is forced to match an opaque
    // canvas.
    for (uint32_t& pixel : pixels) {
        pixel |= 0xFF000000u;
    }
    width = shownWidth;
    height = shownHeight;
    return true;
}

// Turns a window position into a canvas position, undoing the stretch of the picture: x = 300 in a
// window 1280 wide over a canvas 640 wide becomes 150. Points outside the window stay outside the
// canvas. Without a usable window size x and y are left unchanged.
void pointToCanvas(WindowHandle window, const Canvas& canvas, int& x, int& y) {
    SDL_Window* sdl = sdlWindow(window);
    int width = 0;
    int height = 0;
    if (sdl) {
        SDL_GetWindowSize(sdl, &width, &height);
    }
    if (width <= 0 || height <= 0) {
        return;
    }
    x = floorDivide(static_cast<int64_t>(x) * canvas.width, width);
    y = floorDivide(static_cast<int64_t>(y) * canvas.height, height);
}

// Sleeps until one refresh period after the previous call's mark, taking 60 Hz when the display
// gives no rate. The mark is shared, so calls for different windows pace each other.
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
    // A mark already past means the caller is late and goes on at once; one more than a period
    // ahead, as after a move to a faster display, is dropped rather than waited for.
    if (dialog.nextRefresh > now && dialog.nextRefresh - now <= period) {
        SDL_Delay(static_cast<uint32_t>((dialog.nextRefresh - now) * 1000 / frequency));
        // Counting on from the mark, not from the actual wake-up, keeps the delay's rounding to
        // whole milliseconds from adding up over the frames.
        now = dialog.nextRefresh;
    }
    dialog.nextRefresh = now + period;
}

} // namespace platform
