/*
 * Replays a demo through the whole game without a real window and saves one of its frames as a
 * PNG. snapshotDemoFrame reads the options, sets up the drivers, pacing and hook, and only then
 * starts the game, which calls takeFrame after every pass. The two share one Capture, through
 * which the pixels come back once the run has ended.
 */
#include "tools/snapshot/demo_frame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/shell.h"
#include "devices/window_devices.h"
#include "errors/exit_status.h"
#include "platform/gl/device.h"
#include "tools/snapshot/snapshot_screen.h"

namespace {

// Lives on snapshotDemoFrame's stack and reaches the hook as a plain pointer. The pixels and sizes
// count only once taken is set.
struct Capture {
    long wanted = 0;
    long passes = 0;
    bool taken = false;
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

// After every pass of the loop: the wanted one is read back, and the run ends there. Only that
// one is drawn: every frame clears its whole picture, so the ones before it need not be.
void takeFrame(void* context) {
    Capture& capture = *static_cast<Capture*>(context);
    if (capture.taken || ++capture.passes < capture.wanted) {
        // Switches drawing for the next pass. With 5 wanted, the end of pass 4 turns it on, and
        // pass 5 is then read back.
        setFramesDrawn(capture.passes + 1 == capture.wanted);
        return;
    }
    platform::readBackFrame(device, capture.pixels, capture.width, capture.height);
    capture.taken = true;
    stopReplay();
}

int usage(const char* problem) {
    std::fprintf(stderr,
                 "snapshot: %s\n"
                 "usage: snapshot --demo FILE --frame N --out FILE\n"
                 "  N counts the frames of the demo from 1\n",
                 problem);
    return 2;
}

} // namespace

bool asksForDemoFrame(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--demo") == 0) {
            return true;
        }
    }
    return false;
}

int snapshotDemoFrame(int argc, char** argv) {
    std::string demo;
    std::string out;
    Capture capture;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        // Every option takes a value, so this must come before the step to the next argument.
        if (i + 1 >= argc) {
            return usage(("'" + name + "' needs a value").c_str());
        }
        const char* value = argv[++i];
        if (name == "--demo") {
            demo = value;
        } else if (name == "--out") {
            out = value;
        } else if (name == "--frame") {
            char* end = nullptr;
            capture.wanted = std::strtol(value, &end, 10);
            // Refuses a text without digits, one with a tail such as "12a", and numbers out of
            // range; strtol returns its limit on overflow, which is out of range too.
            if (end == value || *end != 0 || capture.wanted < 1 || capture.wanted > 100000000) {
                return usage("the frame must be a whole number from 1");
            }
        } else {
            return usage(("unknown option '" + name + "' with --demo").c_str());
        }
    }
    // The parser accepts no frame below 1, so 0 means that --frame was not given.
    if (demo.empty() || out.empty() || capture.wanted == 0) {
        return usage("--demo needs --frame and --out");
    }
    useHeadlessDrivers(true);
    platform::setFramePacing(false);
    DemoRequest request;
    request.playPath = demo;
    request.quitAtEnd = true;
    setFrameHooks({nullptr, takeFrame, &capture});
    // No pass comes before frame 1 to switch its drawing on, so it is decided here.
    setFramesDrawn(capture.wanted == 1);
    const int code = runGame(request);
    // The hooks hold the address of the local capture, so they are cleared before it goes out of
    // scope.
    setFrameHooks({});
    // Success depends on the picture, not on the exit code of the run.
    if (!capture.taken) {
        // The replay ran to the demo's last frame, whether in step or not.
        if (code == EXIT_STATUS_OK || code == EXIT_STATUS_OUT_OF_STEP ||
            code == EXIT_STATUS_DEMO_CUT_SHORT) {
            std::fprintf(stderr, "snapshot: the demo '%s' ends after frame %u, before frame %ld\n",
                         demo.c_str(), demoReport().framesPlayed, capture.wanted);
        }
        return 1;
    }
    if (!writeSnapshotPng(out, capture.pixels, capture.width, capture.height)) {
        return 1;
    }
    return 0;
}
