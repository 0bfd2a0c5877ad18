// The snapshot tool's particle pass: the stars and a click's sparks over the tower scene.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/picture.h"
#include "tests/snapshot_run.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("SnapshotParticles", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

// A failed decode is recorded with EXPECT, because gtest's ASSERT macros cannot be used in a
// function that returns a value; the caller goes on with whatever the picture holds then.
platform::Picture pictureIn(const fs::path& file) {
    const std::string png = readFile(file);
    platform::Picture picture;
    EXPECT_TRUE(platform::decodePicture(png.data(), png.size(), picture)) << file;
    return picture;
}

// Compares whole pixels, top byte included. Pictures of different size give -1, which fails the
// "more than 500" checks and the "exactly 0" check alike.
int differingPixels(const platform::Picture& a, const platform::Picture& b) {
    if (a.pixels.size() != b.pixels.size()) {
        return -1;
    }
    int differing = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        differing += a.pixels[i] != b.pixels[i];
    }
    return differing;
}

} // namespace

TEST(SnapshotParticles, TheStarsAndAClicksSparksAreDrawnOverTheTower) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // The angle and level are fixed and the trailing space lets options be appended, so two runs
    // differ by nothing but what each line adds.
    const std::string scene = "--size 640x480 --scene tower --level 1 --angle 0 ";
    ASSERT_EQ(snapshotIn(folder.path(), scene + "--out plain.png"), 0);
    ASSERT_EQ(snapshotIn(folder.path(), scene + "--time 0.3 --out stars.png"), 0);
    ASSERT_EQ(snapshotIn(folder.path(), scene + "--time 0.3 --burst 3:4 --out burst.png"), 0);
    ASSERT_EQ(snapshotIn(folder.path(), scene + "--time 0.3 --burst 3:4 --out again.png"), 0);
    const platform::Picture plain = pictureIn(folder.path() / "plain.png");
    const platform::Picture stars = pictureIn(folder.path() / "stars.png");
    const platform::Picture burst = pictureIn(folder.path() / "burst.png");
    // Each step is compared with the one before it: --time alone must add something to the plain
    // scene, and --burst must add more at the same time.
    EXPECT_GT(differingPixels(plain, stars), 500);
    EXPECT_GT(differingPixels(stars, burst), 500);
    // The same arguments draw the same picture.
    EXPECT_EQ(differingPixels(burst, pictureIn(folder.path() / "again.png")), 0);
}

TEST(SnapshotParticles, RefusesBadParticleArguments) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string scene = "--size 640x480 --scene tower --level 1 --angle 0 --out bad.png ";
    // The burst 3:4 drawn above with a time is refused here without one. The others go out of
    // range (column 28, row 10, time -1 or 61), lack the row, carry text after the number, or are
    // no number at all.
    for (const char* arguments :
         {"--burst 3:4", "--time 1 --burst 28:0", "--time 1 --burst 3:10", "--time 1 --burst 3",
          "--time 1 --burst 3:4x", "--time -1", "--time x", "--time 61"}) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(snapshotIn(folder.path(), scene + arguments), 2);
        EXPECT_FALSE(fs::exists(folder.path() / "bad.png"));
    }
}
