#pragma once
// The rendering device over OpenGL 3.3 core: a target of exactly the chosen screen size and depth
// with a 16-bit depth buffer, presented scaled to the window with its aspect kept.
//
// Shaped after the calls the game makes: clear, begin and end scene, present, and the test of
// whether the device can still render. Render states, transforms, textures, vertex buffers and
// draws live in the graphics rooms of the platform that build on this device.

#include <cstdint>
#include <vector>

#include "platform/os/window.h"

namespace platform {

enum PixelFormat : int32_t {
    FORMAT_UNKNOWN = 0,
    FORMAT_R8G8B8 = 20,
    FORMAT_A8R8G8B8 = 21,
    FORMAT_X8R8G8B8 = 22,
    FORMAT_R5G6B5 = 23,
    FORMAT_X1R5G5B5 = 24,
    FORMAT_A1R5G5B5 = 25,
    FORMAT_A4R4G4B4 = 26,
    FORMAT_D16 = 80,
};

struct GraphicsSystem; // the graphics library and its context on the main window
struct Device;

GraphicsSystem* createGraphicsSystem(WindowHandle window);
void releaseGraphicsSystem(GraphicsSystem* system);

// The format that a full-screen target takes at a depth changeDisplayMode accepted: the target is
// the game's own, so its format follows from the depth alone.
PixelFormat displayFormat(int bitsPerPixel);
// Whether a full-screen device of this back-buffer format can be made.
bool checkDeviceType(GraphicsSystem* system, PixelFormat displayFormat, PixelFormat backBuffer);

struct PresentParameters {
    int backBufferWidth = 0;
    int backBufferHeight = 0;
    PixelFormat backBufferFormat = FORMAT_UNKNOWN;
    int backBufferCount = 0;
    bool enableAutoDepthStencil = false;
    PixelFormat autoDepthStencilFormat = FORMAT_UNKNOWN;
    WindowHandle deviceWindow = nullptr;
};

Device* createDevice(GraphicsSystem* system, const PresentParameters& parameters);
void releaseDevice(Device* device);

enum : uint32_t { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2 };
void clear(Device* device, uint32_t flags, uint32_t colour, float z);
void beginScene(Device* device);
void endScene(Device* device);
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

enum DeviceStatus { DEVICE_OK, DEVICE_LOST };
// Lost only when there is no device: a change of the focus loses nothing here (the context, its
// textures and buffers stay valid), and a display that goes away ends the process on its own
// (platform/os/window.h).
DeviceStatus testCooperativeLevel(Device* device);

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
