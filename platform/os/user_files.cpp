#include "platform/os/user_files.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// A temporary older than this belongs to no write still under way.
constexpr time_t staleTemporarySeconds = 60;
constexpr char temporarySuffix[] = "XXXXXX"; // what mkostemp fills in

bool isAbsolute(const char* path) {
    return path && path[0] == '/';
}

// Appends the pieces to path; false (path unchanged in meaning: empty) when they do not fit.
bool joinInto(UserPath& path, const char* const* pieces, int count) {
    size_t length = 0;
    for (int i = 0; i < count; ++i) {
        const size_t piece = std::strlen(pieces[i]);
        if (length + piece >= sizeof path.text) {
            path.text[0] = 0;
            return false;
        }
        std::memcpy(path.text + length, pieces[i], piece);
        length += piece;
    }
    path.text[length] = 0;
    return true;
}

// The account's home folder, for a HOME that is unset or relative: a relative one would scatter
// the game's files over whatever folder it starts in.
bool accountHome(UserPath& home) {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) != 0 || !found ||
        !isAbsolute(found->pw_dir)) {
        return false;
    }
    const char* pieces[] = {found->pw_dir};
    return joinInto(home, pieces, 1);
}

void describe(FileProblem& problem, int error, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(problem.text, sizeof problem.text, format, arguments);
    va_end(arguments);
    const size_t at =
        length < 0 ? 0 : std::min(static_cast<size_t>(length), sizeof problem.text - 1);
    std::snprintf(problem.text + at, sizeof problem.text - at, ": %s", std::strerror(error));
}

// Makes the folder and any missing parents, each new one private to the user.
bool makeFolder(const UserPath& folder, FileProblem& problem) {
    UserPath part = folder;
    const size_t length = std::strlen(folder.text);
    for (size_t end = 1; end <= length; ++end) {
        if (end < length && folder.text[end] != '/') {
            continue;
        }
        part.text[end] = 0;
        if (mkdir(part.text, 0700) != 0 && errno != EEXIST) {
            describe(problem, errno, "cannot make the folder %s", part.text);
            return false;
        }
        part.text[end] = folder.text[end];
    }
    struct stat status {};
    if (stat(folder.text, &status) != 0) {
        describe(problem, errno, "cannot reach the folder %s", folder.text);
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        describe(problem, ENOTDIR, "%s is no folder", folder.text);
        return false;
    }
    return true;
}

bool writeAll(int file, const char* bytes, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = write(file, bytes + done, size - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            if (n == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

bool isTemporaryOf(const char* entry, const char* name) {
    const size_t nameLength = std::strlen(name);
    if (entry[0] != '.' || std::strncmp(entry + 1, name, nameLength) != 0 ||
        entry[1 + nameLength] != '.') {
        return false;
    }
    const char* tail = entry + nameLength + 2;
    if (std::strlen(tail) != sizeof temporarySuffix - 1) {
        return false;
    }
    for (const char* c = tail; *c; ++c) {
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

// A write killed between its temporary file and the rename leaves the temporary behind for good.
// The folder is listed with a buffer of its own: opendir would allocate.
void removeStaleTemporaries(const UserPath& folder, const char* name) {
    const int directory = open(folder.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0) {
        return;
    }
    const time_t now = time(nullptr);
    alignas(dirent64) char entries[4096];
    for (;;) {
        const ssize_t got = getdents64(directory, entries, sizeof entries);
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const dirent64* entry = reinterpret_cast<const dirent64*>(entries + at);
            at += entry->d_reclen;
            struct stat status {};
            if (isTemporaryOf(entry->d_name, name) &&
                fstatat(directory, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISREG(status.st_mode) && now - status.st_mtime > staleTemporarySeconds) {
                unlinkat(directory, entry->d_name, 0);
            }
        }
    }
    close(directory);
}

} // namespace

UserPath gameFolder(const char* variable, const char* homeFolder) {
    UserPath folder;
    const char* chosen = std::getenv(variable);
    if (isAbsolute(chosen)) {
        const char* pieces[] = {chosen, "/lumenspire"};
        joinInto(folder, pieces, 2);
        return folder;
    }
    UserPath home;
    const char* fromEnvironment = std::getenv("HOME");
    if (isAbsolute(fromEnvironment)) {
        const char* pieces[] = {fromEnvironment};
        joinInto(home, pieces, 1);
    } else if (!accountHome(home)) {
        return folder;
    }
    const size_t length = std::strlen(home.text);
    const char* slash = length > 0 && home.text[length - 1] == '/' ? "" : "/";
    const char* pieces[] = {home.text, slash, homeFolder, "/lumenspire"};
    joinInto(folder, pieces, 4);
    return folder;
}

UserPath pathIn(const UserPath& folder, const char* name) {
    UserPath path;
    if (!folder.empty()) {
        const char* pieces[] = {folder.text, "/", name};
        joinInto(path, pieces, 3);
    }
    return path;
}

SmallFile readSmallFile(const char* path, char* buffer, size_t capacity) {
    SmallFile read;
    // Non-blocking, so that a pipe put in the file's place cannot hang the game.
    const int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        read.error = errno;
        // A part of the path that is no folder holds no file either.
        read.state =
            errno == ENOENT || errno == ENOTDIR ? SMALL_FILE_MISSING : SMALL_FILE_UNREADABLE;
        return read;
    }
    struct stat status {};
    if (fstat(file, &status) != 0) {
        read.error = errno;
        read.state = SMALL_FILE_UNREADABLE;
        close(file);
        return read;
    }
    read.mode = status.st_mode;
    if (!S_ISREG(status.st_mode)) {
        read.state = SMALL_FILE_NOT_REGULAR;
        close(file);
        return read;
    }
    read.state = SMALL_FILE_READ;
    while (read.size < capacity) {
        const ssize_t n = ::read(file, buffer + read.size, capacity - read.size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            read.error = errno;
            read.state = SMALL_FILE_UNREADABLE;
            break;
        }
        if (n == 0) {
            break;
        }
        read.size += static_cast<size_t>(n);
    }
    char more = 0;
    if (read.state == SMALL_FILE_READ && read.size == capacity && ::read(file, &more, 1) == 1) {
        read.state = SMALL_FILE_CUT;
    }
    close(file);
    return read;
}

bool replaceUserFile(const UserPath& folder, const char* name, const char* bytes, size_t size,
                     const char* content, FileProblem& problem) {
    if (!makeFolder(folder, problem)) {
        return false;
    }
    removeStaleTemporaries(folder, name);
    const UserPath path = pathIn(folder, name);
    UserPath temporary;
    const char* pieces[] = {folder.text, "/.", name, ".", temporarySuffix};
    if (path.empty() || !joinInto(temporary, pieces, 5)) {
        describe(problem, ENAMETOOLONG, "cannot make a file in %s", folder.text);
        return false;
    }
    const int file = mkostemp(temporary.text, O_CLOEXEC);
    if (file < 0) {
        describe(problem, errno, "cannot make a file in %s", folder.text);
        return false;
    }
    bool written = writeAll(file, bytes, size) && fsync(file) == 0;
    int error = errno;
    if (close(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        unlink(temporary.text);
        describe(problem, error, "cannot write %s", temporary.text);
        return false;
    }
    if (rename(temporary.text, path.text) != 0) {
        error = errno;
        unlink(temporary.text);
        describe(problem, error, "cannot put the new %s in place of %s", content, path.text);
        return false;
    }
    // Make the rename itself last; the new file is in place either way.
    const int directory = open(folder.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

} // namespace platform
