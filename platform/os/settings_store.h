#pragma once
// The per-user store of the game's settings: a small text file of named 32-bit integers in the
// user's configuration folder ($XDG_CONFIG_HOME/lumenspire/settings, else ~/.config/...).

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

struct StoredValue {
    const char* name;
    int32_t value;
};

// False (value untouched) when the value is missing or the store is damaged in any way.
bool readStoredValue(const char* name, int32_t& value);
// Reads each value the store holds into its place and leaves the others as they are. False, with
// why, when a file stands in the store's place that cannot be read at all (no value is read):
// such a file is never written over either.
bool readStoredValues(StoredValue* values, int count, std::string* why = nullptr);
// The same reading of a store's text, without the file.
bool parseStoredValue(std::string_view text, const char* name, int32_t& value);

// Replaces the store with these values, atomically; false when it cannot be written, with what
// failed and the system's reason in why when it is given.
bool writeStoredValues(const StoredValue* values, int count, std::string* why = nullptr);

// Where the store lives ("" when no folder can be found).
std::string settingsStorePath();

} // namespace platform
