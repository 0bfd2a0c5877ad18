#pragma once
// A virtual X server for the tests that need a real display.

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tests/child_process.h"

// A virtual X display of its own for one test, gone with the object (or with the test process).
// Resources, when given, are what xrdb would have loaded there (as "Xft.dpi:\t192\n"); the server
// keeps them when its last client leaves, as a desktop's does.
class VirtualDisplay {
  public:
    explicit VirtualDisplay(const char* screen = "1280x1024x24", const char* resources = nullptr) {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        server_ = std::make_unique<ChildProcess>([&] {
            close(pipeEnds[0]);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten",
                   "tcp", resources ? "-noreset" : static_cast<char*>(nullptr),
                   static_cast<char*>(nullptr));
            _exit(127);
        });
        close(pipeEnds[1]);
        // The server writes the number of the display it took once it is ready.
        std::string number;
        pollfd ready = {pipeEnds[0], POLLIN, 0};
        char c = 0;
        while (server_->pid() > 0 && poll(&ready, 1, 10000) == 1 && read(pipeEnds[0], &c, 1) == 1 &&
               c != '\n') {
            number += c;
        }
        close(pipeEnds[0]);
        if (!number.empty()) {
            name_ = ":" + number;
        }
        if (resources && !name_.empty() && !loadResources(resources)) {
            name_.clear();
        }
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    const std::string& name() const { return name_; } // "" when no server started
    pid_t pid() const { return server_ ? server_->pid() : -1; }

  private:
    bool loadResources(const char* resources) const; // into RESOURCE_MANAGER of its root

    std::unique_ptr<ChildProcess> server_;
    std::string name_;
};

// The tests' scripts find a window with this shell function: `window NAME` prints the id of the
// first shown window whose name matches the pattern, or nothing after 20 s. xdotool gives up at a
// window that goes away under its search (the launcher closing as the game opens), so it is asked
// again until the time is up.
constexpr char WINDOW_SEARCH_SHELL[] = R"(
window() {
    end=$((SECONDS + 20))
    while [ $SECONDS -lt $end ]; do
        found=$(timeout $((end - SECONDS)) xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$found" ]; then echo "$found"; return; fi
        sleep 0.2
    done
}
)";

// What an X display's screen shows, 0x00RRGGBB, top row first.
struct ScreenShot {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
// Empty when the display cannot be read.
ScreenShot captureScreen(const std::string& display);
