#pragma once
// Runs a shell command line for a test, with its output captured, and the small questions such
// tests ask of the file system.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/child_process.h"
#include "tests/temp_folder.h"

struct Finished {
    int exitCode = -1;  // -1 when the command did not end by itself
    std::string output; // standard output and standard error together
};

// Runs commandLine, its output captured in a file under scratch for the time of the run.
inline Finished runCommand(const std::string& commandLine, const std::filesystem::path& scratch) {
    const std::filesystem::path capture = scratch / "output.txt";
    const int status = runShell(commandLine + " >'" + capture.string() + "' 2>&1");
    Finished result;
    if (status != -1 && WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
    }
    result.output = readFile(capture);
    std::filesystem::remove(capture);
    return result;
}

inline bool haveTool(const char* name) {
    return runShell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

// Every file below root, by its path relative to root, in order.
inline std::vector<std::string> filesBelow(const std::filesystem::path& root) {
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_directory()) {
            files.push_back(std::filesystem::relative(entry.path(), root).string());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}
