#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "tests/test_kind.h"

// The suite runs headless wherever it is started: SDL's offscreen video over Mesa's software
// renderer and the dummy audio driver, unless the caller chose otherwise. Whatever a test or a
// program it starts keeps as best scores goes into a folder of the process's own, never into the
// player's table.
//
// No session message bus is ever reached: SDL connects to the bus as its audio and video start,
// and where no bus runs (a fresh CI machine, a test's own X server) the bus library forks to
// start one. Under the sanitizers that child waits for ever when another thread of the game (one
// decoding pictures) held the sanitizer's allocator at the fork, and the test hangs. An address
// that leads nowhere makes the library give up at once, without a fork.
int main(int argc, char** argv) {
    if (argc == 2 && std::string_view(argv[1]) == "--list-test-kinds") {
        return listTestKinds() ? 0 : 1;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The launcher and the game's window at scale 1, whatever the desktop the suite runs on; a test
    // of another scale sets it.
    unsetenv("LUMENSPIRE_SCALE");
    unsetenv("GDK_SCALE");
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus", 1);
    std::string data = (std::filesystem::temp_directory_path() / "lumenspire-data.XXXXXX").string();
    setenv("XDG_DATA_HOME", mkdtemp(data.data()) ? data.c_str() : "/nonexistent/lumenspire", 1);
    testing::InitGoogleTest(&argc, argv);
    const int status = RUN_ALL_TESTS();
    std::error_code ignored;
    std::filesystem::remove_all(data, ignored);
    return status;
}
