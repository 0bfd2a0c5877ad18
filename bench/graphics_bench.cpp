// The tower's vertex build (the copy alone, and with the buffer's lock and upload) against a plain
// copy of the cubes' bytes, and one headless frame of the tower scene at each screen size.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "bench/game_screen.h"
#include "devices/window_devices.h"
#include "graphics/graphics_resources.h"
#include "platform/gl/device.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "settings/settings.h"

namespace {

// Every benchmark of this program runs on SDL's offscreen video over Mesa's software renderer
// with the dummy audio driver, unless the caller chose otherwise.
const bool headlessDrivers = [] {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    return true;
}();

// The menu tower: every one of the 280 slots holds a cube, built as the game builds it.
Tower fullTower;
void fillFullTower() {
    buildCubeTemplates();
    loadTowerColours(fullTower, menuTowerGrid, menuTowerGrid);
}

// A headless screen at the given size whose tower vertex buffer is ready for the full tower;
// false, with the benchmark skipped, where there is no device.
bool openTowerScreen(benchmark::State& state, int32_t resolution, DisplayProfile& displayProfile) {
    selectDisplayProfile(resolution, displayProfile);
    platform::setFramePacing(false);
    if (!createMainWindow(displayProfile, {resolution, 32, 0}) ||
        !createDevices(displayProfile, 32)) {
        state.SkipWithError("no headless device");
        return false;
    }
    GraphicsResources own;
    own.towerVB = createTowerBuffer(); // as the game makes it
    useGraphicsResources(own);
    fillFullTower();
    return true;
}

void closeTowerScreen() {
    platform::releaseVertexBuffer(graphics().towerVB);
    useGraphicsResources({});
    releaseDevices();
    destroyMainWindow();
}

CubeVertex vertexTarget[TOWER_VB_VERTICES];
CubeVertex vertexSource[TOWER_VB_VERTICES];

void buildFullTower(benchmark::State& state) {
    fillFullTower();
    std::memset(vertexTarget, 0, sizeof vertexTarget); // its pages are touched before the timing
    for (auto _ : state) {
        writeTowerVertices(fullTower.grid, vertexTarget);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof vertexTarget);
}
BENCHMARK(buildFullTower)->Name("buildTowerVertices/fullTower");

// The draw runs of a band, which a turn into another band rebuilds without a vertex written.
void buildDrawRuns(benchmark::State& state) {
    fillFullTower();
    fullTower.grid[5][3].colour = 0; // a hole splits the one run
    static TowerDrawRuns runs;
    float angle = static_cast<float>(state.range(0)) / 1000.0f;
    for (auto _ : state) {
        int triangles = writeTowerDrawRuns(fullTower.grid, angle, runs);
        benchmark::DoNotOptimize(triangles);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(buildDrawRuns)->Arg(0)->Arg(1571)->Arg(4650)->Name("buildTowerVertices/drawRuns");

// The whole build as the frame runs it: the discarding lock, the copy and the upload on unlock.
void buildIntoTheBuffer(benchmark::State& state) {
    DisplayProfile displayProfile;
    if (!openTowerScreen(state, 0, displayProfile)) {
        return;
    }
    for (auto _ : state) {
        buildTowerVertices(fullTower.grid, 1.571f);
        benchmark::DoNotOptimize(towerBuild().triangleCount);
    }
    glFinish();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * sizeof vertexTarget);
    closeTowerScreen();
}
BENCHMARK(buildIntoTheBuffer)->Name("buildTowerVertices/fullTowerIntoTowerVB");

// Tracked builds as the game makes them: nothing changed (a tower at rest), the cells of one
// click (the cube and its four neighbours), and a turn from one band into the next.
void buildTracked(benchmark::State& state) {
    DisplayProfile displayProfile;
    if (!openTowerScreen(state, 0, displayProfile)) {
        return;
    }
    const int kind = static_cast<int>(state.range(0));
    float angle = 1.571f;
    trackTowerChanges(true);
    buildTowerVertices(fullTower.grid, angle);
    for (auto _ : state) {
        if (kind == 1) {
            markTowerCellChanged(10, 4);
            markTowerCellChanged(9, 4);
            markTowerCellChanged(11, 4);
            markTowerCellChanged(10, 3);
            markTowerCellChanged(10, 5);
        } else if (kind == 2) {
            angle = angle == 1.571f ? 1.0f : 1.571f;
        }
        buildTowerVertices(fullTower.grid, angle);
        benchmark::DoNotOptimize(towerBuild().triangleCount);
    }
    glFinish();
    trackTowerChanges(false);
    closeTowerScreen();
}
BENCHMARK(buildTracked)->Arg(0)->Name("buildTowerVertices/unchangedTracked");
BENCHMARK(buildTracked)->Arg(1)->Name("buildTowerVertices/oneClickTracked");
BENCHMARK(buildTracked)->Arg(2)->Name("buildTowerVertices/newBandTracked");

// The reference: the bytes of the 280 cubes alone, without the places of their colours.
void copyTowerBytes(benchmark::State& state) {
    constexpr size_t BYTES = TOWER_DRAWN_VERTICES * sizeof(CubeVertex);
    std::memset(vertexTarget, 0, sizeof vertexTarget);
    std::memset(vertexSource, 1, sizeof vertexSource);
    for (auto _ : state) {
        std::memcpy(vertexTarget, vertexSource, BYTES);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * BYTES);
}
BENCHMARK(copyTowerBytes)->Name("memcpy/241920bytes");

// The whole untracked build into the buffer beside a memcpy of the cubes' bytes, in turns of 64
// builds and 64 copies so that both meet the same state of the machine; the medians of the turns'
// averages and their ratio.
void buildTowerVerticesBesideMemcpy(benchmark::State& state) {
    DisplayProfile displayProfile;
    if (!openTowerScreen(state, 0, displayProfile)) {
        return;
    }
    constexpr size_t BYTES = TOWER_DRAWN_VERTICES * sizeof(CubeVertex);
    constexpr int TURN = 64;
    std::memset(vertexTarget, 0, sizeof vertexTarget);
    std::memset(vertexSource, 1, sizeof vertexSource);
    buildTowerVertices(fullTower.grid, 1.571f);
    std::vector<double> builds;
    std::vector<double> copies;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < TURN; ++i) {
            buildTowerVertices(fullTower.grid, 1.571f);
            benchmark::DoNotOptimize(towerBuild().triangleCount);
        }
        auto end = Clock::now();
        builds.push_back(std::chrono::duration<double, std::nano>(end - start).count() / TURN);
        start = Clock::now();
        for (int i = 0; i < TURN; ++i) {
            std::memcpy(vertexTarget, vertexSource, BYTES);
            benchmark::ClobberMemory();
        }
        end = Clock::now();
        copies.push_back(std::chrono::duration<double, std::nano>(end - start).count() / TURN);
    }
    glFinish();
    closeTowerScreen();
    std::sort(builds.begin(), builds.end());
    std::sort(copies.begin(), copies.end());
    const double buildNs = builds[builds.size() / 2];
    const double copyNs = copies[copies.size() / 2];
    state.counters["build_ns"] = buildNs;
    state.counters["memcpy_ns"] = copyNs;
    state.counters["ratio"] = copyNs > 0.0 ? buildNs / copyNs : 0.0;
}
BENCHMARK(buildTowerVerticesBesideMemcpy)->Iterations(400)->UseRealTime();

// One frame of the tower scene at a turning angle, finished by the GL.
void towerFrame(benchmark::State& state) {
    DisplayProfile displayProfile;
    if (!openTowerScreen(state, static_cast<int32_t>(state.range(0)), displayProfile)) {
        return;
    }
    GraphicsResources own = graphics();
    own.textures[TEXTURE_CRYSTAL] =
        platform::createTexture(device, 256, 256, platform::FORMAT_X8R8G8B8);
    useGraphicsResources(own);
    setupTowerScene(displayProfile, 2);
    float angle = 0.0f;
    for (auto _ : state) {
        drawTowerScene(fullTower.grid, angle, 0);
        glFinish();
        angle += 0.01f;
        if (angle > 6.28f) {
            angle = 0.0f;
        }
    }
    platform::releaseTexture(graphics().textures[TEXTURE_CRYSTAL]);
    closeTowerScreen();
}
BENCHMARK(towerFrame)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Name("towerFrame/resolution");

// The textures' work of a tower start: the target pictures painted into INGAMEOPTIONS from the
// tiles of OPTIONS, and what the driver is given of them, finished by the GL. Two targets in
// turn, as one tower follows another, beside a memcpy of one such texture's bytes (1 MiB).
void towerStartTexturesBesideMemcpy(benchmark::State& state) {
    Run run;
    if (!openGameScreen(state, 0, run)) {
        return;
    }
    static ColourGrid targets[2];
    for (int column = 0; column < TOWER_COLUMNS; ++column) {
        for (int row = 0; row < TOWER_ROWS; ++row) {
            targets[0][column][row] = static_cast<CrystalColor>((column + row) % 8 + 1);
            targets[1][column][row] = static_cast<CrystalColor>((3 * column + row) % 8 + 1);
        }
    }
    constexpr size_t BYTES = 512 * 512 * 4;
    static uint32_t from[BYTES / 4];
    static uint32_t to[BYTES / 4];
    std::memset(from, 1, sizeof from);
    std::memset(to, 0, sizeof to);
    composeTargetPanels(targets[1]);
    glFinish();
    std::vector<double> textures;
    std::vector<double> copies;
    int tower = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        composeTargetPanels(targets[tower++ % 2]);
        glFinish();
        auto end = std::chrono::steady_clock::now();
        textures.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        start = std::chrono::steady_clock::now();
        std::memcpy(to, from, BYTES);
        benchmark::ClobberMemory();
        end = std::chrono::steady_clock::now();
        copies.push_back(std::chrono::duration<double, std::micro>(end - start).count());
    }
    closeGameScreen();
    std::nth_element(textures.begin(), textures.begin() + textures.size() / 2, textures.end());
    std::nth_element(copies.begin(), copies.begin() + copies.size() / 2, copies.end());
    const double texturesUs = textures[textures.size() / 2];
    const double copyUs = copies[copies.size() / 2];
    state.counters["textures_us"] = texturesUs;
    state.counters["memcpy_us"] = copyUs;
    state.counters["ratio"] = copyUs > 0.0 ? texturesUs / copyUs : 0.0;
}
BENCHMARK(towerStartTexturesBesideMemcpy)
    ->Iterations(400)
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

namespace {

// present() alone at each screen size: the window's own framebuffer where the sizes match (the
// offscreen desktop is 1024 x 768), the scaled copy of the target otherwise.
void presentFrame(benchmark::State& state) {
    DisplayProfile displayProfile;
    selectDisplayProfile(static_cast<int32_t>(state.range(0)), displayProfile);
    const int32_t colorDepth = static_cast<int32_t>(state.range(1));
    platform::setFramePacing(false);
    if (!createMainWindow(displayProfile, {static_cast<int32_t>(state.range(0)), colorDepth, 0}) ||
        !createDevices(displayProfile, colorDepth)) {
        state.SkipWithError("no headless device");
        return;
    }
    platform::clearFrame(device, 0xFF204060u);
    platform::present(device);
    glFinish();
    for (auto _ : state) {
        platform::present(device);
        glFinish();
    }
    releaseDevices();
    destroyMainWindow();
}
// The hold alone: an empty frame presented with the pacing on, as fast as the driver shows it, so
// that the intervals between presents are the hold's own cadence against the refresh.
void pacedPresent(benchmark::State& state) {
    DisplayProfile displayProfile;
    selectDisplayProfile(0, displayProfile);
    if (!createMainWindow(displayProfile, {0, 32, 0}) || !createDevices(displayProfile, 32)) {
        state.SkipWithError("no headless device");
        return;
    }
    platform::setFramePacing(true);
    constexpr int FRAMES = 300;
    std::vector<double> intervals;
    for (auto _ : state) {
        auto last = std::chrono::steady_clock::now();
        for (int frame = 0; frame <= FRAMES; ++frame) {
            platform::clearFrame(device, 0xFF000000u);
            platform::present(device);
            const auto now = std::chrono::steady_clock::now();
            if (frame > 0) {
                intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
            }
            last = now;
        }
    }
    platform::setFramePacing(false);
    releaseDevices();
    destroyMainWindow();
    std::sort(intervals.begin(), intervals.end());
    state.counters["p50_ms"] = intervals[intervals.size() / 2];
    state.counters["p99_ms"] = intervals[intervals.size() * 99 / 100];
    state.counters["max_ms"] = intervals.back();
}
BENCHMARK(pacedPresent)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK(presentFrame)
    ->Args({0, 32})
    ->Args({1, 32})
    ->Args({2, 32})
    ->Args({2, 16})
    ->Unit(benchmark::kMicrosecond)
    ->Name("present/sizeIndex_depth");

} // namespace
