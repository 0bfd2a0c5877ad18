// The level text reader and its rule check on any text: they must never crash, their messages
// stay short and printable, and a level they accept is written back as text that reads the same.
// Built with LUMENSPIRE_FUZZ=ON (see README.md, "Fuzzing").

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/levels/level_file.h"

namespace {

bool shortAndPrintable(const std::string& message) {
    if (message.empty() || message.size() > 300) {
        return false;
    }
    for (char c : message) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    LevelFile level;
    int line = -1;
    std::string error;
    const bool parsed = parseLevelText(text, level, line, error);
    if (!parsed || !checkLevelRules(level, line, error)) {
        if (!shortAndPrintable(error) || line < 0) {
            std::abort();
        }
        return 0;
    }
    const std::string written = formatLevelText(level);
    LevelFile back;
    if (!parseLevelText(written, back, line, error) || !checkLevelRules(back, line, error) ||
        formatLevelText(back) != written) {
        std::abort();
    }
    return 0;
}
