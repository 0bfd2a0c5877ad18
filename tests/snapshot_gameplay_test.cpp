#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>

#include "platform/os/picture.h"
#include "tests/snapshot_run.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("SnapshotGameplay", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

bool lit(uint32_t pixel) {
    return (pixel & 0xFFFFFFu) != 0;
}

TEST(SnapshotGameplay, DrawsThePlayScreenAndEachOverlayFromAScriptedState) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    struct Case {
        const char* arguments;
        bool cornerLit;   // the backdrop shows in the bottom-left corner
        float litAtLeast; // share of the screen
        float litAtMost;
    };
    const Case cases[] = {
        {"--size 800x600 --level 4 --angle 1.571 --aim 5 --cursor 0.5,0.5", true, 0.9f, 1.0f},
        // Black under PAUSE; the help screen covers everything.
        {"--size 640x480 --paused 1", false, 0.001f, 0.05f},
        {"--size 1024x768 --help 1", true, 0.9f, 1.0f},
        // The closing fades cover the screen once over; TOWER READY then shows its bonuses.
        {"--size 800x600 --flow life-lost --flow-frame 60", false, 0.001f, 0.05f},
        {"--size 800x600 --flow tower-ready --flow-frame 55", false, 0.001f, 0.05f},
        {"--size 800x600 --flow tower-ready --flow-frame 70", false, 0.001f, 0.05f},
    };
    int readyLit[2] = {};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments);
        ASSERT_EQ(snapshotIn(folder.path(),
                             std::string("--scene gameplay --out shot.png ") + test.arguments),
                  0);
        const std::string png = readFile(folder.path() / "shot.png");
        platform::Picture picture;
        ASSERT_TRUE(platform::decodePicture(png.data(), png.size(), picture));
        int count = 0;
        for (uint32_t pixel : picture.pixels) {
            count += lit(pixel);
        }
        const float share = static_cast<float>(count) / static_cast<float>(picture.pixels.size());
        EXPECT_GE(share, test.litAtLeast);
        EXPECT_LE(share, test.litAtMost);
        EXPECT_EQ(lit(picture.pixels[picture.pixels.size() - picture.width]), test.cornerLit);
        if (std::string(test.arguments).find("tower-ready") != std::string::npos) {
            readyLit[std::string(test.arguments).find("70") != std::string::npos] = count;
        }
        fs::remove(folder.path() / "shot.png");
    }
    EXPECT_GT(readyLit[1], readyLit[0]); // the two bonus lines came
}

// --marks 1 adds the colour marks and nothing else: a few per cent of the screen changes.
TEST(SnapshotGameplay, MarksAddTheirDigitsOnly) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    platform::Picture pictures[2];
    for (int marks = 0; marks < 2; ++marks) {
        ASSERT_EQ(snapshotIn(folder.path(), "--scene gameplay --out shot.png --size 800x600 "
                                            "--level 3 --marks " +
                                                std::to_string(marks)),
                  0);
        const std::string png = readFile(folder.path() / "shot.png");
        ASSERT_TRUE(platform::decodePicture(png.data(), png.size(), pictures[marks]));
    }
    ASSERT_EQ(pictures[0].pixels.size(), pictures[1].pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < pictures[0].pixels.size(); ++i) {
        differing += pictures[0].pixels[i] != pictures[1].pixels[i];
    }
    EXPECT_GT(differing, pictures[0].pixels.size() / 200);
    EXPECT_LT(differing, pictures[0].pixels.size() / 10);
}

TEST(SnapshotGameplay, RefusesBadStatesWithoutWritingAPicture) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (const char* arguments :
         {"--flow sideways", "--aim 6", "--level 31", "--cursor 1.5,0.2", "--paused yes",
          "--flow-frame 0", "--size 700x500", "--colour red", "--marks 2"}) {
        SCOPED_TRACE(arguments);
        const std::string size =
            std::string(arguments).find("--size") == std::string::npos ? "--size 640x480 " : "";
        EXPECT_EQ(snapshotIn(folder.path(), "--scene gameplay --out bad.png " + size + arguments),
                  2);
        EXPECT_FALSE(fs::exists(folder.path() / "bad.png"));
    }
    EXPECT_EQ(snapshotIn(folder.path(), "--scene gameplay --size 640x480"), 2);
}

} // namespace
