#pragma once
// The program's command line. The game needs none: started without arguments it simply runs, and
// every option is an addition. Each option is one row of a table, so the help text and the parser
// never disagree.

#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "app/demo.h"
#include "generator/tower_run.h"

enum CommandAction {
    COMMAND_RUN,         // start the game
    COMMAND_HELP,        // print the help and exit
    COMMAND_VERSION,     // print the version and exit
    COMMAND_USAGE_ERROR, // print the problem and the usage, exit 2
};

struct CommandLine {
    CommandAction action = COMMAND_RUN;
    std::string problem; // what was wrong with the arguments, for COMMAND_USAGE_ERROR
    DemoRequest demo;    // a game to record or a demo to play
    bool draw = true;    // false: the frames are played but not drawn (--no-draw)
    // The run of generated towers to start with instead of the title screen (--endless, --daily,
    // --tower): an endless run's seed and the day's are found as the game starts.
    TowerRun start;
};

// One option: "--name", or "-x" where shortName is set. An option with a valueName takes a value,
// as "--name VALUE" or "--name=VALUE"; apply receives it (empty for a flag).
struct CommandOption {
    const char* longName;
    char shortName; // 0: none
    const char* valueName;
    const char* help;
    void (*apply)(CommandLine& line, std::string_view value);
};

// The game's own options.
std::span<const CommandOption> gameOptions();

// Reads argv[1..argc-1] against a table of options, in order, the way the usual command-line tools
// do: the first argument that ends the run (a help or version request, or a fault) decides, and
// what follows it is not looked at.
CommandLine parseArguments(std::span<const CommandOption> options, int argc,
                           const char* const* argv);

inline CommandLine parseCommandLine(int argc, const char* const* argv) {
    return parseArguments(gameOptions(), argc, argv);
}

// The full help text, built from the table.
std::string helpText(std::span<const CommandOption> options);

// Answers everything but COMMAND_RUN on the given streams and returns the exit code; returns -1
// when the game should run.
int answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err);
