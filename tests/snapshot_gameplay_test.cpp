/*
 * Runs the snapshot tool as a child process on gameplay scenes set up by command-line arguments,
 * and judges the pictures it writes by pixel counts and positions, not against stored images. Each
 * test works in its own TempFolder: snapshotIn gives the tool's exit code, readFile and
 * decodePicture bring the PNG back as pixels, and those are counted or compared. The exit code is
 * checked before a picture is read, since a failed run may leave none. Refused arguments must give
 * code 2 and no picture. The last test reads a text listing of the marks instead of the picture.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <sys/wait.h>

#include "platform/os/picture.h"
#include "puzzle/tower.h"
#include "tests/snapshot_run.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("SnapshotGameplay", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

// The mask drops the top byte, so opaque black, 0xFF000000, counts as dark and 0xFF000001 as lit.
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
    // Lit pixels of the two tower-ready cases: index 0 for flow frame 55, index 1 for frame 70.
    // They outlive the loop so that the two frames can be compared after it.
    int readyLit[2] = {};
    for (const Case& test : cases) {
        SCOPED_TRACE(test.arguments);
        ASSERT_EQ(snapshotIn(folder.path(),
                             std::string("--scene gameplay --out shot.png ") + test.arguments),
                  0);
        // ASSERT rather than EXPECT around this read: without a decoded picture the share below
        // would divide by zero pixels.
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
        // Pixels lie row after row from the top, so size minus width is the first pixel of the
        // last row: for 800x600, 480000 - 800 = 479200.
        EXPECT_EQ(lit(picture.pixels[picture.pixels.size() - picture.width]), test.cornerLit);
        if (std::string(test.arguments).find("tower-ready") != std::string::npos) {
            // The search for "70" yields 0 or 1 and serves as the index. It works because no other
            // part of the tower-ready arguments contains those digits; a size or level with 70 in
            // it would break this.
            readyLit[std::string(test.arguments).find("70") != std::string::npos] = count;
        }
        // All cases write the same name, so the picture goes before the next run; otherwise a run
        // that wrote nothing could be judged by the picture before it.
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
    // The loop below uses one index for both pictures, so their sizes must agree first.
    ASSERT_EQ(pictures[0].pixels.size(), pictures[1].pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < pictures[0].pixels.size(); ++i) {
        differing += pictures[0].pixels[i] != pictures[1].pixels[i];
    }
    // At 800x600 there are 480000 pixels, so between 2400 and 48000 of them have to differ: enough
    // to show that marks came, too few for a changed scene.
    EXPECT_GT(differing, pictures[0].pixels.size() / 200);
    EXPECT_LT(differing, pictures[0].pixels.size() / 10);
}

// The pause of a run of generated towers names the tower's code under PAUSE; nothing else of the
// pause differs from a game's.
TEST(SnapshotGameplay, ThePauseOfARunShowsTheTowersCodeBeneathItsWordsOnly) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    platform::Picture pictures[2];
    // The leading space keeps --code apart from the "1" of --paused that it is appended to.
    const char* const runs[2] = {"", " --code 5HARAK29A"};
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(snapshotIn(folder.path(), std::string("--scene gameplay --out shot.png --size "
                                                        "800x600 --paused 1") +
                                                runs[i]),
                  0);
        const std::string png = readFile(folder.path() / "shot.png");
        ASSERT_TRUE(platform::decodePicture(png.data(), png.size(), pictures[i]));
    }
    int top = -1, bottom = -1, differing = 0;
    for (size_t i = 0; i < pictures[0].pixels.size(); ++i) {
        if (pictures[0].pixels[i] != pictures[1].pixels[i]) {
            // The index runs row by row, so dividing by the width gives the row: pixel 300000 at
            // width 800 is row 375. As the rows only grow, the first difference fixes top and the
            // latest one is bottom.
            const int y = static_cast<int>(i) / pictures[0].width;
            top = top < 0 ? y : top;
            bottom = y;
            ++differing;
        }
    }
    EXPECT_GT(differing, 300);
    // The band is row 372 to about row 390 of 600. With no difference at all top stays -1 and
    // fails here too.
    EXPECT_GE(top, static_cast<int>(0.62f * 600));
    EXPECT_LE(bottom, static_cast<int>(0.65f * 600));
}

TEST(SnapshotGameplay, RefusesBadStatesWithoutWritingAPicture) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    for (const char* arguments :
         {"--flow sideways", "--aim 6", "--level 31", "--cursor 1.5,0.2", "--paused yes",
          "--flow-frame 0", "--size 700x500", "--colour red", "--marks 2", "--code 23456"}) {
        SCOPED_TRACE(arguments);
        // A case without a size of its own gets a valid one, so the refusal can come from nothing
        // but the argument under test.
        const std::string size =
            std::string(arguments).find("--size") == std::string::npos ? "--size 640x480 " : "";
        EXPECT_EQ(snapshotIn(folder.path(), "--scene gameplay --out bad.png " + size + arguments),
                  2);
        EXPECT_FALSE(fs::exists(folder.path() / "bad.png"));
    }
    // Arguments that are all valid are still refused when --out is left out.
    EXPECT_EQ(snapshotIn(folder.path(), "--scene gameplay --size 640x480"), 2);
}

} // namespace

// --swatches paints the face in front and its picture a colour a column, red to black, and
// --places names every mark: its colour, atlas cell and what it stands on. The measuring script
// of the colour differences reads both.
TEST(SnapshotGameplay, SwatchesShowEveryColourAndPlacesNameEachMark) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    ASSERT_EQ(snapshotIn(folder.path(), "--scene gameplay --out shot.png --size 800x600 "
                                        "--angle 1.571 --swatches 1 --places places.txt"),
              0);
    std::istringstream lines(readFile(folder.path() / "places.txt"));
    int counts[2][9] = {};
    std::string kind;
    int column = 0, row = 0, colour = 0;
    int cell[4];
    float x = 0, y = 0, area[4];
    // Fourteen fields make one mark. Reading stops at the end or at the first line that does not
    // fit; a listing cut short this way is caught by the totals below.
    while (lines >> kind >> column >> row >> colour >> cell[0] >> cell[1] >> cell[2] >> cell[3] >>
           x >> y >> area[0] >> area[1] >> area[2] >> area[3]) {
        SCOPED_TRACE(testing::Message() << kind << " " << column << ":" << row);
        ASSERT_TRUE(kind == "tile" || kind == "cube");
        // Has to be an ASSERT: colour indexes counts, whose nine entries leave index 0 unused.
        ASSERT_TRUE(colour >= 1 && colour <= 8);
        // The face to the right of the first: columns 7 to 14, the slot the column's place in it.
        EXPECT_EQ(colour, 8 - (column - 7));
        ++counts[kind == "cube"][colour];
        // The mark's middle is its corner plus half its cell: x 100 with a cell from 24 to 36
        // gives 106. It has to lie strictly inside the area the mark stands on.
        const float middleX = x + static_cast<float>(cell[2] - cell[0]) / 2;
        const float middleY = y + static_cast<float>(cell[3] - cell[1]) / 2;
        EXPECT_TRUE(middleX > area[0] && middleX < area[2] && middleY > area[1] &&
                    middleY < area[3]);
    }
    for (int c = 1; c <= 8; ++c) {
        // One column holds one colour, so each colour appears once per row, as a tile and again as
        // a cube.
        EXPECT_EQ(counts[0][c], TOWER_ROWS) << "tiles of " << c;
        EXPECT_EQ(counts[1][c], TOWER_ROWS) << "cubes of " << c;
    }
    EXPECT_NE(snapshotIn(folder.path(), "--scene gameplay --out shot.png --size 800x600 "
                                        "--places no/such/folder/places.txt"),
              0);
}
