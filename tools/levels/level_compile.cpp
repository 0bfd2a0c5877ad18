// The level compiler: reads data/levels/level01.txt to level30.txt and writes the source of the
// constant level table. It runs during the build, before the game library exists, so it uses
// nothing but the level file reader.
//
//   level_compile LEVEL_FOLDER OUTPUT_CPP

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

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

    std::error_code ignored;
    std::filesystem::create_directories(output.parent_path(), ignored);
    const std::filesystem::path partial = output.string() + ".partial";
    {
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        file << out;
        if (!file.flush()) {
            std::fprintf(stderr, "level_compile: error: cannot write %s\n", partial.c_str());
            return 1;
        }
    }
    std::error_code renamed;
    std::filesystem::rename(partial, output, renamed);
    if (renamed) {
        std::fprintf(stderr, "level_compile: error: cannot write %s: %s\n", output.c_str(),
                     renamed.message().c_str());
        return 1;
    }
    return 0;
}
