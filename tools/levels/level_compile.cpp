// The level compiler: reads data/levels/level01.txt to level30.txt and writes the source of the
// constant level table. It runs during the build, before the game library exists, so it uses
// nothing but the level file reader.
//
//   level_compile LEVEL_FOLDER OUTPUT_CPP

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/file_kind.h"
#include "tools/levels/level_file.h"

namespace {

constexpr int LEVELS = 30;

void appendGrid(std::string& out, const LevelGrid& grid) {
    out += "        {";
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column) {
        out += column == 0 ? "" : "\n         ";
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
            out += std::to_string(grid[column][row]);
            if (row < LEVEL_FILE_ROWS - 1)
                out += ", ";
            else if (column < LEVEL_FILE_COLUMNS - 1)
                out += ",";
        }
    }
    out += "}";
}

// Writes text beside output and moves it over once it is whole; false with the reason otherwise,
// and nothing is left behind. Only into a folder that exists: a mistyped path is an error, not a
// new tree of folders. Only over a regular file or onto a new name: the move would put the table
// in place of a device, a pipe or a link, which are not ours to replace.
bool writeWhole(const std::filesystem::path& output, const std::string& text, std::string& reason) {
    const std::filesystem::path parent = output.parent_path().empty() ? "." : output.parent_path();
    struct stat status;
    if (stat(parent.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        reason = "the folder " + parent.string() + " does not exist";
        return false;
    }
    if (lstat(output.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        reason =
            std::string("it is ") + platform::fileKindName(status.st_mode) + ", not a regular file";
        return false;
    }
    const std::string partial = output.string() + ".partial";
    // Without waiting and without following a link: whatever is not a plain file of ours stands
    // in the way.
    int file =
        open(partial.c_str(),
             O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0644);
    if (file < 0) {
        reason = partial + ": " + std::strerror(errno);
        return false;
    }
    if (fstat(file, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(file);
        reason = partial + " is " + platform::fileKindName(status.st_mode) + ", not a regular file";
        return false;
    }
    size_t done = 0;
    int error = 0;
    while (done < text.size()) {
        ssize_t n = write(file, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (error == 0 && fsync(file) != 0)
        error = errno;
    if (close(file) != 0 && error == 0)
        error = errno;
    if (error == 0 && std::rename(partial.c_str(), output.c_str()) != 0)
        error = errno;
    if (error != 0) {
        unlink(partial.c_str());
        reason = std::strerror(error);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: level_compile LEVEL_FOLDER OUTPUT_CPP\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const std::filesystem::path output = argv[2];

    std::string out = "// Made by level_compile from the files in data/levels/. Do not edit.\n"
                      "#include \"puzzle/levels.h\"\n\n"
                      "const LevelRecord LevelTable[LEVEL_COUNT] = {\n";
    bool failed = false;
    for (int number = 1; number <= LEVELS; ++number) {
        char name[16];
        std::snprintf(name, sizeof name, "level%02d.txt", number);
        const std::string path = (folder / name).string();
        LevelFile level;
        std::string error;
        if (!loadLevelFile(path, level, error)) {
            std::fprintf(stderr, "level_compile: error: %s\n", error.c_str());
            failed = true;
            continue;
        }
        out += "    {" + std::to_string(level.spirit) + ", " + std::to_string(level.time) + ", " +
               std::to_string(number) + ", 0,\n";
        appendGrid(out, level.start);
        out += ",\n";
        appendGrid(out, level.target);
        out += "},\n";
    }
    out += "};\n";
    if (failed)
        return 1;

    std::string reason;
    if (!writeWhole(output, out, reason)) {
        std::fprintf(stderr, "level_compile: error: cannot write %s: %s\n", output.c_str(),
                     reason.c_str());
        return 1;
    }
    return 0;
}
