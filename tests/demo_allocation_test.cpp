// Recording and playing a demo add nothing allocated to a frame (tests/allocation_count.h).

#include <SDL.h>

#include <string>

#include <gtest/gtest.h>

#include "tests/allocation_count.h"
#include "tests/child_process.h"
#include "tests/game_harness.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("FrameAllocations", TEST_PROGRAM);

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
