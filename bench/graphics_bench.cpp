// The tower's vertex build against a plain copy of as many bytes, and one headless frame of the
// tower scene at each screen size.

#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "app/window_devices.h"
#include "gfx/graphics_resources.h"
#include "platform/device.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"

namespace {

// A full tower of translucent cubes at their slots.
void fillFullTower() {
    static const float corners[6][4][3] = {
        {{-1, 1, -1}, {-1, 1, 1}, {1, 1, -1}, {1, 1, 1}},
        {{-1, -1, -1}, {-1, 1, -1}, {1, -1, -1}, {1, 1, -1}},
        {{1, -1, 1}, {1, 1, 1}, {-1, -1, 1}, {-1, 1, 1}},
        {{-1, -1, 1}, {-1, 1, 1}, {-1, -1, -1}, {-1, 1, -1}},
        {{1, -1, -1}, {1, 1, -1}, {1, -1, 1}, {1, 1, 1}},
        {{-1, -1, 1}, {-1, -1, -1}, {1, -1, 1}, {1, -1, -1}},
    };
    static const int order[6] = {0, 1, 2, 1, 3, 2};
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        float x = column < 8    ? -7.525f + 2.15f * column
                  : column < 14 ? 7.525f
                  : column < 22 ? 7.525f - 2.15f * (column - 14)
                                : -7.525f;
        float z = column < 8    ? -7.525f
                  : column < 14 ? -5.375f + 2.15f * (column - 8)
                  : column < 22 ? 7.525f
                                : 5.375f - 2.15f * (column - 22);
        for (int row = 0; row < TOWER_ROWS; ++row) {
            TowerCell& cell = towerGrid[column][row];
            float y = 5.0f - 2.15f * row;
            for (int face = 0; face < 6; ++face) {
                for (int i = 0; i < 6; ++i) {
                    const float* p = corners[face][order[i]];
                    cell.vertices[face * 6 + i] = {p[0] + x,    p[1] + y, p[2] + z,
                                                   0xBF975959u, 0.1f,     0.1f};
                }
            }
            cell.colour = 8;
        }
    }
}

CubeVertex vertexTarget[TOWER_VB_VERTICES];
CubeVertex vertexSource[TOWER_VB_VERTICES];

void buildFullTower(benchmark::State& state) {
    fillFullTower();
    float angle = static_cast<float>(state.range(0)) / 1000.0f;
    for (auto _ : state) {
        int triangles = writeTowerVertices(towerGrid, angle, vertexTarget);
        benchmark::DoNotOptimize(triangles);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof vertexTarget);
}
BENCHMARK(buildFullTower)->Arg(0)->Arg(1571)->Arg(4650)->Name("buildTowerVertices/fullTower");

void copyTowerBytes(benchmark::State& state) {
    for (auto _ : state) {
        std::memcpy(vertexTarget, vertexSource, sizeof vertexTarget);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof vertexTarget);
}
BENCHMARK(copyTowerBytes)->Name("memcpy/241920bytes");

// One frame: the buffer rebuilt, cleared, the tower pass drawn and finished by the GL.
void towerFrame(benchmark::State& state) {
    resolutionIndex = static_cast<int32_t>(state.range(0));
    colorDepth = 32;
    filtering = 2;
    selectDisplayProfile();
    platform::setFramePacing(false);
    if (!createMainWindow() || !createDevices()) {
        state.SkipWithError("no headless device");
        return;
    }
    textures[TEXTURE_CRYSTAL] =
        platform::createTexture(device, 256, 256, platform::FORMAT_X8R8G8B8);
    towerVB = platform::createVertexBuffer(device, TOWER_VB_VERTICES * sizeof(CubeVertex),
                                           platform::USAGE_WRITE_ONLY | platform::USAGE_DYNAMIC,
                                           platform::VERTEX_FORMAT_CUBE, platform::POOL_DEFAULT);
    fillFullTower();
    setupTowerScene();
    float angle = 0.0f;
    for (auto _ : state) {
        towerAngle = angle;
        buildTowerVertices();
        platform::clear(device, platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u,
                        1.0f);
        platform::beginScene(device);
        drawTowerPass();
        platform::endScene(device);
        glFinish();
        angle += 0.01f;
        if (angle > 6.28f) {
            angle = 0.0f;
        }
    }
    platform::releaseVertexBuffer(towerVB);
    towerVB = nullptr;
    platform::releaseTexture(textures[TEXTURE_CRYSTAL]);
    textures[TEXTURE_CRYSTAL] = nullptr;
    releaseDevices();
    destroyMainWindow();
}
BENCHMARK(towerFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Name("towerFrame/resolution");

} // namespace
