/*
 * Gives graphics tests a screen without frame pacing, a throwaway working folder and hand-made
 * cubes. HeadlessScreen owns window and devices and reads frames back as pixels, while
 * ScratchFolder moves the process into a temporary folder and starts the error log there. The cube
 * helpers fill TowerCell entries, and drawnTowerVertices lists the vertices that a draw of the
 * tower would use.
 */
#include "tests/gfx_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

#include "errors/error_log.h"
#include "platform/os/picture.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"

HeadlessScreen::HeadlessScreen(int32_t resolution, int32_t depth) {
    selectDisplayProfile(resolution, displayProfile_);
    platform::setFramePacing(false);
    // If the window fails, && skips the devices and ready_ is false.
    ready_ = createMainWindow(displayProfile_, {resolution, depth, 0}) &&
             createDevices(displayProfile_, depth);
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

// Reads back a whole frame per call; for many pixels, keep one frame() and index it.
uint32_t HeadlessScreen::pixel(int x, int y) const {
    return frame()[static_cast<size_t>(y) * displayProfile_.screenWidth + x];
}

std::vector<unsigned char> pngOf(const std::vector<uint32_t>& pixels, int width, int height) {
    std::vector<unsigned char> png;
    EXPECT_TRUE(platform::encodePng(pixels.data(), width, height, png));
    return png;
}

ScratchFolder::ScratchFolder() {
    previous_ = std::filesystem::current_path().string();
    // A writable array, because mkdtemp puts the final name into it. On failure path_ stays empty
    // and the destructor deletes nothing.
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
    // The mask wraps: side 4 reads entry 0, side -1 entry 3.
    return faces[side & 3];
}

void placeTestCube(TowerCell& cell, int column, int row, const uint32_t faceColours[6]) {
    // The game's own cube geometry and winding, moved to the slot as a tower build moves it.
    buildCubeTemplates();
    const CubeTemplate& shape = cubeTemplates()[COLOUR_BLACK][0];
    const CubePosition centre = slotCentre(column, row);
    for (int i = 0; i < CUBE_VERTICES; ++i) {
        CubeVertex vertex = shape.vertices[i];
        vertex.x += centre.x;
        vertex.y += centre.y;
        vertex.z += centre.z;
        // Six vertices to a face: vertex 13 takes colour 13 / 6 = 2.
        vertex.diffuse = faceColours[i / 6];
        cell.vertices[i] = vertex;
    }
    cell.colour = 1;
}

void placeTestCube(TowerCell& cell, int column, int row, uint32_t colour) {
    const uint32_t colours[6] = {colour, colour, colour, colour, colour, colour};
    placeTestCube(cell, column, row, colours);
}

// Expands the index runs into a plain list, so out needs room for each index in them. The static
// buffers rule out calls from two threads at once.
int drawnTowerVertices(const TowerGrid& grid, float angle, CubeVertex* out) {
    static CubeVertex buffer[TOWER_VB_VERTICES];
    static TowerDrawRuns runs;
    writeTowerVertices(grid, buffer);
    const int triangles = writeTowerDrawRuns(grid, angle, runs);
    const uint16_t* indices = towerBandIndices();
    for (int r = 0; r < runs.count; ++r) {
        for (uint32_t i = 0; i < runs.runs[r].count; ++i) {
            *out++ = buffer[indices[runs.runs[r].first + i]];
        }
    }
    return triangles;
}

void clearTestTower(TowerGrid& grid) {
    for (auto& column : grid) {
        for (TowerCell& cell : column) {
            // The old vertices stay; colour 0 marks the cell empty.
            cell.colour = 0;
            cell.target = 0;
        }
    }
}
