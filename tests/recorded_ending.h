#pragma once
// A game recorded in a child process (tests/child_process.h) and replayed in the test's own: the
// recording run's end is kept in a file beside the demo, and the replay must come to the same.

#include <cstdint>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "app/demo.h"
#include "app/game_digest.h"
#include "app/shell.h"
#include "tests/game_harness.h"

// In the recording process, once its run is over: the game's digest and the frames it ran.
inline void keepRecordedEnding(const std::string& path, const GameRun& recording) {
    const uint64_t digest = currentGameDigest(currentRun());
    const int frames = recording.framesRendered();
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    std::fwrite(&digest, sizeof digest, 1, file);
    std::fwrite(&frames, sizeof frames, 1, file);
    std::fclose(file);
}

// Replays the demo in this process: in step at every digest, and as many frames to the same end
// as the recording kept at endingPath.
inline void expectReplayEndsAsRecorded(const std::string& demo, const std::string& endingPath,
                                       int maxFrames = 2000) {
    uint64_t recordedDigest = 0;
    int recordedFrames = 0;
    FILE* file = std::fopen(endingPath.c_str(), "rb");
    ASSERT_NE(file, nullptr) << endingPath;
    const bool read = std::fread(&recordedDigest, sizeof recordedDigest, 1, file) == 1 &&
                      std::fread(&recordedFrames, sizeof recordedFrames, 1, file) == 1;
    std::fclose(file);
    ASSERT_TRUE(read) << endingPath;

    GameRun replay;
    replay.playFrom(demo);
    EXPECT_EQ(replay.run([](Frame&) {}, maxFrames), 0);
    EXPECT_EQ(replay.demoMessages(), "");
    EXPECT_EQ(replay.framesRendered(), recordedFrames);
    EXPECT_GT(demoReport().checksInStep, 0u);
    EXPECT_EQ(demoReport().outOfStepAt, 0u);
    EXPECT_EQ(currentGameDigest(currentRun()), recordedDigest);
}
