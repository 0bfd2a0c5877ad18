// Nothing is allocated per frame: the paths every frame runs are counted against the global
// operator new, which every C++ container of the program goes through. Only the program's own
// calls count: the software graphics driver compiles its shaders with a C++ compiler of its own.
// Under AddressSanitizer the counting is left out, so that its own new and delete checks stay.

#include <dlfcn.h>
#include <execinfo.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

#include <SDL.h>
#include <gtest/gtest.h>

#include "fx/particle_system.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "runtime/graphics_resources.h"
#include "tests/game_harness.h"
#include "tests/gfx_fixture.h"
#include "tests/temp_folder.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
const void* programBase = nullptr;

const void* baseOf(const void* code) {
    Dl_info info{};
    return dladdr(code, &info) ? info.dli_fbase : nullptr;
}

// False when some other library than the C and C++ runtimes stands between the program and the
// allocation: the driver asked for it.
[[maybe_unused]] bool madeByTheProgram() {
    void* frames[64];
    int depth = backtrace(frames, 64);
    for (int i = 1; i < depth; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname || info.dli_fbase == programBase) {
            continue;
        }
        const char* name = info.dli_fname;
        if (!std::strstr(name, "libstdc++") && !std::strstr(name, "libc.so") &&
            !std::strstr(name, "libgcc")) {
            return false;
        }
    }
    return true;
}

// Counts the allocations made between its construction and allocationsMade().
class AllocationCount {
  public:
    AllocationCount() {
        programBase = baseOf(reinterpret_cast<const void*>(&baseOf));
        allocations = 0;
        counting = true;
    }
    ~AllocationCount() { counting = false; }
    long allocationsMade() {
        counting = false;
        return allocations;
    }
};

} // namespace

#ifndef __SANITIZE_ADDRESS__
constexpr bool allocationsCounted = true;

namespace {

// Every form of the global operator new comes here, and every form of delete goes to free, so
// that the pairs match whoever allocates (the sanitizers check that they do).
void* take(std::size_t size, std::size_t alignment) noexcept {
    thread_local bool looking = false; // the backtrace may allocate for itself
    if (counting && !looking) {
        looking = true;
        if (madeByTheProgram()) {
            ++allocations;
        }
        looking = false;
    }
    void* memory = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        memory = std::malloc(size ? size : 1);
    } else if (posix_memalign(&memory, alignment, size ? size : 1) != 0) {
        memory = nullptr;
    }
    return memory;
}

void* takeOrThrow(std::size_t size, std::size_t alignment) {
    if (void* memory = take(size, alignment)) {
        return memory;
    }
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return takeOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return takeOrThrow(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
    return takeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
    return takeOrThrow(size, static_cast<std::size_t>(alignment));
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return take(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return take(size, 0);
}
void* operator new(std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(alignment));
}
void* operator new[](std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return take(size, static_cast<std::size_t>(alignment));
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete" // every operator new above takes malloc's
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
#pragma GCC diagnostic pop
#else
constexpr bool allocationsCounted = false;
#endif

TEST(FrameAllocations, TheFramePathsOfTheGraphicsAllocateNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    HeadlessScreen screen(1);
    ASSERT_TRUE(screen.ready());
    ASSERT_TRUE(createGraphicsResources());
    loadTowerColours(menuTowerGrid, menuTowerGrid);
    setupTowerScene();
    auto frame = [](float angle) {
        platform::clear(device, platform::CLEAR_TARGET | platform::CLEAR_ZBUFFER, 0xFF000000u,
                        1.0f);
        platform::beginScene(device);
        platform::beginSprites(spriteBatch);
        const platform::SpriteRect word{0, 0, 120, 40};
        const glm::vec2 at(10.0f, 20.0f);
        platform::drawSprite(spriteBatch, textures[TEXTURE_WORLDBROWN], nullptr, nullptr, nullptr,
                             0.0f, nullptr, 0xFFFFFFFFu);
        platform::drawSprite(spriteBatch, textures[TEXTURE_OPTIONS], &word, nullptr, nullptr, 0.0f,
                             &at, 0x80FFFFFFu);
        platform::endSprites(spriteBatch);
        drawTowerPass();
        drawParticlePass();
        platform::endScene(device);
        platform::present(device);
        // After the present, as the screens do: the buffers for the next frame.
        void* data = nullptr;
        if (platform::lockVertexBuffer(particleVB, 0, 0, &data, platform::LOCK_DISCARD)) {
            static_cast<CubeVertex*>(data)[0].x = angle;
            platform::unlockVertexBuffer(particleVB);
        }
        if (platform::lockVertexBuffer(backgroundMystVB, 0, 0, &data, 0)) {
            static_cast<CubeVertex*>(data)[0].y += 0.01f;
            platform::unlockVertexBuffer(backgroundMystVB);
        }
        particleTriangleCount = 2;
        towerAngle = angle;
        buildTowerVertices();
    };
    frame(0.0f); // the first frame may warm up what the driver keeps
    AllocationCount count;
    for (int i = 1; i <= 20; ++i) {
        frame(0.3f * static_cast<float>(i));
    }
    EXPECT_EQ(count.allocationsMade(), 0);
    EXPECT_EQ(towerTriangleCount, 3360);
    releaseGraphicsResources();
}

TEST(FrameAllocations, TheFrameLoopAllocatesNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    GameRun run;
    long made = -1;
    AllocationCount* count = nullptr;
    run.run([&](Frame& frame) {
        if (frame.number == 10) {
            count = new AllocationCount;
        }
        if (frame.number == 40) {
            made = count->allocationsMade();
            delete count;
            frame.closeWindow();
        }
    });
    EXPECT_EQ(made, 0);
}

// Recording writes from a fixed buffer and playing reads from the file read at the start: the
// frames of either, flushes of the buffer included, allocate nothing.
TEST(FrameAllocations, RecordingAndPlayingADemoAllocateNothingPerFrame) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    TempFolder folder;
    const std::string demo = (folder.path() / "game.demo").string();
    auto countFrames = [](GameRun& run, int frames) {
        long made = -1;
        AllocationCount* count = nullptr;
        run.run(
            [&](Frame& frame) {
                frame.moveMouse(frame.number % 7 - 3, 2);
                if (frame.number % 50 == 5) {
                    frame.keyDown(SDL_SCANCODE_LEFT);
                }
                if (frame.number % 50 == 25) {
                    frame.keyUp(SDL_SCANCODE_LEFT);
                }
                if (frame.number == 10) {
                    count = new AllocationCount;
                }
                if (frame.number == frames) {
                    made = count->allocationsMade();
                    delete count;
                }
            },
            frames);
        return made;
    };
    long recorded = -1;
    const int child = runInChildProcess([&] {
        GameRun run;
        run.recordTo(demo);
        recorded = countFrames(run, 200);
        EXPECT_EQ(recorded, 0);
    });
    EXPECT_EQ(child, 0) << "the recording allocated per frame";
    GameRun replay;
    replay.playFrom(demo);
    EXPECT_EQ(countFrames(replay, 200), 0);
    EXPECT_EQ(replay.demoMessages(), "");
}
