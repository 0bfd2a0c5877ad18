#include "tests/gfx_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "app/error_log.h"
#include "platform/picture.h"
#include "settings/settings.h"

HeadlessScreen::HeadlessScreen(int32_t resolution, int32_t depth) {
    resolutionIndex = resolution;
    colorDepth = depth;
    selectDisplayProfile();
    platform::setFramePacing(false);
    ready_ = createMainWindow() && createDevices();
}

HeadlessScreen::~HeadlessScreen() {
    releaseDevices();
    destroyMainWindow();
}

std::vector<uint32_t> HeadlessScreen::frame() const {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    platform::readBackFrame(device, pixels, width, height);
    return pixels;
}

uint32_t HeadlessScreen::pixel(int x, int y) const {
    return frame()[static_cast<size_t>(y) * screenWidth + x];
}

std::vector<unsigned char> pngOf(const std::vector<uint32_t>& pixels, int width, int height) {
    std::vector<unsigned char> png;
    EXPECT_TRUE(platform::encodePng(pixels.data(), width, height, png));
    return png;
}

ScratchFolder::ScratchFolder() {
    previous_ = std::filesystem::current_path().string();
    char pattern[] = "/tmp/lumenspire_gfx_XXXXXX";
    const char* made = mkdtemp(pattern);
    EXPECT_NE(made, nullptr);
    if (made) {
        path_ = made;
        std::filesystem::current_path(path_);
    }
    initErrorLog();
}

ScratchFolder::~ScratchFolder() {
    std::filesystem::current_path(previous_);
    if (!path_.empty()) {
        std::filesystem::remove_all(path_);
    }
}

std::string ScratchFolder::loggedMessage() const {
    std::ifstream file(errorLogName(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

int outwardFace(int side) {
    static const int faces[4] = {1, 4, 2, 3}; // front, right, back, left
    return faces[side & 3];
}

void placeTestCube(TowerCell& cell, int column, int row, const uint32_t faceColours[6]) {
    // Corners P0..P3 of the six faces in cell order: top, front, back, left, right, bottom.
    static const float corners[6][4][3] = {
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1}},
        {{1, -1, 1}, {1, 1, 1}, {-1, -1, 1}, {-1, 1, 1}},
        {{-1, -1, 1}, {-1, 1, 1}, {-1, -1, -1}, {-1, 1, -1}},
        {{1, -1, -1}, {1, 1, -1}, {1, -1, 1}, {1, 1, 1}},
        {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1}},
    };
    static const int order[6] = {0, 1, 2, 1, 3, 2};
    static const float uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    const CubePosition centre = slotCentre(column, row);
    const float cx = centre.x;
    const float cy = centre.y;
    const float cz = centre.z;
    for (int face = 0; face < 6; ++face) {
        for (int i = 0; i < 6; ++i) {
            const float* p = corners[face][order[i]];
            cell.vertices[face * 6 + i] = {p[0] + cx,         p[1] + cy,       p[2] + cz,
                                           faceColours[face], uv[order[i]][0], uv[order[i]][1]};
        }
    }
    cell.colour = 1;
}

void placeTestCube(TowerCell& cell, int column, int row, uint32_t colour) {
    const uint32_t colours[6] = {colour, colour, colour, colour, colour, colour};
    placeTestCube(cell, column, row, colours);
}

void clearTestTower(TowerGrid& grid) {
    for (auto& column : grid) {
        for (TowerCell& cell : column) {
            cell.colour = 0;
            cell.target = 0;
        }
    }
}
