#include "platform/settings_store.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

// The store is a short text file of NAME=VALUE lines under a one-line comment:
//
//   # Lumenspire settings (written by the game; one NAME=VALUE line each)
//   LS_SIZE=1
//   LS_COLORS=2
//   LS_FILTERING=0
//
// Every write replaces the whole file with exactly the values given, so names we do not know are
// dropped rather than carried along: the game is the store's only writer and only ever keeps its
// own three values. Blank lines, comments and spaces around names and values are tolerated for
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

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

std::string configFolder() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (isAbsolute(xdg)) {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (!isAbsolute(home)) {
        // A relative HOME would scatter the store over whatever folder the game starts in.
        const passwd* user = getpwuid(getuid());
        home = user ? user->pw_dir : nullptr;
    }
    if (!isAbsolute(home)) {
        return {};
    }
    std::string folder = home;
    if (folder.back() != '/') {
        folder += '/';
    }
    return folder + ".config";
}

std::string storeFolder() {
    std::string folder = configFolder();
    return folder.empty() ? folder : folder + "/lumenspire";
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

// Reads the whole store into text; false when there is no regular file of a sane size.
bool readStoreText(const std::string& path, std::string& text) {
    if (path.empty()) {
        return false;
    }
    // Non-blocking, so that a pipe put in the store's place cannot hang the start.
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        return false;
    }
    struct stat status;
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(file);
        return false;
    }
    char buffer[storeReadLimit + 1];
    size_t got = 0;
    while (got < sizeof buffer) {
        ssize_t n = read(file, buffer + got, sizeof buffer - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            close(file);
            return false;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    close(file);
    if (got > storeReadLimit) {
        return false;
    }
    text.assign(buffer, got);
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

// Says why, as "what failed: the system's reason", when why is given.
bool failed(std::string* why, const std::string& what, int error) {
    if (why) {
        *why = what + ": " + std::strerror(error);
    }
    return false;
}

// Creates the folder and any missing parents, each new one private to the user.
bool makeFolder(const std::string& folder, std::string* why) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        std::string part = folder.substr(0, slash);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            return failed(why, "cannot make the folder " + part, errno);
        }
        if (slash == std::string::npos) {
            break;
        }
    }
    struct stat status;
    if (stat(folder.c_str(), &status) != 0) {
        return failed(why, "cannot reach the folder " + folder, errno);
    }
    if (!S_ISDIR(status.st_mode)) {
        return failed(why, folder + " is no folder", ENOTDIR);
    }
    return true;
}

bool writeAll(int file, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(file, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// A write killed between its temporary file and the rename leaves the temporary behind for good.
// Ours are named .settings.XXXXXX; one older than a minute belongs to no write still under way.
void removeStaleTemporaries(const std::string& folder) {
    DIR* directory = opendir(folder.c_str());
    if (!directory) {
        return;
    }
    constexpr char prefix[] = ".settings.";
    constexpr size_t prefixLength = sizeof prefix - 1;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(directory)) {
        const char* name = entry->d_name;
        if (std::strncmp(name, prefix, prefixLength) != 0 ||
            std::strlen(name) != prefixLength + 6) {
            continue;
        }
        bool ours = true;
        for (const char* c = name + prefixLength; *c; ++c) {
            ours = ours && ((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') ||
                            (*c >= 'A' && *c <= 'Z'));
        }
        struct stat status;
        if (ours && fstatat(dirfd(directory), name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(status.st_mode) && now - status.st_mtime > 60) {
            unlinkat(dirfd(directory), name, 0);
        }
    }
    closedir(directory);
}

} // namespace

std::string settingsStorePath() {
    std::string folder = storeFolder();
    return folder.empty() ? folder : folder + "/settings";
}

bool readStoredValue(const char* name, int32_t& value) {
    std::string text;
    if (!name || !readStoreText(settingsStorePath(), text)) {
        return false;
    }
    return parseStoredValue(text, name, value);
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
    std::string text = storeHeader;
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
        text += values[i].name;
        text += '=';
        text += std::to_string(values[i].value);
        text += '\n';
    }

    const std::string folder = storeFolder();
    if (folder.empty()) {
        return failed(why, "no configuration folder (neither XDG_CONFIG_HOME nor HOME is set)",
                      ENOENT);
    }
    if (!makeFolder(folder, why)) {
        return false;
    }
    removeStaleTemporaries(folder);
    const std::string path = folder + "/settings";
    std::string temporary = folder + "/.settings.XXXXXX";
    int file = mkostemp(temporary.data(), O_CLOEXEC);
    if (file < 0) {
        return failed(why, "cannot make a file in " + folder, errno);
    }
    bool written = writeAll(file, text) && fsync(file) == 0;
    int error = errno;
    if (close(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        return failed(why, "cannot write " + temporary, error);
    }
    if (rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
        unlink(temporary.c_str());
        return failed(why, "cannot put the new settings in place of " + path, error);
    }
    // Make the rename itself last; the new store is in place either way.
    int directory = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

} // namespace platform
