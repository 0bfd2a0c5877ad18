#include "platform/os/settings_store.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/os/file_kind.h"
#include "platform/os/user_files.h"

// The store is a short text file of NAME=VALUE lines under a one-line comment:
//
//   # Lumenspire settings (written by the game; one NAME=VALUE line each)
//   LS_SIZE=1
//   LS_COLORS=2
//   LS_FILTERING=0
//
// Every write replaces the whole file with exactly the values given, so names we do not know are
// dropped rather than carried along: the game is the store's only writer and only ever keeps its
// own values. Blank lines, comments and spaces around names and values are tolerated for
// hand editing; anything else that is not plainly one of our values (a value that is no whole
// 32-bit number, a name given twice, a file too large to be ours, no regular file at all) reads
// as missing, and the caller's default of 0 takes over.

namespace platform {

namespace {

// Our file is about a hundred bytes; a larger one is not ours, and is not read on.
constexpr size_t storeReadLimit = 4096;
constexpr int maxStoredValues = 64;
constexpr char storeHeader[] =
    "# Lumenspire settings (written by the game; one NAME=VALUE line each)\n";

UserPath storeFolder() {
    return gameFolder("XDG_CONFIG_HOME", ".config");
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// A whole decimal number with an optional sign that fits 32 bits.
bool parseValue(std::string_view text, int32_t& value) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) {
        return false;
    }
    int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        magnitude = magnitude * 10 + (c - '0');
        if (magnitude > int64_t{1} << 31) {
            return false;
        }
    }
    int64_t signedValue = negative ? -magnitude : magnitude;
    if (signedValue > INT32_MAX) {
        return false;
    }
    value = static_cast<int32_t>(signedValue);
    return true;
}

bool validName(const char* name) {
    if (!name || !name[0] || name[0] == '#') {
        return false;
    }
    for (const char* c = name; *c; ++c) {
        if (*c == '=' || *c == '\n' || *c == '\r' || *c == ' ' || *c == '\t') {
            return false;
        }
    }
    return true;
}

// Says why, as "what failed: the system's reason" (what alone without an error), when why is
// given.
bool failed(std::string* why, const std::string& what, int error) {
    if (why) {
        *why = error != 0 ? what + ": " + std::strerror(error) : what;
    }
    return false;
}

} // namespace

std::string settingsStorePath() {
    return pathIn(storeFolder(), "settings").text;
}

bool readStoredValue(const char* name, int32_t& value) {
    const UserPath path = pathIn(storeFolder(), "settings");
    if (!name || path.empty()) {
        return false;
    }
    char text[storeReadLimit];
    const SmallFile file = readSmallFile(path.text, text, sizeof text);
    return file.state == SMALL_FILE_READ && parseStoredValue({text, file.size}, name, value);
}

bool readStoredValues(StoredValue* values, int count, std::string* why) {
    const UserPath path = pathIn(storeFolder(), "settings");
    if (path.empty() || count <= 0 || !values) {
        return true; // nowhere to look: nothing is stored
    }
    char text[storeReadLimit];
    const SmallFile file = readSmallFile(path.text, text, sizeof text);
    if (file.state == SMALL_FILE_NOT_REGULAR) {
        return failed(
            why, std::string(path.text) + " is " + fileKindName(file.mode) + ", not a regular file",
            0);
    }
    if (file.state == SMALL_FILE_UNREADABLE) {
        return failed(why, std::string(path.text) + " cannot be read", file.error);
    }
    if (file.state != SMALL_FILE_READ) {
        return true; // none there, or one too large to be ours: nothing is stored
    }
    for (int i = 0; i < count; ++i) {
        parseStoredValue({text, file.size}, values[i].name, values[i].value);
    }
    return true;
}

bool parseStoredValue(std::string_view text, const char* name, int32_t& value) {
    if (!name) {
        return false;
    }
    const std::string_view wanted = name;
    std::string_view valueText;
    int lines = 0;
    for (std::string_view rest = text; !rest.empty();) {
        size_t end = rest.find('\n');
        std::string_view line = trimmed(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
        size_t equals = line.find('=');
        if (line.empty() || line.front() == '#' || equals == std::string_view::npos) {
            continue; // comments, blank lines and lines of no shape name nothing
        }
        if (trimmed(line.substr(0, equals)) == wanted) {
            ++lines;
            valueText = trimmed(line.substr(equals + 1));
        }
    }
    // Named twice, neither line can be trusted.
    return lines == 1 && parseValue(valueText, value);
}

bool writeStoredValues(const StoredValue* values, int count, std::string* why) {
    if (count < 0 || count > maxStoredValues || (count > 0 && !values)) {
        return failed(why, "no values to store", EINVAL);
    }
    // Composed in place: a key pressed in a game saves its choice between two frames, and nothing
    // is allocated for it. What does not fit would not be read back.
    char text[storeReadLimit];
    size_t size = 0;
    auto append = [&](const char* part) {
        const size_t length = std::strlen(part);
        if (length > sizeof text - size) {
            return false;
        }
        std::memcpy(text + size, part, length);
        size += length;
        return true;
    };
    bool fits = append(storeHeader);
    for (int i = 0; i < count; ++i) {
        if (!validName(values[i].name)) {
            return failed(why, "a name that cannot be stored", EINVAL);
        }
        for (int j = 0; j < i; ++j) {
            if (std::strcmp(values[i].name, values[j].name) == 0) {
                // Would read back as missing.
                return failed(why, std::string("the name ") + values[i].name + " twice", EINVAL);
            }
        }
        char number[16];
        std::snprintf(number, sizeof number, "=%d\n", static_cast<int>(values[i].value));
        fits = fits && append(values[i].name) && append(number);
    }
    if (!fits) {
        return failed(why, "more than the store holds", EINVAL);
    }

    const UserPath folder = storeFolder();
    if (folder.empty()) {
        return failed(why, "no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)",
                      ENOENT);
    }
    FileProblem problem;
    if (!replaceUserFile(folder, "settings", text, size, "settings", problem)) {
        if (why) {
            *why = problem.text;
        }
        return false;
    }
    return true;
}

} // namespace platform
