/*
 * Keeps the latest error message in a text file named after the running program, to be shown in a
 * message box later. initErrorLog must come first: while the file name is empty, logError writes
 * nothing and reportFatalError shows nothing. Each logError replaces the file's content, and
 * reportFatalError reads it back, shows it and deletes the file.
 */
#include "runtime/error_log.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "platform/message_box.h"

namespace {

char programPath[256];
char logFileName[256];
char messageBuffer[200];

} // namespace

void initErrorLog() {
    std::memset(programPath, 0, sizeof programPath);
    std::memset(logFileName, 0, sizeof logFileName);
    ssize_t length = readlink("/proc/self/exe", programPath, sizeof programPath - 1);
    if (length <= 0) {
        return; // no name: nothing is ever logged or shown
    }
    programPath[length] = 0;
    constexpr char suffix[] = "_error.txt";
    for (ssize_t i = length; i >= 1; --i) {
        if (programPath[i] == '/') {
            const char* name = programPath + i + 1;
            // sizeof suffix counts the terminating zero, so a name of 245 characters plus 11 bytes
            // just fills the 256; a longer one leaves the log name empty.
            if (std::strlen(name) + sizeof suffix <= sizeof logFileName) {
                std::snprintf(logFileName, sizeof logFileName, "%s%s", name, suffix);
            }
            programPath[i + 1] = 0;
            return;
        }
    }
}

const char* errorLogName() {
    return logFileName;
}

void logError(const char* text) {
    std::memset(messageBuffer, 0, sizeof messageBuffer);
    // At most 199 characters are copied into the zeroed buffer, so a longer text is cut but still
    // ends in a zero.
    std::strncpy(messageBuffer, text, sizeof messageBuffer - 1);
    if (logFileName[0] == 0) {
        return;
    }
    FILE* file = std::fopen(logFileName, "wb");
    if (!file) {
        return;
    }
    std::fwrite(messageBuffer, 1, std::strlen(messageBuffer), file);
    std::fclose(file);
}

void reportFatalError() {
    std::memset(messageBuffer, 0, sizeof messageBuffer);
    if (logFileName[0] == 0) {
        return;
    }
    FILE* file = std::fopen(logFileName, "rb");
    if (!file) {
        return;
    }
    size_t got = std::fread(messageBuffer, 1, sizeof messageBuffer - 1, file);
    messageBuffer[got] = 0;
    std::fclose(file);
    platform::showMessageBox(messageBuffer, "Fatal error");
    std::remove(logFileName);
}
