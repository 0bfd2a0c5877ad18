// Nothing is allocated per frame: the paths every frame runs are counted against the global
// operator new and the C allocator (tests/allocation_count.h).

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/shell.h"
#include "frame/game_state.h"
#include "fx/particle_system.h"
#include "gameplay/gameplay.h"
#include "gameplay/overlays.h"
#include "graphics/graphics_resources.h"
#include "launcher/launcher_controls.h"
#include "puzzle/tower.h"
#include "render/tower_renderer.h"
#include "tests/allocation_count.h"
#include "tests/game_harness.h"
#include "tests/gfx_fixture.h"
#include "tests/test_kind.h"
#include "tests/whole_game.h"

TEST_KIND("FrameAllocations", TEST_PROGRAM);
TEST_KIND("FrameAllocations.AWholeGameAllocatesNothingAfterStartUp", TEST_DRAWN);

TEST(FrameAllocations, TheFramePathsOfTheGraphicsAllocateNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    HeadlessScreen screen(1);
    ASSERT_TRUE(screen.ready());
    ASSERT_TRUE(createGraphicsResources());
    static Tower tower;
    loadTowerColours(tower, menuTowerGrid, menuTowerGrid);
    setupTowerScene(screen.displayProfile(), 0);
    float shownAngle = 0.0f; // what the last build turned the tower to
    auto frame = [&shownAngle](float angle) {
        platform::clearFrame(device, 0xFF000000u);
        platform::beginSprites(graphics().spriteBatch);
        const platform::SpriteRect word{0, 0, 120, 40};
        const glm::vec2 at(10.0f, 20.0f);
        platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_WORLDBROWN],
                             nullptr, nullptr, nullptr, 0.0f, nullptr, 0xFFFFFFFFu);
        platform::drawSprite(graphics().spriteBatch, graphics().textures[TEXTURE_OPTIONS], &word,
                             nullptr, nullptr, 0.0f, &at, 0x80FFFFFFu);
        platform::endSprites(graphics().spriteBatch);
        drawTowerPass(shownAngle);
        drawParticlePass(2);
        platform::present(device);
        // After the present, as the screens do: the buffers for the next frame.
        void* data = nullptr;
        if (platform::lockVertexBuffer(graphics().particleVB, 0, 0, &data,
                                       platform::VERTEX_LOCK_REWRITE)) {
            static_cast<CubeVertex*>(data)[0].x = angle;
            platform::unlockVertexBuffer(graphics().particleVB);
        }
        if (platform::lockVertexBuffer(graphics().backgroundMystVB, 0, 0, &data)) {
            static_cast<CubeVertex*>(data)[0].y += 0.01f;
            platform::unlockVertexBuffer(graphics().backgroundMystVB);
        }
        buildTowerVertices(tower.grid, angle);
        shownAngle = angle;
    };
    frame(0.0f); // the first frame may warm up what the driver keeps
    AllocationCount count;
    for (int i = 1; i <= 20; ++i) {
        frame(0.3f * static_cast<float>(i));
    }
    EXPECT_EQ(count.allocationsMade(), 0);
    EXPECT_EQ(towerBuild().triangleCount, 3360);
    releaseGraphicsResources();
}

TEST(FrameAllocations, TheFrameLoopAllocatesNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    GameRun run;
    run.drawEveryFrame(); // the game's own drawing is counted too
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

TEST(FrameAllocations, TheGameplayFramesAllocateNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    // A turn, aiming over the tower, giving up and the closing fade of the lost life.
    GameRun run;
    run.drawEveryFrame(); // the game's own drawing is counted too
    long made = -1;
    AllocationCount* count = nullptr;
    run.run([&](Frame& frame) {
        switch (frame.number) {
        case 1:
            setScreenState(STATE_NEW_GAME);
            break;
        case 70:
            frame.keyDown(SDL_SCANCODE_LEFT);
            frame.moveMouse(300, 280);
            break;
        case 72:
            count = new AllocationCount;
            break;
        case 80:
            frame.keyUp(SDL_SCANCODE_LEFT);
            break;
        case 200:
            frame.keyDown(SDL_SCANCODE_ESCAPE);
            break;
        case 205:
            frame.keyUp(SDL_SCANCODE_ESCAPE);
            break;
        case 260:
            made = count->allocationsMade();
            delete count;
            EXPECT_EQ(gameplayScreen().overlays.towerFlow, FLOW_LIFE_LOST);
            frame.closeWindow();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(made, 0);
}

// With the colour marks on: the face's and the picture's digits placed and drawn every frame,
// through a turn that hides them and back, and C pressed twice, each press saving the choice.
TEST(FrameAllocations, TheGameplayFramesWithColourMarksAllocateNothing) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    GameRun run;
    run.storeSettings(0, 2, 0, 1);
    run.drawEveryFrame();
    long made = -1;
    AllocationCount* count = nullptr;
    run.run([&](Frame& frame) {
        switch (frame.number) {
        case 1:
            setScreenState(STATE_NEW_GAME);
            break;
        case 70:
            count = new AllocationCount;
            break;
        case 80:
            frame.keyDown(SDL_SCANCODE_LEFT);
            break;
        case 82:
            frame.keyUp(SDL_SCANCODE_LEFT);
            break;
        case 150:
        case 170:
            frame.keyDown(SDL_SCANCODE_C);
            break;
        case 155:
        case 175:
            frame.keyUp(SDL_SCANCODE_C);
            break;
        case 160:
            EXPECT_EQ(currentRun().settings.colourMarks, 0);
            break;
        case 200:
            made = count->allocationsMade();
            delete count;
            EXPECT_EQ(currentRun().settings.colourMarks, 1);
            EXPECT_EQ(gameplayScreen().turnState, TURN_NONE);
            EXPECT_EQ(gameplayScreen().targetSide, 2);
            frame.closeWindow();
            break;
        default:
            break;
        }
    });
    EXPECT_EQ(made, 0);
}

TEST(FrameAllocations, TheCountSeesNewAndEachFormOfMallocOnce) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    // Each block is shown to the optimiser as used, so that no pair of calls is left out.
    auto keep = [](void* memory) { asm volatile("" : : "r"(memory) : "memory"); };
    AllocationCount count;
    int* number = new int(3);
    keep(number);
    void* block = std::malloc(40);
    keep(block);
    void* zeroed = std::calloc(4, 10);
    keep(zeroed);
    block = std::realloc(block, 4000);
    keep(block);
    void* aligned = nullptr;
    EXPECT_EQ(posix_memalign(&aligned, 64, 100), 0);
    keep(aligned);
    char* copy = strdup("lumen"); // the C library's own use of malloc
    keep(copy);
    const long made = count.allocationsMade();
    delete number;
    std::free(block);
    std::free(zeroed);
    std::free(aligned);
    std::free(copy);
    EXPECT_EQ(made, 6);
}

// From the menu's first faded-in frame to the last, past the menu, both towers of a game, TOWER
// READY, LIFE LOST, GAME OVER, a second game, the help and the pause screens.
TEST(FrameAllocations, AWholeGameAllocatesNothingAfterStartUp) {
    if (!allocationsCounted) {
        GTEST_SKIP() << "counted in the build without the sanitizers";
    }
    LevelFile level;
    std::string error;
    ASSERT_TRUE(loadLevelOne(level, error)) << error;
    std::optional<AllocationCount> count;
    long made = -1;
    long all = -1;
    int framesCounted = 0;
    GameRun run;
    run.drawEveryFrame(); // the game's own drawing is counted too
    WholeGame whole;
    whole.sizeControl = CONTROL_SIZE_640;
    whole.at = [&](GameMoment moment, Frame* frame, LauncherFrame*) {
        if (moment == MOMENT_MENU) {
            framesCounted = -frame->number;
            count.emplace();
        } else if (moment == MOMENT_MENU_BEFORE_EXIT) {
            framesCounted += frame->number;
            all = count->allAllocations();
            made = count->allocationsMade();
        }
    };
    bool finished = false;
    EXPECT_EQ(playWholeGame(run, whole, level, finished), 0);
    ASSERT_TRUE(finished);
    EXPECT_GT(framesCounted, 1000);
    EXPECT_EQ(made, 0) << "of " << all << " allocations in the process";
}
