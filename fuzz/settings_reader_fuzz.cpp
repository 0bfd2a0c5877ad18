// The settings reader on any text: it must never crash, and what it reads must be what the text
// plainly holds. Built with LUMENSPIRE_FUZZ=ON (see README.md, "Fuzzing").

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/os/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const char* name : {"LS_SIZE", "LS_COLORS", "LS_FILTERING", "LS_WINDOWED", "LS_MUTED"}) {
        int32_t value = 12345;
        if (!platform::parseStoredValue(text, name, value)) {
            if (value != 12345) {
                std::abort(); // a failed read leaves the value alone
            }
            continue;
        }
        // A value read back is one the game could have written: appended as a line of its own,
        // the name is then given twice and must read as missing.
        std::string twice(text);
        twice += "\n";
        twice += name;
        twice += "=" + std::to_string(value) + "\n";
        int32_t again = 0;
        if (platform::parseStoredValue(twice, name, again)) {
            std::abort();
        }
    }
    return 0;
}
