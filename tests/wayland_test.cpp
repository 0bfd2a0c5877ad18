// The built game on a Wayland compositor of its own: weston, drawn into a window of a virtual X
// display (its headless output has no input seat, without which SDL's Wayland video does not
// start), played through that window as a player would with the pointer and the keys.

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "launcher/launcher_paint.h"
#include "platform/os/picture.h"
#include "platform/os/resources.h"
#include "tests/process_group.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"
#include "tests/virtual_display.h"

TEST_KIND("Wayland", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

constexpr char SOCKET[] = "lumenspire-test";

bool commandFound(const char* name) {
    return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Asks until the answer is yes or the time is up.
bool waitUntil(const std::function<bool()>& done, int milliseconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

struct Point {
    int x = 0, y = 0;
};

// Where the launcher's client area begins on the screen, found by its banner, each of whose
// pixels is a square of scale x scale there.
std::optional<Point> launcherOnScreen(const ScreenShot& shot, int scale) {
    static platform::Picture banner;
    if (banner.pixels.empty()) {
        const platform::ResourceData data = platform::findResource(platform::RESOURCE_PICTURE, 114);
        if (!platform::decodePicture(data.bytes, data.size, banner)) {
            return std::nullopt;
        }
    }
    const auto bannerAt = [&](int x, int y) {
        return banner.pixels[y * banner.width + x] & 0xFFFFFFu;
    };
    const int width = banner.width * scale;
    for (int y = 0; y + banner.height * scale <= shot.height; ++y) {
        for (int x = 0; x + width <= shot.width; ++x) {
            bool found = true;
            for (int row = 0; row < banner.height && found; row += 7) {
                for (int column = 0; column < banner.width && found; column += 5) {
                    found = shot.at(x + column * scale, y + row * scale) == bannerAt(column, row);
                }
            }
            if (found) {
                return Point{x - LAUNCHER_BANNER_X * scale, y - LAUNCHER_BANNER_Y * scale};
            }
        }
    }
    return std::nullopt;
}

// How many pixels of a strip of the screen differ between two pictures of it.
int changedIn(const ScreenShot& before, const ScreenShot& after, int x, int y, int width,
              int height) {
    int changed = 0;
    for (int row = y; row < y + height; ++row) {
        for (int column = x; column < x + width; ++column) {
            changed += before.at(column, row) != after.at(column, row);
        }
    }
    return changed;
}

// A compositor of its own inside a virtual X display of its own, both in the process group.
class Compositor {
  public:
    // An output of width x height at the scale, which takes as many times more pixels of the
    // display.
    Compositor(ProcessGroup& group, const fs::path& folder, int width, int height, int scale)
        : runtime_(folder / "runtime"), scale_(scale) {
        fs::create_directory(runtime_);
        chmod(runtime_.c_str(), 0700);
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        const std::string screen =
            std::to_string(width * scale) + "x" + std::to_string(height * scale) + "x24";
        group.start({"Xvfb", "-displayfd", std::to_string(ready[1]), "-screen", "0", screen,
                     "-nolisten", "tcp"},
                    {}, (folder / "xvfb.log").string(), ready[1]);
        close(ready[1]);
        std::string number;
        pollfd answer = {ready[0], POLLIN, 0};
        char c = 0;
        while (poll(&answer, 1, 10000) == 1 && read(ready[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(ready[0]);
        if (number.empty()) {
            return;
        }
        display_ = ":" + number;
        group.start({"weston", "--backend=x11-backend.so", "--socket=" + std::string(SOCKET),
                     "--width=" + std::to_string(width), "--height=" + std::to_string(height),
                     "--scale=" + std::to_string(scale), "--use-pixman", "--no-config",
                     "--idle-time=0"},
                    {{"DISPLAY", display_},
                     {"XDG_RUNTIME_DIR", runtime_.string()},
                     {"WAYLAND_DISPLAY", ""}},
                    (folder / "weston.log").string());
        // Up once its socket is there and its desktop drawn over the whole display.
        up_ = waitUntil(
            [&] {
                if (!fs::exists(runtime_ / SOCKET)) {
                    return false;
                }
                desktop_ = captureScreen(display_);
                return !desktop_.pixels.empty() &&
                       desktop_.at(desktop_.width / 2, desktop_.height / 2) != 0 &&
                       desktop_.at(desktop_.width - 1, desktop_.height - 1) != 0;
            },
            15000);
    }

    bool up() const { return up_; }
    const std::string& display() const { return display_; }
    const fs::path& runtime() const { return runtime_; }
    // The screen as the compositor first drew it, with no window on it.
    const ScreenShot& desktop() const { return desktop_; }
    ScreenShot now() const { return captureScreen(display_); }

    // xdotool on the display, with the compositor's window taking the input.
    bool input(const std::string& arguments) const {
        return std::system(
                   ("DISPLAY=" + display_ + " xdotool " + arguments + " 2>/dev/null").c_str()) == 0;
    }
    // The compositor follows the display's pointer by its movements from where it entered: the
    // far corners line the two up before a click at a place of the screen.
    void clickAt(Point at) const {
        const ScreenShot& shot = desktop_;
        input("mousemove " + std::to_string(shot.width - 1) + " " +
              std::to_string(shot.height - 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input("mousemove 0 0");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input("click 1");
    }
    int scale() const { return scale_; }

  private:
    fs::path runtime_;
    int scale_ = 1;
    std::string display_;
    ScreenShot desktop_;
    bool up_ = false;
};

// The game started on the compositor, natively: no X display in sight.
pid_t startGame(ProcessGroup& group, const Compositor& compositor, const fs::path& folder) {
    return group.start({LUMENSPIRE_PROGRAM},
                       {{"SDL_VIDEODRIVER", "wayland"},
                        {"WAYLAND_DISPLAY", SOCKET},
                        {"XDG_RUNTIME_DIR", compositor.runtime().string()},
                        {"DISPLAY", ""},
                        {"SDL_AUDIODRIVER", "dummy"},
                        {"XDG_CONFIG_HOME", (folder / "config").string()}},
                       (folder / "game.log").string());
}

bool stored(const fs::path& folder, const std::string& line) {
    return readFile(folder / "config" / "lumenspire" / "settings").find(line + "\n") !=
           std::string::npos;
}

// The compositor with an output of a size and scale in a folder of the test's own, and the game on
// it as far as its launcher's picture.
class Wayland : public testing::Test {
  protected:
    void SetUp() override {
        if (!commandFound("weston")) {
            GTEST_SKIP() << "weston is not installed (lumenspire.sh test installs it)";
        }
        ASSERT_TRUE(commandFound("Xvfb") && commandFound("xdotool"))
            << "Xvfb and xdotool are needed (lumenspire.sh installs them)";
        ASSERT_FALSE(folder_.path().empty());
        ASSERT_TRUE(group_.running());
    }

    void startUntilTheLauncherShows(int width, int height, int scale) {
        compositor_.emplace(group_, folder(), width, height, scale);
        ASSERT_TRUE(compositor_->up()) << logs();
        game_ = startGame(group_, *compositor_, folder());
        ASSERT_GT(game_, 0);
        std::optional<Point> found;
        ASSERT_TRUE(waitUntil(
            [&] {
                shown_ = compositor_->now();
                found = launcherOnScreen(shown_, scale);
                return found.has_value();
            },
            20000))
            << "no launcher drawn at scale " << scale << " on the screen\n"
            << logs();
        launcher_ = *found;
    }

    const fs::path& folder() const { return folder_.path(); }
    const Compositor& compositor() const { return *compositor_; }
    // Why a run went wrong: what the game and the compositor said.
    std::string logs() const {
        return "game: " + readFile(folder() / "game.log") +
               "\nweston: " + readFile(folder() / "weston.log");
    }

    TempFolder folder_;
    ProcessGroup group_{55};
    std::optional<Compositor> compositor_;
    pid_t game_ = -1;
    Point launcher_;   // the corner of the launcher's client area on the screen
    ScreenShot shown_; // the screen as the launcher first showed there
};

} // namespace

// The launcher shows on the compositor with the decorations the compositor asks the client to
// draw and answers the pointer and the keys; the game takes the whole output, switches to a window
// and back with Alt+Enter, mutes with M, and Escape gives up its towers, leaves its results and
// the title screen; the program ends with status 0 and nothing on standard error.
TEST_F(Wayland, ThePlayerGoesThroughTheLauncherIntoAGameAndOut) {
    ASSERT_NO_FATAL_FAILURE(startUntilTheLauncherShows(1024, 768, 1));
    // A caption above the client area, drawn by the game itself.
    const int captionDrawn = changedIn(compositor().desktop(), shown_, launcher_.x,
                                       std::max(0, launcher_.y - 16), LAUNCHER_CLIENT_WIDTH, 16);
    EXPECT_GT(captionDrawn, LAUNCHER_CLIENT_WIDTH * 16 * 3 / 4);

    compositor().clickAt({launcher_.x + 105, launcher_.y + 332}); // the 800x600 square
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    compositor().input("key Return"); // start
    EXPECT_TRUE(waitUntil([&] { return stored(folder(), "LS_SIZE=1"); }, 10000)) << logs();
    // The game covers the whole output, the desktop's panel included.
    const int width = compositor().desktop().width;
    EXPECT_TRUE(waitUntil(
        [&] {
            return changedIn(compositor().desktop(), compositor().now(), 0, 0, width, 24) >
                   width * 24 * 9 / 10;
        },
        10000))
        << logs();

    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    compositor().input("key Return"); // NEW GAME
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    // Aim at the tower and click, the pointer held by the game.
    compositor().input("mousemove_relative -- 200 150");
    compositor().input("click 1");
    compositor().input("key alt+Return");
    EXPECT_TRUE(waitUntil([&] { return stored(folder(), "LS_WINDOWED=1"); }, 5000));
    compositor().input("key m");
    EXPECT_TRUE(waitUntil([&] { return stored(folder(), "LS_MUTED=1"); }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    compositor().input("key alt+Return");
    EXPECT_TRUE(waitUntil([&] { return stored(folder(), "LS_WINDOWED=0"); }, 5000));

    // Three towers given up, GAME OVER, its results, the title screen's EXIT.
    int status = -1;
    for (int press = 0; press < 30 && status < 0; ++press) {
        compositor().input("key Escape");
        status = ProcessGroup::waitFor(game_, 1000);
    }
    EXPECT_EQ(status, 0) << logs();
    EXPECT_EQ(readFile(folder() / "game.log"), "");
}

// On an output of scale 2 the launcher is drawn at twice its size, pixel for pixel into the
// compositor's, and the pointer's place on it is read at that scale.
TEST_F(Wayland, OnAnOutputOfScale2TheLauncherIsDrawnAtIt) {
    ASSERT_NO_FATAL_FAILURE(startUntilTheLauncherShows(640, 512, 2));
    // The middle of the 1024x768 square's bottom right pixel, then Escape for "quit".
    compositor().clickAt({launcher_.x + 111 * 2 + 1, launcher_.y + 353 * 2 + 1});
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    compositor().input("key Escape");
    EXPECT_EQ(ProcessGroup::waitFor(game_, 10000), 0) << logs();
    EXPECT_TRUE(stored(folder(), "LS_SIZE=2")) << logs();
    EXPECT_EQ(readFile(folder() / "game.log"), "");
}
