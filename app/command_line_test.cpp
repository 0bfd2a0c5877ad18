// The command line: what each argument list asks for, and what is written where.

#include "app/command_line.h"

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "generator/tower_code.h"

namespace {

// parseArguments skips argv[0], so a program name is put in front. The list is taken by value,
// which leaves the caller's row as it was. Unlike the argv of main, this array has no null pointer
// at its end; the parser goes by argc alone.
CommandLine parse(std::span<const CommandOption> options, std::vector<const char*> arguments) {
    arguments.insert(arguments.begin(), "lumenspire");
    return parseArguments(options, static_cast<int>(arguments.size()), arguments.data());
}

// Everything written to a stream, read back from the start.
std::string contents(std::FILE* stream) {
    // A stream open for both needs a flush or a reposition between writing and reading. The rewind
    // also makes a second call return the same text from the beginning.
    std::fflush(stream);
    std::rewind(stream);
    std::string text;
    // An int, so that EOF stays distinct from a byte of value 255.
    for (int c = std::fgetc(stream); c != EOF; c = std::fgetc(stream)) {
        text += static_cast<char>(c);
    }
    return text;
}

// Two temporary files stand in for standard output and standard error, so a test can tell which of
// them an answer went to. They vanish when closed. A copy would close the same files twice, so
// keep each one local to its block.
struct Streams {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ~Streams() {
        std::fclose(out);
        std::fclose(err);
    }
};

} // namespace

// Runs the game's real table. The problem is compared as exact text, so rewording a message in the
// parser means changing it here too; it is empty for the actions that are not faults.
TEST(CommandLine, EachArgumentListAsksForOneThing) {
    const struct {
        std::vector<const char*> arguments;
        CommandAction action;
        const char* problem;
    } cases[] = {
        {{}, COMMAND_RUN, ""},
        {{"--help"}, COMMAND_HELP, ""},
        {{"-h"}, COMMAND_HELP, ""},
        {{"--version"}, COMMAND_VERSION, ""},
        // The first argument that ends the run decides.
        {{"--help", "--version"}, COMMAND_HELP, ""},
        {{"--version", "-h"}, COMMAND_VERSION, ""},
        {{"--version", "--bogus"}, COMMAND_VERSION, ""},
        {{"--bogus", "--help"}, COMMAND_USAGE_ERROR, "unknown option '--bogus'"},
        {{"--bogus=1"}, COMMAND_USAGE_ERROR, "unknown option '--bogus'"},
        {{"--hel"}, COMMAND_USAGE_ERROR, "unknown option '--hel'"},
        {{"-x"}, COMMAND_USAGE_ERROR, "unknown option '-x'"},
        {{"-hh"}, COMMAND_USAGE_ERROR, "unknown option '-hh'"},
        {{"-"}, COMMAND_USAGE_ERROR, "unknown option '-'"},
        {{"--"}, COMMAND_USAGE_ERROR, "unknown option '--'"},
        {{"--help=yes"}, COMMAND_USAGE_ERROR, "option '--help' takes no value"},
        {{"level1"}, COMMAND_USAGE_ERROR, "unexpected argument 'level1'"},
        {{""}, COMMAND_USAGE_ERROR, "unexpected argument ''"},
    };
    for (const auto& c : cases) {
        std::string trace;
        for (const char* argument : c.arguments) {
            // The whole list goes into the trace, since the first argument alone would not tell
            // '--version -h' from '--version --bogus'. The brackets make an empty argument
            // visible, as [].
            trace += std::string(" [") + argument + "]";
        }
        SCOPED_TRACE(trace);
        const CommandLine line = parse(gameOptions(), c.arguments);
        EXPECT_EQ(line.action, c.action);
        EXPECT_EQ(line.problem, c.problem);
    }
}

// An option with a value, as one that records into a file would be: it slots into a table and
// the parser reads its value in both spellings.
TEST(CommandLine, AnOptionWithAValueReadsItInBothSpellings) {
    // Static because a lambda without captures, which apply requires, can reach no ordinary local
    // variable.
    static std::vector<std::string> recorded;
    const CommandOption options[] = {
        {"record", 'r', "FILE", "record the run into FILE",
         [](CommandLine&, std::string_view value) { recorded.emplace_back(value); }},
        {"help", 'h', nullptr, "show this help and exit",
         [](CommandLine& line, std::string_view) { line.action = COMMAND_HELP; }},
    };
    // A static outlives the test body, so a repeated run in the same process would otherwise begin
    // with the values of the last one.
    recorded.clear();
    // '-r' takes '--help' as its file name, so the help row's apply is not called and the action
    // stays COMMAND_RUN.
    EXPECT_EQ(parse(options, {"--record", "a.txt", "--record=b.txt", "-r", "--help"}).action,
              COMMAND_RUN);
    EXPECT_EQ(recorded, (std::vector<std::string>{"a.txt", "b.txt", "--help"}));

    // With the program name argc is 2 and the option stands at 1, so there is no next argument to
    // take, and the parser must refuse without reading past the end.
    const CommandLine missing = parse(options, {"--record"});
    EXPECT_EQ(missing.action, COMMAND_USAGE_ERROR);
    EXPECT_EQ(missing.problem, "option '--record' needs a FILE");

    // Compared from the options on, leaving out the usage and the description. '-r, --record FILE'
    // is the longest name with 17 characters, so '-h, --help' with 10 is followed by 17 - 10 + 2 =
    // 9 spaces.
    EXPECT_EQ(helpText(options).substr(helpText(options).find("Options:\n")),
              "Options:\n"
              "  -r, --record FILE  record the run into FILE\n"
              "  -h, --help         show this help and exit\n");
}

// Pairs are given in both orders, since '--quit-at-end' and '--no-draw' may stand before the
// '--play' they need. Recording does not satisfy that need, as the row with '--record' and
// '--no-draw' shows.
TEST(CommandLine, DemoOptionsNameTheirFilesAndGoTogetherOnlyAsTheyCan) {
    const struct {
        std::vector<const char*> arguments;
        const char* record;
        const char* play;
        bool quitAtEnd;
        bool draw;
        const char* problem;
    } cases[] = {
        {{"--record", "game.demo"}, "game.demo", "", false, true, ""},
        {{"--record=game.demo"}, "game.demo", "", false, true, ""},
        {{"--play", "game.demo"}, "", "game.demo", false, true, ""},
        {{"--play=a.demo", "--quit-at-end"}, "", "a.demo", true, true, ""},
        {{"--quit-at-end", "--play", "a.demo"}, "", "a.demo", true, true, ""},
        {{"--no-draw", "--play", "a.demo", "--quit-at-end"}, "", "a.demo", true, false, ""},
        {{"--play", "a.demo", "--no-draw"}, "", "a.demo", false, false, ""},
        {{"--play"}, "", "", false, true, "option '--play' needs a FILE"},
        {{"--record="}, "", "", false, true, "option '--record' needs a FILE, not an empty one"},
        {{"--quit-at-end"}, "", "", false, true, "option '--quit-at-end' needs '--play'"},
        {{"--no-draw"}, "", "", false, true, "option '--no-draw' needs '--play'"},
        {{"--record", "a", "--no-draw"}, "", "", false, true, "option '--no-draw' needs '--play'"},
        {{"--record", "a", "--play", "b"},
         "",
         "",
         false,
         true,
         "options '--record' and '--play' cannot be used together"},
        {{"--quit-at-end=1", "--play", "a"},
         "",
         "",
         false,
         true,
         "option '--quit-at-end' takes no value"},
    };
    for (const auto& c : cases) {
        // front() needs a row with at least one argument; a row with an empty list added here
        // would need a fallback text.
        SCOPED_TRACE(c.arguments.front());
        const CommandLine line = parse(gameOptions(), c.arguments);
        EXPECT_EQ(line.problem, c.problem);
        // The expected action is derived from the problem, which works as long as no row asks for
        // help or the version.
        EXPECT_EQ(line.action, *c.problem ? COMMAND_USAGE_ERROR : COMMAND_RUN);
        // In a refused row the columns for paths and flags are fillers: just the problem and the
        // action are checked there.
        if (!*c.problem) {
            EXPECT_EQ(line.demo.recordPath, c.record);
            EXPECT_EQ(line.demo.playPath, c.play);
            EXPECT_EQ(line.demo.quitAtEnd, c.quitAtEnd);
            EXPECT_EQ(line.draw, c.draw);
        }
    }
}

// The runs of generated towers: one at a time, a code read as a player types it and refused with
// the reason when it names no tower, and none with a demo to play, which starts its own run.
TEST(CommandLine, RunOptionsNameTheRunToStartWithAndGoTogetherOnlyAsTheyCan) {
    // Parsing '--tower' makes the tower as a trial, so this seed with place 8 has to be one the
    // generator succeeds with, or the rows expected to pass would be refused.
    const uint64_t seed = endlessSeed(3);
    // Copied into a string because the value towerCode returns is gone at the end of the
    // statement.
    const std::string code = towerCode(seed, 8).text;
    std::string mistyped = code;
    // Puts in another symbol that codes may contain, so the refusal comes from the check over the
    // code and not from the alphabet. The choice between A and B guarantees that the symbol really
    // changes.
    mistyped[2] = mistyped[2] == 'A' ? 'B' : 'A';
    // A gap after the fourth symbol must be accepted and give the same seed and place as the
    // unbroken code.
    const std::string spaced = code.substr(0, 4) + " " + code.substr(4);
    const std::string given = "--tower=" + code;
    // The rows hold pointers into code, given, spaced and mistyped, so those strings must stay
    // alive and unchanged until the loop is over.
    const struct {
        std::vector<const char*> arguments;
        TowerRun start;
        std::string problem;
    } cases[] = {
        {{}, {}, ""},
        {{"--endless"}, {RUN_ENDLESS}, ""},
        {{"--daily", "--record", "day.demo"}, {RUN_DAILY}, ""},
        {{"--tower", code.c_str()}, {RUN_CODE, seed, 8}, ""},
        {{given.c_str()}, {RUN_CODE, seed, 8}, ""},
        {{"--tower", spaced.c_str()}, {RUN_CODE, seed, 8}, ""},
        {{"--tower", mistyped.c_str()},
         {},
         "option '--tower': the code does not check: a symbol is mistyped, missing or swapped"},
        {{"--tower", "5HAROK29A"},
         {},
         "option '--tower': 'O' is not in tower codes, which have 2 to 9 and the letters but I, L "
         "and O"},
        {{"--tower"}, {}, "option '--tower' needs a CODE"},
        {{"--endless", "--daily"},
         {},
         "options '--endless', '--daily' and '--tower' cannot be used together"},
        {{"--tower", code.c_str(), "--endless"},
         {},
         "options '--endless', '--daily' and '--tower' cannot be used together"},
        {{"--daily", "--play", "a.demo"},
         {},
         "option '--play' plays the run the demo recorded: it cannot be used with '--endless', "
         "'--daily' or '--tower'"},
    };
    for (const auto& c : cases) {
        // The first row has no arguments, and front() on an empty vector is undefined.
        SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments.front());
        const CommandLine line = parse(gameOptions(), c.arguments);
        EXPECT_EQ(line.problem, c.problem);
        EXPECT_EQ(line.action, c.problem.empty() ? COMMAND_RUN : COMMAND_USAGE_ERROR);
        // For '--endless' and '--daily' the seed and place are compared with TowerRun's defaults:
        // the parser sets the kind and leaves the rest alone.
        if (c.problem.empty()) {
            EXPECT_EQ(line.start.kind, c.start.kind);
            EXPECT_EQ(line.start.seed, c.start.seed);
            EXPECT_EQ(line.start.place, c.start.place);
        }
    }
}

// Each block opens fresh streams, so text left by one answer cannot pass for that of the next, and
// each checks that the stream not meant stays empty.
TEST(CommandLine, AnswersGoToTheirStreamsWithTheirExitCodes) {
    {
        Streams streams;
        CommandLine line;
        EXPECT_EQ(answerCommandLine(line, streams.out, streams.err), -1);
        EXPECT_EQ(contents(streams.out), "");
        EXPECT_EQ(contents(streams.err), "");
    }
    {
        Streams streams;
        CommandLine line;
        line.action = COMMAND_HELP;
        EXPECT_EQ(answerCommandLine(line, streams.out, streams.err), 0);
        const std::string help = contents(streams.out);
        // Searching backwards from position 0 can match at the very start and nowhere else, so 0
        // means that the help begins with the usage line.
        EXPECT_EQ(help.rfind("Usage: lumenspire [OPTION]...\n", 0), 0u) << help;
        // The newline in front ties the match to the start of a line, so the indent and the column
        // of the help text are checked along with the words.
        EXPECT_NE(help.find("\n  -h, --help         show this help and exit\n"), std::string::npos);
        EXPECT_NE(help.find("\n      --version      show the version and exit\n"),
                  std::string::npos);
        // After the options, the keys and mouse buttons of every screen.
        const size_t keys = help.find("\nIn the settings window:\n");
        // Stops the test here, because with npos as their starting point the searches below would
        // all fail too and hide the cause.
        ASSERT_NE(keys, std::string::npos) << help;
        EXPECT_GT(keys, help.find("--version"));
        for (const char* wanted : {"\n  Tab, Shift+Tab ",
                                   "\n  Space ",
                                   "\nOn the title screen:\n",
                                   "\n  Enter              NEW GAME\n",
                                   "\n  Escape             EXIT\n",
                                   "\nIn a game:\n",
                                   "\n  left button ",
                                   "\n  right button ",
                                   "\n  Left, Right ",
                                   "\n  Minus, Equals ",
                                   "\n  P  ",
                                   "\n  H  ",
                                   "\n  Escape             give",
                                   "\n  W, A, S, D ",
                                   "\n  Space              as the left",
                                   "\n  Backspace ",
                                   "\n  mouse wheel ",
                                   "\n  Tab                on the instructions",
                                   "\nOn the results after a game:\n",
                                   "\n  left button, Enter, Escape\n"}) {
            // Starting at keys keeps a row of the options from satisfying the search. The order of
            // the lines is not checked, so they may be moved about within the controls.
            EXPECT_NE(help.find(wanted, keys), std::string::npos) << wanted;
        }
        // And the pad's, on the same screens.
        for (const char* wanted :
             {"\n  pad d-pad, stick ", "\n  pad stick, A ", "\n  pad stick ", "\n  pad d-pad ",
              "\n  pad A, B ", "\n  pad shoulders ", "\n  pad Start, Back "}) {
            EXPECT_NE(help.find(wanted, keys), std::string::npos) << wanted;
        }
        // Every exit status the program ends with is told, in order.
        size_t at = help.find("\nExit status:\n");
        ASSERT_NE(at, std::string::npos) << help;
        for (const char* status :
             {"\n  0  ", "\n  1  ", "\n  2  ", "\n  3  ", "\n  4  ", "\n  5  "}) {
            // Starts from the previous hit, so a status listed out of order is not found. The
            // newline and spaces around the digit keep numbers inside the explanations from
            // matching.
            at = help.find(status, at);
            EXPECT_NE(at, std::string::npos) << status << help;
        }
        EXPECT_EQ(contents(streams.err), "");
    }
    {
        Streams streams;
        CommandLine line;
        line.action = COMMAND_VERSION;
        EXPECT_EQ(answerCommandLine(line, streams.out, streams.err), 0);
        // Uses the same definition the program is built with, so a new version needs no edit here.
        EXPECT_EQ(contents(streams.out), std::string("lumenspire ") + LUMENSPIRE_VERSION + "\n");
        EXPECT_EQ(contents(streams.err), "");
    }
    {
        Streams streams;
        // Goes through the real parser instead of a line filled in by hand, so the problem is
        // followed from the argument to the printed message.
        const CommandLine line = parse(gameOptions(), {"--fullscreen"});
        EXPECT_EQ(answerCommandLine(line, streams.out, streams.err), 2);
        EXPECT_EQ(contents(streams.out), "");
        EXPECT_EQ(contents(streams.err), "lumenspire: unknown option '--fullscreen'\n"
                                         "Usage: lumenspire [OPTION]...\n"
                                         "Try 'lumenspire --help' for more information.\n");
    }
}

// On Linux a write to /dev/full fails with ENOSPC. The short version line fits in the stream's
// buffer, so the failure comes to light at the flush in answered, and the status must be 1
// although fprintf had raised no complaint.
TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
    std::FILE* full = std::fopen("/dev/full", "w");
    // Other systems may lack the device; the test is then reported as skipped, not as passed.
    if (full == nullptr) {
        GTEST_SKIP() << "no /dev/full to write into";
    }
    std::FILE* err = std::tmpfile();
    CommandLine line;
    line.action = COMMAND_VERSION;
    EXPECT_EQ(answerCommandLine(line, full, err), 1);
    // The last words are strerror's text for ENOSPC, so this comparison depends on the wording of
    // the C library and its locale.
    EXPECT_EQ(contents(err), "lumenspire: cannot write the answer: No space left on device\n");
    std::fclose(full);
    std::fclose(err);
}
