// The level tool: checks level files and helps to design them.
//
//   leveltool check FILE...     the grid rules, the level's allowances and its proof
//   leveltool show FILE         start and target face by face
//   leveltool make FILE         replays the file's solution from its start and writes the
//                               outcome into the file as its target, then checks the file
//   leveltool search FILE [--beam N] [--clicks N]
//                               looks for a click sequence from the start to the target
//   leveltool explore FILE [--symmetry none|mirror|turn2|turn4|full] [--groups MIN-MAX]
//                          [--tries N] [--results N] [--seed N]
//                               tries random symmetric click patterns on the start and shows
//                               those whose outcome has the cubes and colours the level's row
//                               of allowances asks for

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "tools/levels/level_check.h"
#include "tools/levels/level_search.h"

namespace {

// Returns exit code 2, so a wrong command line can be told from a failed command, which gives 1.
int usage() {
    std::fprintf(stderr,
                 "usage: leveltool check FILE...\n"
                 "       leveltool show FILE\n"
                 "       leveltool make FILE\n"
                 "       leveltool search FILE [--beam N] [--clicks N]\n"
                 "       leveltool explore FILE [--symmetry none|mirror|turn2|turn4|full]\n"
                 "                 [--groups MIN-MAX] [--tries N] [--results N] [--seed N]\n");
    return 2;
}

bool load(const char* path, LevelFile& level) {
    std::string error;
    if (loadLevelFile(path, level, error))
        return true;
    std::fprintf(stderr, "%s\n", error.c_str());
    return false;
}

// Goes through all the files even after a failure, and returns 0 only when every one passes.
int runCheck(int count, char** paths) {
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        std::vector<std::string> problems = checkLevelFile(paths[i]);
        if (problems.empty()) {
            // checkLevelFile hands back only problems, so the file is read again for the figures
            // in the ok line.
            LevelFile level;
            std::string error;
            loadLevelFile(paths[i], level, error);
            std::printf("%s: ok, solved in %zu of %d clicks\n", paths[i], level.solution.size(),
                        level.spirit);
            continue;
        }
        ++failed;
        for (const std::string& problem : problems)
            std::printf("%s\n", problem.c_str());
    }
    std::printf("%d of %d level files pass\n", count - failed, count);
    return failed == 0 ? 0 : 1;
}

// Each face as the player sees it: its eight columns left to right, row 0 on top.
void printFaces(const char* title, const LevelGrid& grid) {
    std::printf("%s\n", title);
    for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
        for (int face = 0; face < 4; ++face) {
            std::printf(face == 0 ? "  " : "   ");
            for (int k = 0; k < 8; ++k) {
                // Faces start 7 columns apart but show 8, so neighbours share their corner column:
                // face 0 shows columns 0 to 7, face 1 shows 7 to 14. The last column of face 3 is
                // 28, which wraps to 0.
                int colour = grid[(7 * face + k) % LEVEL_FILE_COLUMNS][row];
                // One character per cell keeps the faces aligned, which works because colours have
                // a single digit.
                std::putchar(colour == 0 ? '.' : static_cast<char>('0' + colour));
            }
        }
        std::putchar('\n');
    }
}

// Loading also applies the grid rules, so a level that breaks them is reported instead of drawn.
int runShow(const char* path) {
    LevelFile level;
    if (!load(path, level))
        return 1;
    std::printf("spirit %d, time %d, %d clicks in the solution, colours %s\n", level.spirit,
                level.time, static_cast<int>(level.solution.size()),
                describeColours(coloursUsed(level)).c_str());
    printFaces("start   (face 0    face 1     face 2     face 3)", level.start);
    printFaces("target", level.target);
    std::printf("cubes: %d at the start, %d in the target\n", countCubes(level.start),
                countCubes(level.target));
    return 0;
}

int runMake(const char* path) {
    // The target on file may be anything at this stage; only its shape is read.
    LevelFile level;
    std::string text;
    std::string error;
    // Reading and parsing are called separately here, because load would also check the rules, and
    // an outdated target could fail them.
    if (!readLevelText(path, text, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    int line = 0;
    if (!parseLevelText(text, level, line, error)) {
        std::fprintf(stderr, "%s:%d: %s\n", path, line, error.c_str());
        return 1;
    }
    // The replay takes a target before the new one exists. The start fills that place, and the
    // target from the file is dropped.
    std::memcpy(level.target, level.start, sizeof level.target);
    ReplayResult replay = replayClicks(level.start, level.target, level.solution);
    // emptyClick counts from 0 and is negative when each click met a cube; the message counts from
    // 1. Returning here leaves the file as it was.
    if (replay.emptyClick >= 0) {
        const LevelClick& click = level.solution[replay.emptyClick];
        std::fprintf(stderr, "%s: click %d (%d:%d) finds no cube in that cell\n", path,
                     replay.emptyClick + 1, click.column, click.row);
        return 1;
    }
    std::memcpy(level.target, replay.final, sizeof level.target);
    if (!saveLevelFile(path, level, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Both calls read the file from disk again, so they show and check what was really written.
    // The new target stays in the file even if the check then fails, and the exit code tells of
    // it.
    runShow(path);
    return runCheck(1, const_cast<char**>(&path));
}

// argv[0] is the level file, and the options follow in pairs of name and value.
int runSearch(int argc, char** argv) {
    const char* path = argv[0];
    LevelFile level;
    if (!load(path, level))
        return 1;
    SearchOptions options;
    // searchClicks takes maxClicks literally, so the default of 0 must be replaced here. A
    // --clicks option may then set it above or below the level's spirit.
    options.maxClicks = level.spirit;
    for (int i = 1; i + 1 < argc; i += 2) {
        // atoi gives 0 for text that is not a number, so such a value fails the tests below and
        // ends in the usage text, as do zero and negative numbers.
        int value = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--beam") == 0 && value > 0)
            options.beamWidth = value;
        else if (std::strcmp(argv[i], "--clicks") == 0 && value > 0)
            options.maxClicks = value;
        else
            return usage();
    }
    std::vector<LevelClick> clicks;
    if (!searchClicks(level.start, level.target, options, clicks)) {
        std::printf("no sequence of at most %d clicks found with a beam of %d\n", options.maxClicks,
                    options.beamWidth);
        return 1;
    }
    std::printf("%zu clicks:\n%s\n", clicks.size(), formatClicks(clicks).c_str());
    return 0;
}

int runExplore(int argc, char** argv) {
    const char* path = argv[0];
    LevelFile level;
    if (!load(path, level))
        return 1;
    // The number selects the row of allowances, so a level can be explored only under a file name
    // that carries it. Level 1 is at index 0.
    const int number = levelNumberFromPath(path);
    if (number == 0) {
        std::fprintf(stderr, "%s: the file name gives no level number (levelNN.txt)\n", path);
        return 1;
    }
    const LevelAllowance& allowance = levelAllowances[number - 1];
    ExploreGoal goal;
    // The goal and the click limit come from the allowances, not from the file's own target and
    // spirit.
    goal.targetCubes = allowance.targetCubes;
    goal.colours = allowance.colours;
    ExploreOptions options;
    options.maxClicks = allowance.spirit;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        if (option == "--symmetry") {
            // The two arrays run in parallel: the position of a name selects its kind, so a new
            // symmetry has to be added at the same place in both, and the loop bound raised.
            const char* names[] = {"none", "mirror", "turn2", "turn4", "full"};
            const SymmetryKind kinds[] = {SYMMETRY_NONE, SYMMETRY_MIRROR, SYMMETRY_TURN2,
                                          SYMMETRY_TURN4, SYMMETRY_FULL};
            int found = -1;
            for (int k = 0; k < 5; ++k)
                if (value == names[k])
                    found = k;
            if (found < 0)
                return usage();
            options.symmetry = kinds[found];
        } else if (option == "--groups") {
            int low = 0;
            int high = 0;
            // Both numbers are required: "2-5" is accepted, while "3" and "5-2" are refused. This
            // keeps the range from which exploreClicks draws its group count from being empty.
            if (std::sscanf(value.c_str(), "%d-%d", &low, &high) != 2 || low < 1 || high < low)
                return usage();
            options.minGroups = low;
            options.maxGroups = high;
        } else if (option == "--tries" && std::atoi(value.c_str()) > 0) {
            // A count that is zero, negative or not a number fails the condition above and falls
            // through to the usage text.
            options.tries = std::atoi(value.c_str());
        } else if (option == "--results" && std::atoi(value.c_str()) > 0) {
            options.results = std::atoi(value.c_str());
        } else if (option == "--seed") {
            // Zero is a valid seed, so the value is not tested; text without digits also gives 0.
            options.seed = static_cast<unsigned>(std::strtoul(value.c_str(), nullptr, 10));
        } else {
            return usage();
        }
    }
    // A differing cube count is only reported, and the exploration still runs from the start as it
    // stands.
    if (countCubes(level.start) != allowance.startCubes)
        std::printf("note: the start holds %d cubes; level %d needs %d\n", countCubes(level.start),
                    number, allowance.startCubes);
    const std::vector<ExploreResult> results = exploreClicks(level.start, goal, options);
    for (const ExploreResult& result : results) {
        std::printf("%zu clicks:\n%s\n", result.clicks.size(), formatClicks(result.clicks).c_str());
        printFaces("outcome", result.outcome);
        std::putchar('\n');
    }
    std::printf("%zu patterns found\n", results.size());
    // Finding no pattern counts as failure for the exit code, as an unsuccessful search does.
    return results.empty() ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    // Each command needs at least one file after its name.
    if (argc < 3)
        return usage();
    const std::string command = argv[1];
    if (command == "check")
        return runCheck(argc - 2, argv + 2);
    if (command == "show" && argc == 3)
        return runShow(argv[2]);
    if (command == "make" && argc == 3)
        return runMake(argv[2]);
    // The arguments after the file must form whole pairs. "search FILE --beam 500" has argc 5,
    // which leaves 2 and passes; a name without its value is refused here, so the option loops
    // need not handle it.
    if (command == "search" && (argc - 3) % 2 == 0)
        return runSearch(argc - 2, argv + 2);
    if (command == "explore" && (argc - 3) % 2 == 0)
        return runExplore(argc - 2, argv + 2);
    // Reached by unknown commands and by known ones with the wrong number of arguments.
    return usage();
}
