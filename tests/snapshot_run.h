#pragma once
// The snapshot tool run headless from a test, its output thrown away.

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/os/picture.h"
#include "tests/child_process.h"
#include "tests/temp_folder.h"

// The exit code of the snapshot tool run headless in folder with these arguments.
inline int snapshotIn(const std::filesystem::path& folder, const std::string& arguments) {
    const std::string command = "cd '" + folder.string() +
                                "' && SDL_VIDEODRIVER=offscreen " LUMENSPIRE_SNAPSHOT " " +
                                arguments + " >/dev/null 2>&1";
    const int status = runShell(command);
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A page of the help screen as the snapshot tool draws it at a size ("640x480"), read back.
inline platform::Picture snapshotHelpPage(const TempFolder& folder, const char* size, int page) {
    platform::Picture picture;
    const std::string out = "page" + std::to_string(page) + ".png";
    EXPECT_EQ(snapshotIn(folder.path(), std::string("--scene help --size ") + size + " --page " +
                                            std::to_string(page) + " --out " + out),
              0);
    const std::string png = readFile(folder.path() / out);
    EXPECT_TRUE(platform::decodePicture(png.data(), png.size(), picture));
    return picture;
}
