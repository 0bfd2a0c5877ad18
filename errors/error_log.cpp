#include "errors/error_log.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/failure_reason.h"
#include "platform/os/message_box.h"

namespace {

// The log's names, the message of this run and the file held.
struct ErrorLog {
    char programPath[256] = {};
    char logFileName[256] = {};
    char messageBuffer[200] = {};
    // This run's last message also stays in memory, for when the file cannot hold it (a folder
    // that cannot be written, no log name at all): the report shows it all the same.
    char keptMessage[200] = {};
    // What the platform said about the failure when it was logged; standard error gets it after
    // the message, the box and the log keep the message's own text.
    char keptReason[512] = {};
    bool messageKept = false;
    bool messageOnFile = false;
    // The log this run holds, locked, from its first message (or from reading a leftover) until
    // it is shown and deleted; -1 while it holds none. Another run of the game in the same folder
    // leaves a held log alone.
    int heldLog = -1;
};
ErrorLog errorLog;

// Opens the log without waiting and only as a regular file of this one name: a pipe or device
// put in its place would otherwise hold the run at its very end, where nothing can end it but a
// kill, and through a link, symbolic or hard, the message would overwrite (and the report
// delete) a file of the player's.
int openLog(int flags) {
    int file =
        open(errorLog.logFileName, flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW, 0644);
    if (file < 0) {
        return -1;
    }
    struct stat status;
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) {
        close(file);
        return -1;
    }
    return file;
}

void releaseLog() {
    if (errorLog.heldLog >= 0) {
        close(errorLog.heldLog); // and with it the lock
        errorLog.heldLog = -1;
    }
}

bool sameFile(int file, const char* path) {
    struct stat opened;
    struct stat named;
    return fstat(file, &opened) == 0 && lstat(path, &named) == 0 && opened.st_dev == named.st_dev &&
           opened.st_ino == named.st_ino;
}

// Opens the log and takes its lock without waiting; -1 when it cannot be opened or another run
// holds it. The lock is taken on the file that still bears the name: one deleted by its holder
// between the open and the lock is no log any more.
int holdLog(int flags) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        int file = openLog(flags);
        if (file < 0) {
            return -1;
        }
        if (flock(file, LOCK_EX | LOCK_NB) != 0) {
            close(file);
            return -1;
        }
        if (sameFile(file, errorLog.logFileName)) {
            return file;
        }
        close(file);
    }
    return -1;
}

} // namespace

void initErrorLog() {
    releaseLog();
    // A new run: what an earlier one logged is a leftover, shown but not this run's failure.
    errorLog.messageKept = false;
    errorLog.messageOnFile = false;
    std::memset(errorLog.programPath, 0, sizeof errorLog.programPath);
    std::memset(errorLog.logFileName, 0, sizeof errorLog.logFileName);
    ssize_t length =
        readlink("/proc/self/exe", errorLog.programPath, sizeof errorLog.programPath - 1);
    if (length <= 0) {
        return; // no name: nothing is ever logged or shown
    }
    errorLog.programPath[length] = 0;
    constexpr char suffix[] = "_error.txt";
    for (ssize_t i = length; i >= 1; --i) {
        if (errorLog.programPath[i] == '/') {
            const char* name = errorLog.programPath + i + 1;
            if (std::strlen(name) + sizeof suffix <= sizeof errorLog.logFileName) {
                std::snprintf(errorLog.logFileName, sizeof errorLog.logFileName, "%s%s", name,
                              suffix);
            }
            errorLog.programPath[i + 1] = 0;
            return;
        }
    }
}

const char* errorLogName() {
    return errorLog.logFileName;
}

void logError(const char* text) {
    std::memset(errorLog.messageBuffer, 0, sizeof errorLog.messageBuffer);
    std::strncpy(errorLog.messageBuffer, text, sizeof errorLog.messageBuffer - 1);
    std::memcpy(errorLog.keptMessage, errorLog.messageBuffer, sizeof errorLog.keptMessage);
    std::snprintf(errorLog.keptReason, sizeof errorLog.keptReason, "%s", platform::failureReason());
    errorLog.messageKept = true;
    errorLog.messageOnFile = false;
    if (errorLog.logFileName[0] == 0) {
        return;
    }
    if (errorLog.heldLog < 0) {
        errorLog.heldLog = holdLog(O_RDWR | O_CREAT);
    }
    if (errorLog.heldLog < 0 || ftruncate(errorLog.heldLog, 0) != 0) {
        return; // another run's log stays as it is; the report shows this message from memory
    }
    const size_t length = std::strlen(errorLog.messageBuffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = pwrite(errorLog.heldLog, errorLog.messageBuffer + done, length - done,
                           static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        done += static_cast<size_t>(n);
    }
    errorLog.messageOnFile = done == length;
}

bool reportFatalError() {
    const bool failed = errorLog.messageKept;
    std::memset(errorLog.messageBuffer, 0, sizeof errorLog.messageBuffer);
    if (errorLog.heldLog < 0 && errorLog.logFileName[0] != 0) {
        errorLog.heldLog =
            holdLog(O_RDONLY); // a leftover of an earlier run, unless a live run holds it
    }
    const bool fromFile = errorLog.heldLog >= 0;
    size_t got = 0;
    while (fromFile && got < sizeof errorLog.messageBuffer - 1) {
        ssize_t n = pread(errorLog.heldLog, errorLog.messageBuffer + got,
                          sizeof errorLog.messageBuffer - 1 - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<size_t>(n);
    }
    errorLog.messageBuffer[got] = 0;
    if (errorLog.messageKept && !(errorLog.messageOnFile && fromFile)) {
        std::memcpy(errorLog.messageBuffer, errorLog.keptMessage,
                    sizeof errorLog.messageBuffer); // the file missed it
    } else if (!fromFile) {
        return failed;
    }
    // The reason belongs to this run's message only, not to a leftover of an earlier run.
    const bool ours =
        errorLog.messageKept && std::strcmp(errorLog.messageBuffer, errorLog.keptMessage) == 0;
    errorLog.messageKept = false;
    // The log stays held while its box is up, so that another run does not show it as well.
    platform::showMessageBox(errorLog.messageBuffer, "Fatal error",
                             ours ? errorLog.keptReason : nullptr);
    if (fromFile) {
        std::remove(errorLog.logFileName);
    }
    releaseLog();
    return failed;
}

const char* lastLoggedMessage() {
    return errorLog.messageKept ? errorLog.keptMessage : "";
}

const char* lastLoggedReason() {
    return errorLog.messageKept ? errorLog.keptReason : "";
}
