#pragma once
// Headless screens for the graphics tests: the window and devices made as the game makes them,
// pictures made in memory, and cubes placed without the puzzle room.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "devices/window_devices.h"
#include "platform/gl/cube_vertex.h"
#include "platform/gl/device.h"
#include "puzzle/tower.h"

struct ScreenSize {
    int32_t resolution;
    int width;
    int height;
};
inline constexpr ScreenSize screenSizes[3] = {{0, 640, 480}, {1, 800, 600}, {2, 1024, 768}};

// Opens the game window and devices at one of the three resolutions in 32-bit colour, and
// closes them again.
class HeadlessScreen {
  public:
    explicit HeadlessScreen(int32_t resolution, int32_t depth = 32);
    ~HeadlessScreen();
    bool ready() const { return ready_; }
    // The screen's size and scales, as the game's display profile of the resolution.
    const DisplayProfile& displayProfile() const { return displayProfile_; }
    // The finished frame, top row first.
    std::vector<uint32_t> frame() const;
    uint32_t pixel(int x, int y) const;

  private:
    DisplayProfile displayProfile_;
    bool ready_ = false;
};

// A PNG of w x h pixels from a function of (x, y).
template <typename Paint> std::vector<unsigned char> makePng(int width, int height, Paint paint);
std::vector<unsigned char> pngOf(const std::vector<uint32_t>& pixels, int width, int height);

// Runs the test in a fresh folder of its own, where the error log is written.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    // The message the log holds ("" when none).
    std::string loggedMessage() const;

  private:
    std::string previous_;
    std::string path_;
};

// The cube of a slot as a tower build places it, from the game's own cube template, with each
// face in one colour.
void placeTestCube(TowerCell& cell, int column, int row, const uint32_t faceColours[6]);
void placeTestCube(TowerCell& cell, int column, int row, uint32_t colour);
void clearTestTower(TowerGrid& grid);
// The vertices the tower passes draw for the grid at the angle, in their order: the buffer as
// writeTowerVertices fills it, read through the indices of the angle's runs. Returns the
// triangles; out must hold TOWER_DRAWN_VERTICES vertices.
int drawnTowerVertices(const TowerGrid& grid, float angle, CubeVertex* out);
// The face of the cube that looks out of side s (0 front, 1 right, 2 back, 3 left of the model).
int outwardFace(int side);

template <typename Paint> std::vector<unsigned char> makePng(int width, int height, Paint paint) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<size_t>(y) * width + x] = paint(x, y);
        }
    }
    return pngOf(pixels, width, height);
}
