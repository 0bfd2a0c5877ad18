#pragma once
// The snapshot tool run headless from a test, its output thrown away.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/child_process.h"

// The exit code of the snapshot tool run headless in folder with these arguments.
inline int snapshotIn(const std::filesystem::path& folder, const std::string& arguments) {
    const std::string command = "cd '" + folder.string() +
                                "' && SDL_VIDEODRIVER=offscreen " LUMENSPIRE_SNAPSHOT " " +
                                arguments + " >/dev/null 2>&1";
    const int status = runShell(command);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
