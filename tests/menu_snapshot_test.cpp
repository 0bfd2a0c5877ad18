// snapshot's menu scene, run as a developer runs it.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/picture.h"
#include "tests/child_process.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

// Runs the snapshot program as a child process and judges it by its exit status, its standard
// error and the PNG it leaves behind. Both tests go through runSnapshot in a temporary folder of
// their own. One decodes the picture and measures the brightness of chosen regions, the other
// expects a refusal and no file.
TEST_KIND("MenuSnapshot", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

// The exit status of snapshot run headless in the folder; its standard error into errors.
int runSnapshot(const fs::path& folder, const std::string& arguments, std::string& errors) {
    const fs::path errorFile = folder / "stderr.txt";
    // The cd makes a relative --out name land in the folder. The paths are in single quotes so
    // that spaces survive, while the arguments stay bare for the shell to split into words.
    const std::string command =
        "cd '" + folder.string() + "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " +
        LUMENSPIRE_SNAPSHOT + " " + arguments + " 2>'" + errorFile.string() + "' >/dev/null";
    const int status = runShell(command);
    errors = readFile(errorFile);
    fs::remove(errorFile);
    // Anything but a normal exit becomes -1, which matches neither the 0 nor the 2 the tests
    // expect.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The largest sum of red, green and blue in the box, from 0 to 765, with the top byte ignored.
// Right and bottom are exclusive, and the box must lie inside the picture because the index is not
// clamped.
uint32_t brightest(const platform::Picture& picture, int left, int top, int right, int bottom) {
    uint32_t most = 0;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            const uint32_t p = picture.pixels[static_cast<size_t>(y) * picture.width + x];
            most = std::max(most, ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
        }
    }
    return most;
}

} // namespace

TEST(MenuSnapshot, ShowsTheMenuAfterTheGivenSecondsWithTheCursorWhereAsked) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const struct {
        const char* arguments;
        int width, height;
        bool lit;
    } cases[] = {
        {"--size 640x480 --scene menu --time 0", 640, 480, false}, // the first frame is black
        {"--size 800x600 --scene menu --time 1.5 --cursor 600,500", 800, 600, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        std::string errors;
        ASSERT_EQ(runSnapshot(folder.path(), std::string(c.arguments) + " --out menu.png", errors),
                  0)
            << errors;
        const std::string png = readFile(folder.path() / "menu.png");
        platform::Picture picture;
        ASSERT_TRUE(platform::decodePicture(png.data(), png.size(), picture));
        ASSERT_EQ(picture.width, c.width);
        ASSERT_EQ(picture.height, c.height);
        // The title lettering across the top, and the white arrow at the cursor.
        if (c.lit) {
            EXPECT_GT(brightest(picture, 0, 0, c.width, c.height / 5), 600u);
            // 700 of 765 is nearly white in all three channels, stricter than the 600 asked of the
            // lettering.
            EXPECT_GT(brightest(picture, 600, 500, 612, 511), 700u);
            EXPECT_LT(brightest(picture, 620, 500, 632, 511), 600u); // beside it, only mist
        } else {
            EXPECT_EQ(brightest(picture, 0, 0, c.width, c.height), 0u);
        }
        // Without this the next case could pass on the picture of the one before.
        fs::remove(folder.path() / "menu.png");
    }
}

TEST(MenuSnapshot, RefusesBadArgumentsWithoutWritingAPicture) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // Cursor 640 is one past the last column, 639, of a picture 640 wide.
    const char* const cases[] = {
        "--size 640x480 --scene menu --out bad.png",
        "--size 640x480 --scene menu --time -1 --out bad.png",
        "--size 640x480 --scene menu --time 701 --out bad.png",
        "--size 640x480 --scene menu --time nan --out bad.png",
        "--size 640x480 --scene menu --time 1 --cursor 640,10 --out bad.png",
        "--size 640x480 --scene menu --time 1 --cursor 10 --out bad.png",
        "--size 640x480 --scene menu --time 1 --filtering 3 --out bad.png",
        "--size 700x500 --scene menu --time 1 --out bad.png",
        "--size 640x480 --scene menu --time 1",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        std::string errors;
        EXPECT_EQ(runSnapshot(folder.path(), arguments, errors), 2);
        // A shell can also exit with 2 for errors of its own; the usage text shows that snapshot
        // itself refused.
        EXPECT_NE(errors.find("usage: snapshot"), std::string::npos) << errors;
        EXPECT_FALSE(fs::exists(folder.path() / "bad.png"));
    }
}
