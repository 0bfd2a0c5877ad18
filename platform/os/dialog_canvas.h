#pragma once
// Drawing for a small window that the program paints itself: a canvas of pixels in memory, text
// in the built-in dialog face, and the canvas put on the window.

#include <cstdint>
#include <vector>

#include "platform/os/picture.h"
#include "platform/os/window.h"

namespace platform {

struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, top row first
};

void resizeCanvas(Canvas& canvas, int width, int height);
// Everything below clips to the canvas.
void fillRect(Canvas& canvas, int x, int y, int width, int height, uint32_t colour);
// Each pixel of the picture as a square of scale x scale pixels, its corner at (x, y).
void copyPicture(Canvas& canvas, int x, int y, const Picture& picture, int scale = 1);

// The built-in face at a size in points, at 96 dots per inch.
struct DialogFont;
DialogFont* openDialogFont(int points); // null on failure (SDL_GetError() says why)
void closeDialogFont(DialogFont* font);
int textWidth(DialogFont* font, const char* text);
int textHeight(DialogFont* font); // the height of a line: ascent and descent
// Draws text with the top-left corner of its line at (x, y), blended over what is there.
void drawText(Canvas& canvas, DialogFont* font, int x, int y, const char* text, uint32_t colour);

// A picture as the window's icon.
void setWindowIcon(WindowHandle window, const Picture& icon);
// Puts the canvas into a dialog window's client area, pixel for pixel where the canvas is the
// client area's size (otherwise stretched over it, each pixel whole). False, with the reason,
// when it cannot be shown.
bool presentCanvas(WindowHandle window, const Canvas& canvas);
// What the dialog window's client area shows, 0xAARRGGBB, top row first.
bool readBackWindow(WindowHandle window, std::vector<uint32_t>& pixels, int& width, int& height);
// The canvas pixel under a pointer position of the window (in the desktop's units, as events
// carry it), rounded towards the top left; outside the canvas where the pointer is outside it.
void pointToCanvas(WindowHandle window, const Canvas& canvas, int& x, int& y);
// Sleeps until one refresh period of the window's display has passed since the previous call, so
// that a loop that does not wait for events still leaves the processor alone.
void holdToDisplayRefresh(WindowHandle window);

} // namespace platform
