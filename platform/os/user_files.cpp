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
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_kind.h"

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

// The same, with a reason of the game's own in place of the system's.
void describePlainly(FileProblem& problem, const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(problem.text, sizeof problem.text, format, arguments);
    va_end(arguments);
}

// Whether the file's mode lets this process read (or write) it. Root is held to the owner's
// bits: a file its player marked unreadable or read-only is kept so for the game as well.
bool modePermits(const struct stat& status, bool write) {
    const uid_t user = geteuid();
    if (user == 0 || status.st_uid == user) {
        return (status.st_mode & (write ? S_IWUSR : S_IRUSR)) != 0;
    }
    if (status.st_gid == getegid()) {
        return (status.st_mode & (write ? S_IWGRP : S_IRGRP)) != 0;
    }
    return (status.st_mode & (write ? S_IWOTH : S_IROTH)) != 0;
}

// The folder part of path ("/" for a file at the root) and the name after it.
void splitPath(const UserPath& path, UserPath& folder, const char*& name) {
    const char* slash = std::strrchr(path.text, '/');
    folder = path;
    if (!slash) {
        std::memcpy(folder.text, ".", 2);
        name = path.text;
        return;
    }
    const size_t length = slash == path.text ? 1 : static_cast<size_t>(slash - path.text);
    folder.text[length] = 0;
    name = slash + 1;
}

// Looks at what stands at path, a link itself rather than what it leads to; false, with why, when
// it cannot be looked at. there says whether anything stands there.
bool lookAt(const UserPath& path, struct stat& status, bool& there, FileProblem& problem) {
    there = lstat(path.text, &status) == 0;
    if (!there && errno != ENOENT) {
        describe(problem, errno, "cannot reach %s", path.text);
        return false;
    }
    return true;
}

// The file that path names once its symbolic links are followed (a name where nothing stands yet
// is that name). A link is followed as the system follows one, up to a few in a row.
bool followLinks(const UserPath& path, UserPath& target, FileProblem& problem) {
    constexpr int mostLinks = 8;
    target = path;
    for (int links = 0;; ++links) {
        struct stat status {};
        bool there = false;
        if (!lookAt(target, status, there, problem)) {
            return false;
        }
        if (!there || !S_ISLNK(status.st_mode)) {
            return true;
        }
        if (links == mostLinks) {
            describe(problem, ELOOP, "cannot follow the link %s", path.text);
            return false;
        }
        char leads[USER_PATH_CAPACITY];
        const ssize_t length = readlink(target.text, leads, sizeof leads - 1);
        if (length < 0) {
            describe(problem, errno, "cannot follow the link %s", target.text);
            return false;
        }
        leads[length] = 0;
        UserPath next;
        if (leads[0] == '/') {
            const char* pieces[] = {leads};
            joinInto(next, pieces, 1);
        } else {
            UserPath folder;
            const char* name = nullptr;
            splitPath(target, folder, name);
            const char* pieces[] = {folder.text, "/", leads};
            joinInto(next, pieces, 3);
        }
        if (next.empty()) {
            describe(problem, ENAMETOOLONG, "cannot follow the link %s", target.text);
            return false;
        }
        target = next;
    }
}

// Whether the file at target, if any, may be replaced: one that cannot be read would be lost
// unseen, a read-only one was marked so by the player, and anything but a regular file is not
// the game's. mode gets the file's permissions, or the new file's.
bool mayReplace(const UserPath& target, mode_t& mode, FileProblem& problem) {
    mode = S_IRUSR | S_IWUSR;
    struct stat status {};
    bool there = false;
    if (!lookAt(target, status, there, problem)) {
        return false;
    }
    if (!there) {
        return true; // a new file
    }
    if (!S_ISREG(status.st_mode)) {
        describePlainly(problem, "cannot replace %s: it is %s, not a regular file", target.text,
                        fileKindName(status.st_mode));
        return false;
    }
    const unsigned permissions = status.st_mode & 0777;
    if (!modePermits(status, false)) {
        describePlainly(problem,
                        "cannot replace %s: it cannot be read (mode %04o) and would be lost",
                        target.text, permissions);
        return false;
    }
    const int readable = open(target.text, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (readable < 0) {
        describePlainly(problem, "cannot replace %s: it cannot be read (%s) and would be lost",
                        target.text, std::strerror(errno));
        return false;
    }
    close(readable);
    if (!modePermits(status, true)) {
        describePlainly(problem, "cannot replace %s: it is read-only (mode %04o)", target.text,
                        permissions);
        return false;
    }
    mode = permissions;
    return true;
}

#ifdef LUMENSPIRE_TEST_SEAMS
void (*beforeReplace)() = nullptr;
#endif

// Opens path for reading only when it is a regular file this process may read; -1, with read
// telling why, when not.
int openForReading(const char* path, SmallFile& read) {
    // Non-blocking, so that a pipe put in the file's place cannot hang the game.
    const int file = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        read.error = errno;
        // A part of the path that is no folder holds no file either.
        read.state =
            errno == ENOENT || errno == ENOTDIR ? SMALL_FILE_MISSING : SMALL_FILE_UNREADABLE;
        return -1;
    }
    struct stat status {};
    if (fstat(file, &status) != 0) {
        read.error = errno;
        read.state = SMALL_FILE_UNREADABLE;
        close(file);
        return -1;
    }
    read.mode = status.st_mode;
    if (!S_ISREG(status.st_mode)) {
        read.state = SMALL_FILE_NOT_REGULAR;
        close(file);
        return -1;
    }
    if (!modePermits(status, false)) {
        read.error = EACCES;
        read.state = SMALL_FILE_UNREADABLE;
        close(file);
        return -1;
    }
    read.state = SMALL_FILE_READ;
    return file;
}

// Up to capacity bytes more into buffer; the count, or -1 with read telling why.
ssize_t readSome(int file, char* buffer, size_t capacity, SmallFile& read) {
    size_t got = 0;
    while (got < capacity) {
        const ssize_t n = ::read(file, buffer + got, capacity - got);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            read.error = errno;
            read.state = SMALL_FILE_UNREADABLE;
            return -1;
        }
        if (n == 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

// Whether the file holds more than was read.
bool hasMore(int file) {
    char more = 0;
    return ::read(file, &more, 1) == 1;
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

// folder/name, with the folder and its missing parents made; false, with why, when not.
bool placeIn(const UserPath& folder, const char* name, UserPath& path, FileProblem& problem) {
    if (!makeFolder(folder, problem)) {
        return false;
    }
    path = pathIn(folder, name);
    if (path.empty()) {
        describe(problem, ENAMETOOLONG, "cannot make a file in %s", folder.text);
        return false;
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
    const int file = openForReading(path, read);
    if (file < 0) {
        return read;
    }
    const ssize_t got = readSome(file, buffer, capacity, read);
    read.size = got < 0 ? 0 : static_cast<size_t>(got);
    if (read.state == SMALL_FILE_READ && read.size == capacity && hasMore(file)) {
        read.state = SMALL_FILE_CUT;
    }
    close(file);
    return read;
}

SmallFile readFileInParts(const char* path, char* buffer, size_t capacity, size_t limit,
                          FilePartSink take, void* context) {
    SmallFile read;
    const int file = openForReading(path, read);
    if (file < 0) {
        return read;
    }
    while (read.size < limit) {
        const ssize_t got = readSome(file, buffer, std::min(capacity, limit - read.size), read);
        if (got <= 0) {
            break;
        }
        take(context, buffer, static_cast<size_t>(got));
        read.size += static_cast<size_t>(got);
    }
    if (read.state == SMALL_FILE_READ && read.size == limit && hasMore(file)) {
        read.state = SMALL_FILE_CUT;
    }
    close(file);
    return read;
}

bool replaceUserFile(const UserPath& folder, const char* name, const char* bytes, size_t size,
                     const char* content, FileProblem& problem) {
    UserPath path;
    if (!placeIn(folder, name, path, problem)) {
        return false;
    }
    // Through a link the file it leads to is replaced, beside itself: a rename over the link
    // would put a plain file in its place and leave the player's file as it was.
    UserPath target;
    mode_t mode = 0;
    if (!followLinks(path, target, problem) || !mayReplace(target, mode, problem)) {
        return false;
    }
    UserPath targetFolder;
    const char* targetName = nullptr;
    splitPath(target, targetFolder, targetName);
    removeStaleTemporaries(targetFolder, targetName);
    UserPath temporary;
    const char* pieces[] = {targetFolder.text, "/.", targetName, ".", temporarySuffix};
    if (!joinInto(temporary, pieces, 5)) {
        describe(problem, ENAMETOOLONG, "cannot make a file in %s", targetFolder.text);
        return false;
    }
    const int file = mkostemp(temporary.text, O_CLOEXEC);
    if (file < 0) {
        describe(problem, errno, "cannot make a file in %s", targetFolder.text);
        return false;
    }
    bool written = writeAll(file, bytes, size) && fchmod(file, mode) == 0 && fsync(file) == 0;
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
#ifdef LUMENSPIRE_TEST_SEAMS
    if (beforeReplace) {
        beforeReplace();
    }
#endif
    if (rename(temporary.text, target.text) != 0) {
        error = errno;
        unlink(temporary.text);
        describe(problem, error, "cannot put the new %s in place of %s", content, target.text);
        return false;
    }
    // Make the rename itself last; the new file is in place either way.
    const int directory = open(targetFolder.text, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory >= 0) {
        fsync(directory);
        close(directory);
    }
    return true;
}

bool keepCopyBeside(const UserPath& path, const char* suffix, UserPath& kept,
                    FileProblem& problem) {
    SmallFile read;
    const int from = openForReading(path.text, read);
    if (from < 0) {
        describe(problem, read.state == SMALL_FILE_NOT_REGULAR ? EINVAL : read.error,
                 "cannot read %s", path.text);
        return false;
    }
    int to = -1;
    for (int copy = 1; copy <= 9 && to < 0; ++copy) {
        const char number[3] = {'.', static_cast<char>('0' + copy), 0};
        const char* pieces[] = {path.text, suffix, copy == 1 ? "" : number};
        if (!joinInto(kept, pieces, 3)) {
            describe(problem, ENAMETOOLONG, "cannot keep a copy of %s", path.text);
            close(from);
            return false;
        }
        // Never through a link, never over a copy kept before.
        to = open(kept.text, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                  read.mode & 07777);
        if (to < 0 && errno != EEXIST) {
            break;
        }
    }
    if (to < 0) {
        describe(problem, errno, "cannot keep a copy of %s as %s", path.text, kept.text);
        close(from);
        return false;
    }
    char buffer[4096];
    int error = 0;
    while (error == 0) {
        const ssize_t got = readSome(from, buffer, sizeof buffer, read);
        if (got < 0) {
            error = read.error;
        } else if (got == 0) {
            break;
        } else if (!writeAll(to, buffer, static_cast<size_t>(got))) {
            error = errno;
        }
    }
    if (error == 0 && fsync(to) != 0) {
        error = errno;
    }
    close(from);
    if (close(to) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        unlink(kept.text);
        describe(problem, error, "cannot write %s", kept.text);
        return false;
    }
    return true;
}

bool lockUserFile(const UserPath& folder, const char* name, int waitMilliseconds,
                  UserFileLock& lock, FileProblem& problem) {
    unlockUserFile(lock);
    UserPath path;
    if (!placeIn(folder, name, path, problem)) {
        return false;
    }
    const int file = open(path.text, O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0600);
    if (file < 0) {
        describe(problem, errno, "cannot open the lock %s", path.text);
        return false;
    }
    // Polled rather than waited on: a run stopped while it holds the lock must not stop this one.
    for (int waited = 0;; waited += 10) {
        if (flock(file, LOCK_EX | LOCK_NB) == 0) {
            lock.file = file;
            return true;
        }
        if (errno != EWOULDBLOCK && errno != EINTR) {
            describe(problem, errno, "cannot lock %s", path.text);
            break;
        }
        if (waited >= waitMilliseconds) {
            describePlainly(problem, "another run of the game has held %s for %d s", path.text,
                            waitMilliseconds / 1000);
            break;
        }
        const timespec pause{0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    close(file);
    return false;
}

void unlockUserFile(UserFileLock& lock) {
    if (lock.file >= 0) {
        close(lock.file); // and with it the lock
        lock.file = -1;
    }
}

#ifdef LUMENSPIRE_TEST_SEAMS
void setBeforeReplaceHook(void (*hook)()) {
    beforeReplace = hook;
}
#endif

} // namespace platform
