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
    size_t size = 0; // bytes in the buffer
    mode_t mode = 0;
    int error = 0;
};

// Reads a regular file of up to capacity bytes into buffer. A pipe or a device put in the file's
// place is never waited on.
SmallFile readSmallFile(const char* path, char* buffer, size_t capacity);

// What failed and the system's reason, as one line: "cannot write /x/.scores.a1b2c3: No space
// left on device".
struct FileProblem {
    char text[USER_PATH_CAPACITY + 256] = {};
};

// Replaces folder/name with the bytes given: they are written to a temporary file beside it and
// synced, and the temporary is renamed over the old file, so that a write cut short at any point
// leaves the old file or the new one, never a part. The folder and its missing parents are made,
// private to the user. What a killed write left behind (".name.XXXXXX", older than a minute) is
// removed first. content names what the file holds in the message of a failed rename ("cannot put
// the new <content> in place of <path>"). False, with what failed, when it cannot be done; the old
// file then stands as it was.
bool replaceUserFile(const UserPath& folder, const char* name, const char* bytes, size_t size,
                     const char* content, FileProblem& problem);

} // namespace platform
