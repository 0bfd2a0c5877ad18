// The demo reader on any bytes: it never crashes or reads outside the file, a file it accepts
// hands out exactly the frames it counted, and what it says about a file is one short line.
// Built with LUMENSPIRE_FUZZ=ON (see README.md, "Fuzzing").

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "demos/demo_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    const DemoScan scan = scanDemo(file);
    const std::string said = describeDemoProblem(scan);
    if (said.empty() || said.size() > 200 || said.find('\n') != std::string::npos) {
        std::abort();
    }
    DemoFrameReader reader(file, scan);
    DemoFrame frame;
    uint32_t frames = 0;
    while (reader.next(frame)) {
        ++frames;
    }
    if (frames != (scan.refused() ? 0u : scan.playableFrames)) {
        std::abort();
    }
    return 0;
}
