// The built game on a Wayland compositor of its own: weston, drawn into a window of a virtual X
// display (its headless output has no input seat, without which SDL's Wayland video does not
// start), played through that window as a player would with the pointer and the keys.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "launcher/launcher_paint.h"
#include "platform/os/picture.h"
#include "platform/os/resources.h"
#include "tests/child_process.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"
#include "tests/virtual_display.h"

TEST_KIND("Wayland", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

constexpr char SOCKET[] = "lumenspire-test";

bool commandFound(const char* name) {
    return runShell("command -v " + std::string(name) + " >/dev/null 2>&1") == 0;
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

// A program started in a process group of its own, which ends with it, with the environment
// changed as given (an empty value removes the variable) and its standard error into a file.
std::unique_ptr<ChildProcess> startProgram(const std::vector<std::string>& arguments,
                                           const std::map<std::string, std::string>& environment,
                                           const fs::path& errors) {
    // Everything is made before the fork: the child only arranges its files and starts.
    std::vector<std::string> variables;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry = *variable;
        if (!environment.contains(entry.substr(0, entry.find('=')))) {
            variables.push_back(entry);
        }
    }
    for (const auto& [name, value] : environment) {
        if (!value.empty()) {
            variables.push_back(name + "=" + value);
        }
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : variables) {
        envp.push_back(const_cast<char*>(variable.c_str()));
    }
    envp.push_back(nullptr);
    const std::string log = errors.string();
    return std::make_unique<ChildProcess>([&] {
        const int quiet = open("/dev/null", O_RDWR);
        const int written = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
        dup2(written >= 0 ? written : quiet, STDERR_FILENO);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    });
}

// A compositor of its own inside a virtual X display of its own.
class Compositor {
  public:
    // An output of width x height at the scale, which takes as many times more pixels of the
    // display.
    Compositor(const fs::path& folder, int width, int height, int scale)
        : display_((std::to_string(width * scale) + "x" + std::to_string(height * scale) + "x24")
                       .c_str()),
          runtime_(folder / "runtime") {
        if (display_.name().empty()) {
            return;
        }
        fs::create_directory(runtime_);
        chmod(runtime_.c_str(), 0700);
        weston_ = startProgram(
            {"weston", "--backend=x11-backend.so", "--socket=" + std::string(SOCKET),
             "--width=" + std::to_string(width), "--height=" + std::to_string(height),
             "--scale=" + std::to_string(scale), "--use-pixman", "--no-config", "--idle-time=0"},
            {{"DISPLAY", display_.name()},
             {"XDG_RUNTIME_DIR", runtime_.string()},
             {"WAYLAND_DISPLAY", ""}},
            folder / "weston.log");
        // Up once its socket is there and its desktop, panel and all, drawn over the whole display
        // and still from one look to the next.
        up_ = waitUntil(
            [&] {
                if (!fs::exists(runtime_ / SOCKET)) {
                    return false;
                }
                ScreenShot shot = captureScreen(display_.name());
                const bool still = !shot.pixels.empty() && shot.pixels == desktop_.pixels &&
                                   shot.at(shot.width / 2, shot.height / 2) != 0;
                desktop_ = std::move(shot);
                return still;
            },
            15000);
    }

    bool up() const { return up_; }
    const fs::path& runtime() const { return runtime_; }
    // The screen as the compositor first drew it, with no window on it.
    const ScreenShot& desktop() const { return desktop_; }
    ScreenShot now() const { return captureScreen(display_.name()); }

    // xdotool on the display, with the compositor's window taking the input.
    bool input(const std::string& arguments) const {
        const int status =
            runShell("DISPLAY=" + display_.name() + " xdotool " + arguments + " 2>/dev/null");
        return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    // The compositor follows the display's pointer by its movements from where it entered: the
    // far corners line the two up before a click at a place of the screen.
    void clickAt(Point at) const {
        input("mousemove " + std::to_string(desktop_.width - 1) + " " +
              std::to_string(desktop_.height - 1));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input("mousemove 0 0");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        input("click 1");
    }

  private:
    VirtualDisplay display_;
    fs::path runtime_;
    std::unique_ptr<ChildProcess> weston_; // ended before the display it draws into
    ScreenShot desktop_;
    bool up_ = false;
};

// The game started on the compositor, natively: no X display in sight. Under the sanitizers it
// runs without the leak check: the Wayland desktop's libraries (libdecor with its plugin's fonts,
// Mesa's EGL, the session bus) keep what they allocate to the end, and SDL 2.26 leaves libdecor's
// frames behind; the game's own memory is checked by the suite's runs in its own process.
std::unique_ptr<ChildProcess> startGame(const Compositor& compositor, const fs::path& folder) {
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    return startProgram(
        {LUMENSPIRE_PROGRAM},
        {{"SDL_VIDEODRIVER", "wayland"},
         {"WAYLAND_DISPLAY", SOCKET},
         {"XDG_RUNTIME_DIR", compositor.runtime().string()},
         {"DISPLAY", ""},
         {"SDL_AUDIODRIVER", "dummy"},
         {"XDG_CONFIG_HOME", (folder / "config").string()},
         {"ASAN_OPTIONS", std::string(sanitizer ? sanitizer : "") + ":detect_leaks=0"}},
        folder / "game.log");
}

// Whether a wait status is that of a program that ended by itself with this code.
bool endedWith(int status, int code) {
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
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
    }

    void startUntilTheLauncherShows(int width, int height, int scale) {
        compositor_.emplace(folder(), width, height, scale);
        ASSERT_TRUE(compositor_->up()) << logs();
        game_ = startGame(*compositor_, folder());
        ASSERT_GT(game_->pid(), 0);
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
    std::optional<Compositor> compositor_;
    std::unique_ptr<ChildProcess> game_; // ended before the compositor it shows on
    Point launcher_;                     // the corner of the launcher's client area on the screen
    ScreenShot shown_;                   // the screen as the launcher first showed there
};

} // namespace

// The launcher shows on the compositor with the decorations the compositor asks the client to
// draw and answers the pointer and the keys; the game takes the whole output, switches to a window
// and back with Alt+Enter, mutes with M, and Escape gives up its towers, leaves its results and
// the title screen; the program ends with status 0 and nothing on standard error.
TEST_F(Wayland, ThePlayerGoesThroughTheLauncherIntoAGameAndOut) {
    ASSERT_NO_FATAL_FAILURE(startUntilTheLauncherShows(1024, 768, 1));
    // A caption above the client area, drawn by the game itself; on a busy machine the
    // decorations may come a moment after the client area.
    const int captionArea = LAUNCHER_CLIENT_WIDTH * 16;
    int captionDrawn = 0;
    waitUntil(
        [&] {
            captionDrawn = changedIn(compositor().desktop(), compositor().now(), launcher_.x,
                                     std::max(0, launcher_.y - 16), LAUNCHER_CLIENT_WIDTH, 16);
            return captionDrawn > captionArea * 3 / 4;
        },
        10000);
    EXPECT_GT(captionDrawn, captionArea * 3 / 4);

    compositor().clickAt({launcher_.x + 105, launcher_.y + 332}); // the 800x600 square
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    compositor().input("key Return"); // start
    EXPECT_TRUE(waitUntil([&] { return stored(folder(), "LS_SIZE=1"); }, 10000)) << logs();
    // The game covers the whole output, the desktop's panel included.
    const int width = compositor().desktop().width;
    ASSERT_TRUE(waitUntil(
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
    std::atomic<bool> over = false;
    std::thread escape([&] {
        while (!over) {
            compositor().input("key Escape");
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
    });
    const int status = game_->wait(30000);
    over = true;
    escape.join();
    EXPECT_TRUE(endedWith(status, 0)) << status << "\n" << logs();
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
    EXPECT_TRUE(endedWith(game_->wait(10000), 0)) << logs();
    EXPECT_TRUE(stored(folder(), "LS_SIZE=2")) << logs();
    EXPECT_EQ(readFile(folder() / "game.log"), "");
}
