#pragma once
// The game's own files in the user's folders: where they live, reading a small one whole, and
// replacing one so that it is only ever seen whole, old or new. Nothing here allocates: the best
// scores are read and written as a game ends, between two frames.

#include <cstddef>
#include <sys/types.h>

namespace platform {

constexpr size_t USER_PATH_CAPACITY = 4096;

struct UserPath {
    char text[USER_PATH_CAPACITY] = {};
    bool empty() const { return text[0] == 0; }
};

// The game's folder in one of the user's folders: $variable when it holds an absolute path, else
// homeFolder under the home folder ($HOME when it is absolute, else the account's), with
// "/lumenspire" after it. Empty when no home can be found or the path would not fit.
UserPath gameFolder(const char* variable, const char* homeFolder);
// folder/name; empty when the folder is, or when it would not fit.
UserPath pathIn(const UserPath& folder, const char* name);

enum SmallFileState {
    SMALL_FILE_READ,        // all of it is in the buffer
    SMALL_FILE_CUT,         // it is larger than the buffer, which holds its beginning
    SMALL_FILE_MISSING,     // nothing stands at the path
    SMALL_FILE_NOT_REGULAR, // a folder, a pipe, a device: mode says which
    SMALL_FILE_UNREADABLE,  // error says why
};

struct SmallFile {
    SmallFileState state = SMALL_FILE_MISSING;
    size_t size = 0; // bytes in the buffer (read in all, for a file read in parts)
    mode_t mode = 0;
    int error = 0;
};

// Reads a regular file of up to capacity bytes into buffer. A pipe or a device put in the file's
// place is never waited on. A file whose mode denies the reading is unreadable even to root: the
// player's "not to be read" holds for the game.
SmallFile readSmallFile(const char* path, char* buffer, size_t capacity);
// The same for a file of up to limit bytes, read a buffer at a time: each part read is handed to
// take(context, bytes, size) as it comes.
using FilePartSink = void (*)(void* context, const char* bytes, size_t size);
SmallFile readFileInParts(const char* path, char* buffer, size_t capacity, size_t limit,
                          FilePartSink take, void* context);

// What failed and the system's reason, as one line: "cannot write /x/.scores.a1b2c3: No space
// left on device".
struct FileProblem {
    char text[USER_PATH_CAPACITY + 256] = {};
};

// Replaces folder/name with the bytes given: they are written to a temporary file beside it and
// synced, and the temporary is renamed over the old file, so that a write cut short at any point
// leaves the old file or the new one, never a part. The folder and its missing parents are made,
// private to the user. A symbolic link at the name is followed, and the file it leads to is
// replaced in its own folder; the file keeps its mode (a new one is private to the user). A file
// that cannot be read, is read-only or is no regular file is never replaced. What a killed write
// left behind (".name.XXXXXX", older than a minute) is removed first. content names what the file
// holds in the message of a failed rename ("cannot put the new <content> in place of <path>").
// False, with what failed, when it cannot be done; the old file then stands as it was.
bool replaceUserFile(const UserPath& folder, const char* name, const char* bytes, size_t size,
                     const char* content, FileProblem& problem);

// A copy of the file at path (through its links), kept beside the name as path + suffix, or with
// ".2" to ".9" after that when the name is taken: a copy kept earlier is never written over. The
// name of the copy goes into kept. False, with what failed, when no copy could be made.
bool keepCopyBeside(const UserPath& path, const char* suffix, UserPath& kept, FileProblem& problem);

// An advisory lock on folder/name (made, with the folder, when missing) that the game's runs take
// around a change of one of its files, so that two changes never interleave. Waited for up to
// waitMilliseconds; false, with why, when it cannot be had.
struct UserFileLock {
    int file = -1;
};
bool lockUserFile(const UserPath& folder, const char* name, int waitMilliseconds,
                  UserFileLock& lock, FileProblem& problem);
void unlockUserFile(UserFileLock& lock);

#ifdef LUMENSPIRE_TEST_SEAMS
// For the tests that race two writers: called once a replacement is written and synced, just
// before it is put in place. None by default.
void setBeforeReplaceHook(void (*hook)());
#endif

} // namespace platform
