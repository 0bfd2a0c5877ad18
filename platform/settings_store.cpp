#include "platform/settings_store.h"

namespace platform {

bool readStoredValue(const char*, int32_t&) {
    return false;
}
bool writeStoredValues(const StoredValue*, int) {
    return false;
}
std::string settingsStorePath() {
    return {};
}

} // namespace platform
