#pragma once
// The rendering device over OpenGL 3.3 core: a target of exactly the chosen screen size and depth
// with a 16-bit depth buffer, presented scaled to the window with its aspect kept.
//
// The graphics context comes first and the device on it; each frame clears the target, draws and
// presents. Render states, transforms, textures, vertex buffers and draws live in the graphics
// rooms of the platform that build on this device.

#include <cstdint>
#include <vector>

#include "platform/os/window.h"

namespace platform {

// The layouts of the target's colour and of texture memory.
enum PixelFormat : uint8_t {
    FORMAT_UNKNOWN,
    FORMAT_R5G6B5,
    FORMAT_X1R5G5B5,
    FORMAT_R8G8B8,
    FORMAT_X8R8G8B8,
    FORMAT_A8R8G8B8,
    FORMAT_A4R4G4B4,
};

struct GraphicsContext; // the graphics library's context on the game window
struct Device;

// The context on the window, OpenGL 3.3 core with clip control; null, with the reason
// (platform/os/failure_reason.h), when the driver gives none.
GraphicsContext* openGraphics(WindowHandle window);
void closeGraphics(GraphicsContext* graphics);

// A target of width x height in the colour format of the depth, with a 16-bit depth buffer: at
// 16 bits 5-6-5 where the driver renders into it, else 5-5-5; at 24 bits 8-8-8; at 32 bits 8-8-8
// with a byte unused. Null, with the reason, when the driver offers no such target.
Device* createDevice(GraphicsContext* graphics, int width, int height, int depth);
void releaseDevice(Device* device);

// Starts drawing a frame: the whole target cleared to the colour (0xAARRGGBB) and its depth to
// depth (the farthest, unless a test asks for another), and bound for the draws.
void clearFrame(Device* device, uint32_t colour, float depth = 1.0f);
void present(Device* device);

// Where present puts a target of this size in a window: as large as fits with its aspect kept,
// centred, in window pixels (empty for an empty window).
struct PresentRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};
PresentRect fitTarget(int targetWidth, int targetHeight, int windowWidth, int windowHeight);

// Present holds each finished frame until one display period after the previous one was shown
// (the one place the frame loop waits), then swaps, so that frames are shown at even intervals;
// where the swap itself waits for the retrace, the display sets the cadence. The frame clock still
// measures the true time between frames. Tests and benchmarks turn the hold off.
#ifdef LUMENSPIRE_TEST_SEAMS
void setFramePacing(bool enabled);
#endif

// The last finished frame as 0xAARRGGBB pixels, top row first, exactly screen-sized.
void readBackFrame(Device* device, std::vector<uint32_t>& pixels, int& width, int& height);

} // namespace platform
