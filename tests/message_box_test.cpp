// The "Fatal error" box as the built game shows it on a real display.

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/child_process.h"
#include "tests/temp_folder.h"
#include "tests/virtual_display.h"

namespace fs = std::filesystem;

// A terminate or an interrupt signal, from the desktop or a terminal, ends the program while its
// box is shown, as OK does: the box goes, the log is deleted, and the status is the fatal one.
// The stored size no size of the launcher's makes the start fail.
TEST(Program, ATerminateOrInterruptSignalClosesTheFatalErrorBox) {
    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty())
        << "Xvfb, xdotool and xwininfo are needed (lumenspire.sh installs them)";
    for (const char* signal : {"TERM", "INT"}) {
        SCOPED_TRACE(signal);
        TempFolder folder;
        ASSERT_FALSE(folder.path().empty());
        fs::create_directories(folder.path() / "config" / "lumenspire");
        writeFile(folder.path() / "config" / "lumenspire" / "settings",
                  "LS_SIZE=3\nLS_COLORS=2\nLS_FILTERING=0\n");
        writeFile(folder.path() / "box.sh", std::string(WINDOW_SEARCH_SHELL) + R"(
"$1" 2>stderr.txt & pid=$!
launcher=$(window '^Lumenspire v\.1\.0 \(demo\)$')
if [ -z "$launcher" ]; then kill -KILL $pid; echo "no launcher window"; exit 90; fi
xdotool mousemove --window "$launcher" 105 388 click 1 2>/dev/null # start
# The box names itself in UTF-8 only, which xdotool does not read.
shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Fatal error"'; }
for i in $(seq 200); do shown && break; sleep 0.1; done
if ! shown; then kill -KILL $pid; echo "no box"; exit 91; fi
kill -)" + signal + R"( $pid
for i in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
if kill -0 $pid 2>/dev/null; then
    echo "still running"
    kill -KILL $pid
fi
wait $pid
echo "status $?"
sleep 0.5
shown && echo "the box is still shown"
)");
        // A session bus that is not there, as on a desktop that has one: given no address, the
        // D-Bus library SDL starts would start a bus through a fork, whose child now and then
        // hangs under the sanitizers.
        const std::string command =
            "cd '" + folder.path().string() + "' && XDG_CONFIG_HOME='" +
            (folder.path() / "config").string() +
            "' DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/bus SDL_VIDEODRIVER=x11 "
            "SDL_AUDIODRIVER=dummy DISPLAY=" +
            display.name() + " timeout -s KILL 60 bash box.sh " + LUMENSPIRE_PROGRAM +
            " >seen.txt 2>/dev/null";
        ASSERT_NE(runShell(command), -1);
        EXPECT_EQ(readFile(folder.path() / "seen.txt"), "status 1\n");
        const std::string errors = readFile(folder.path() / "stderr.txt");
        EXPECT_EQ(errors.rfind("Fatal error: HWND - ChangeDisplaySettings failed (", 0), 0u)
            << errors;
        // The box was shown and is gone: so is its log.
        EXPECT_FALSE(fs::exists(folder.path() / "lumenspire_error.txt"));
    }
}
