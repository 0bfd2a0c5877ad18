/*
 * Turns the program's arguments into a CommandLine, and a CommandLine into printed text and an
 * exit status. For each argument findOption picks a row of the table, and that row's apply writes
 * the request into the line being built. A fault is carried in the line as COMMAND_USAGE_ERROR
 * with its text, so parsing prints nothing and answerCommandLine does the writing later. Rules
 * about a single option are checked as it is read. Those about '--play' in company with other
 * options wait until the whole list is read, so they do not depend on the order of the arguments.
 */
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

#include "errors/exit_status.h"
#include "generator/tower_code.h"
#include "generator/tower_generator.h"

#ifndef LUMENSPIRE_VERSION
#error "LUMENSPIRE_VERSION comes from the project's version in CMakeLists.txt"
#endif

namespace {

const char kProgram[] = "lumenspire";

// helpText puts this straight after the usage line and adds a blank line behind it, so the text
// has to end in a newline of its own.
const char kAbout[] =
    "A 3D puzzle: turn a tower of gem-coloured cubes and click them down the colour\n"
    "ladder until the side facing you shows the target pattern. Started without\n"
    "options, the game opens its settings window, then the game itself.\n";

// What the player presses, screen by screen.
const char kControls[] =
    "\nIn the settings window:\n"
    "  Tab, Shift+Tab     move the focus through the choices and the two buttons\n"
    "  arrow keys         move the focus within a group\n"
    "  Space              press what has the focus\n"
    "  Enter              start (or the focused button); Escape quits\n"
    "  pad d-pad, stick   move the focus through the choices and the two buttons\n"
    "  pad A              press what has the focus\n"
    "\nOn the title screen:\n"
    "  left button        choose NEW GAME or EXIT, or a run on the line beneath them\n"
    "  Enter              NEW GAME\n"
    "  Escape             EXIT\n"
    "  E                  ENDLESS TOWERS: a new tower every time, while lives last\n"
    "  T                  TOWER OF THE DAY: today's towers, the same for every player\n"
    "  pad stick, A       move the arrow, choose\n"
    "\nIn a game:\n"
    "  mouse              aim at a cube of the front face; the wand charges on it\n"
    "  left button        click the cube once the wand is charged; hold to click on\n"
    "  right button       undo the last click, up to three deep (costs ten ticks)\n"
    "  W, A, S, D         step the aim one cube up, left, down, right over the front\n"
    "                     face, over empty slots, never round a corner; held, again\n"
    "                     after 0.6 s, then every 0.4 s (the mouse takes the aim back\n"
    "                     as it moves)\n"
    "  Space              as the left button: click the cube aimed at\n"
    "  Backspace          as the right button: undo, when let go\n"
    "  Left, Right        turn the tower a quarter\n"
    "  mouse wheel        turn the tower a quarter a notch, away from you as Left\n"
    "  Minus, Equals      shrink, enlarge the target picture\n"
    "  P                  pause; Escape in the pause leaves the game (for its results\n"
    "                     once a tower is complete); a generated tower shows its code\n"
    "  H                  the instructions screen\n"
    "  Tab                on the instructions screen, its other page\n"
    "  C                  colour marks on or off: a digit on each cube in front and\n"
    "                     each tile of the target picture tells its step on the\n"
    "                     colour ladder, 8 red down to 1 black (kept for next time)\n"
    "  Escape             give the tower up (costs a life)\n"
    "  pad stick          aim as the mouse does, across the screen in about a second\n"
    "  pad d-pad          as W, A, S, D\n"
    "  pad A, B           the left button, the right button\n"
    "  pad shoulders      turn the tower a quarter\n"
    "  pad Start, Back    P, H, each when let go alone; held together, Escape\n"
    "\nOn the results after a game:\n"
    "  left button, Enter, Escape\n"
    "                     on to the title screen (pressed anew, not held from the game)\n"
    "  pad A              as the left button\n"
    "\n"
    "At any moment of the game:\n"
    "  Alt+Enter          switch between the full screen and a window\n"
    "  M                  all sound and music off or on\n"
    "Both are kept for the next start. When another window takes the focus, in a\n"
    "window or full screen, a tower in play pauses as P pauses it (P goes on), and\n"
    "one click into the game's window takes the pointer back and does nothing else.\n";

// Joined on after kControls by answerCommandLine, not by helpText, so the help built from another
// table of options carries neither text.
const char kExitStatuses[] =
    "\nExit status:\n"
    "  0  the game ended as asked; with --quit-at-end, the whole demo played to its end\n"
    "     and every check of the game state on the way agreed with it\n"
    "  1  a fatal error: the game could not start, or could not go on\n"
    "  2  the command line is wrong\n"
    "  3  with --quit-at-end: the replay went out of step with the demo\n"
    "  4  with --quit-at-end: the demo is cut off or damaged, or the replay was ended\n"
    "     (ESC, the close box, a signal) before the demo's end; with --record: the\n"
    "     recording was cut short (it could not be written, or the terminal closed)\n"
    "  5  the demo to play, or the file to record into, is refused before the game\n"
    "     starts (not a demo, an older format, too large, not a regular file)\n"
    "Standard error says which it was.\n";

// A second run asked for is refused: the game starts with one.
void askForRun(CommandLine& line, const TowerRun& run) {
    // The start keeps its default until a run is asked for, so this catches the second request in
    // either order, and also the same option given twice, as in '--daily --daily'.
    if (generatedRun(line.start)) {
        line.action = COMMAND_USAGE_ERROR;
        line.problem = "options '--endless', '--daily' and '--tower' cannot be used together";
        return;
    }
    line.start = run;
}

// A code is read as a player types it, and refused with the reason when it names no tower.
void askForCode(CommandLine& line, std::string_view value) {
    // A string_view does not promise a terminating null, and readTowerCode takes a C string, so
    // the value is copied first.
    const std::string text(value);
    const TowerCodeReading reading = readTowerCode(text.c_str());
    if (!reading.valid) {
        line.action = COMMAND_USAGE_ERROR;
        line.problem = "option '--tower': " + std::string(reading.reason);
        return;
    }
    // Static keeps this much storage off the stack. The one job is reused by later calls, so two
    // threads must not be in here together.
    static GeneratorJob job; // a quarter of a megabyte
    // The tower is made here as a trial: a code can read correctly and still give no tower, and
    // this way the refusal comes while the arguments are parsed. Just the outcome is looked at;
    // what is passed on is the seed and the place.
    if (generateTower(job, reading.seed, reading.place).outcome != GENERATOR_MADE) {
        line.action = COMMAND_USAGE_ERROR;
        line.problem = "option '--tower': no tower can be made from the code " + text;
        return;
    }
    // The clash with another run is checked last, so '--endless' followed by a bad code reports
    // the code and not the clash.
    askForRun(line, {RUN_CODE, reading.seed, reading.place});
}

// The order of the rows is the order of the help. The lambdas capture nothing, which lets them
// convert to the plain function pointer in apply. A row with a valueName can count on a value that
// is not empty, because parseArguments refuses an empty one before calling it. Paths are assigned,
// so of two '--record' options the later one holds.
const CommandOption kGameOptions[] = {
    {"help", 'h', nullptr, "show this help and exit",
     [](CommandLine& line, std::string_view) { line.action = COMMAND_HELP; }},
    {"version", 0, nullptr, "show the version and exit",
     [](CommandLine& line, std::string_view) { line.action = COMMAND_VERSION; }},
    {"record", 0, "FILE", "record the game into FILE (a regular file or a new one)",
     [](CommandLine& line, std::string_view value) { line.demo.recordPath = value; }},
    {"play", 0, "FILE", "play the demo FILE instead of the player, then go to the menu",
     [](CommandLine& line, std::string_view value) { line.demo.playPath = value; }},
    {"quit-at-end", 0, nullptr, "with --play: end when the demo ends (see the exit status)",
     [](CommandLine& line, std::string_view) { line.demo.quitAtEnd = true; }},
    {"no-draw", 0, nullptr, "with --play: check the demo without drawing its frames",
     [](CommandLine& line, std::string_view) { line.draw = false; }},
    {"endless", 0, nullptr, "start an endless run of new towers, not the title screen",
     [](CommandLine& line, std::string_view) { askForRun(line, {RUN_ENDLESS}); }},
    {"daily", 0, nullptr, "start the tower of the day (of the local date)",
     [](CommandLine& line, std::string_view) { askForRun(line, {RUN_DAILY}); }},
    {"tower", 0, "CODE", "play the tower of a code the pause or the results showed",
     [](CommandLine& line, std::string_view value) { askForCode(line, value); }},
};

// Builds a new line instead of changing the one being parsed, so what earlier options had set is
// dropped: '--record a --no-draw' comes back with an empty recordPath and draw true.
CommandLine refuse(std::string problem) {
    CommandLine line;
    line.action = COMMAND_USAGE_ERROR;
    line.problem = std::move(problem);
    return line;
}

// The row an argument names, and the value written into it after '=' if any.
const CommandOption* findOption(std::span<const CommandOption> options, std::string_view argument,
                                std::string_view& inlineValue, bool& hasInlineValue) {
    // The flag is needed beside the value to tell '--record=' (an empty value, refused) from
    // '--record' (the value is the next argument). inlineValue is left untouched when there is no
    // '='.
    hasInlineValue = false;
    // A short option is exactly a dash and one character. Letters cannot be bundled or carry a
    // value: '-hh' and '-h=1' fail this test, then fail the one for '--', and end as unknown
    // options.
    if (argument.size() == 2 && argument[0] == '-' && argument[1] != '-') {
        for (const CommandOption& option : options) {
            if (option.shortName != 0 && option.shortName == argument[1]) {
                return &option;
            }
        }
        return nullptr;
    }
    // At least one character must follow the dashes. A bare '--' is therefore an unknown option
    // here, not the mark that ends the options.
    if (argument.size() <= 2 || argument.substr(0, 2) != "--") {
        return nullptr;
    }
    std::string_view name = argument.substr(2);
    // The first '=' splits the argument, so a value may contain more of them: '--record=a=b' gives
    // the name 'record' and the value 'a=b'.
    const size_t equals = name.find('=');
    if (equals != std::string_view::npos) {
        inlineValue = name.substr(equals + 1);
        hasInlineValue = true;
        name = name.substr(0, equals);
    }
    for (const CommandOption& option : options) {
        // The whole name has to match; a shortened form such as '--hel' finds no row.
        if (name == option.longName) {
            return &option;
        }
    }
    return nullptr;
}

std::string spelling(const CommandOption& option) {
    return std::string("--") + option.longName;
}

// An answer that could not be written (a full disk, a closed pipe) is a failure, not a success.
int answered(std::FILE* out, std::FILE* err) {
    // Buffered text may meet the full disk only when it is flushed, so the flush must come before
    // the status is chosen. ferror adds the case of a write that failed earlier, while the text
    // was being put into the stream.
    if (std::fflush(out) != 0 || std::ferror(out)) {
        std::fprintf(err, "%s: cannot write the answer: %s\n", kProgram, std::strerror(errno));
        return EXIT_STATUS_FATAL;
    }
    return EXIT_STATUS_OK;
}

} // namespace

// The span points into a table with static storage, so it stays valid for as long as the program
// runs.
std::span<const CommandOption> gameOptions() {
    return kGameOptions;
}

CommandLine parseArguments(std::span<const CommandOption> options, int argc,
                           const char* const* argv) {
    CommandLine line;
    // Starts at 1 because argv[0] is the program's name. The test of the action is what stops the
    // parse after an apply that asks for help or the version or finds a fault: in '--version
    // --bogus' the second argument is not reached.
    for (int i = 1; i < argc && line.action == COMMAND_RUN; ++i) {
        const std::string_view argument = argv[i];
        // The empty case has to be tested first, since an empty view has no character 0 to look
        // at.
        if (argument.empty() || argument[0] != '-') {
            return refuse("unexpected argument '" + std::string(argument) + "'");
        }
        std::string_view value;
        bool hasInlineValue = false;
        const CommandOption* option = findOption(options, argument, value, hasInlineValue);
        if (option == nullptr) {
            // Without '=' find returns npos and substr keeps the whole argument; with it the value
            // is cut off, so '--bogus=1' is reported as '--bogus'.
            const std::string_view name = argument.substr(0, argument.find('='));
            return refuse("unknown option '" + std::string(name) + "'");
        }
        if (option->valueName == nullptr && hasInlineValue) {
            return refuse("option '" + spelling(*option) + "' takes no value");
        }
        if (option->valueName != nullptr && !hasInlineValue) {
            if (i + 1 >= argc) {
                return refuse("option '" + spelling(*option) + "' needs a " + option->valueName);
            }
            // The next argument is the value whatever it looks like: '--record --help' records
            // into a file called '--help'. Moving i on keeps the loop from reading it again as an
            // option.
            value = argv[++i];
        }
        // Catches '--record=' as well as an empty argument after '--record'. The checks below take
        // an empty path to mean that the option was not given, so an empty value must not reach
        // apply.
        if (option->valueName != nullptr && value.empty()) {
            return refuse("option '" + spelling(*option) + "' needs a " + option->valueName +
                          ", not an empty one");
        }
        option->apply(line, value);
    }
    // Leaves before the rules on combinations, so '--no-draw --help' still shows the help although
    // '--play' is absent.
    if (line.action != COMMAND_RUN) {
        return line;
    }
    // One fault is reported at a time, so the order of these checks decides which: '--quit-at-end
    // --no-draw' is told about '--quit-at-end'.
    if (!line.demo.recordPath.empty() && !line.demo.playPath.empty()) {
        return refuse("options '--record' and '--play' cannot be used together");
    }
    if (line.demo.quitAtEnd && line.demo.playPath.empty()) {
        return refuse("option '--quit-at-end' needs '--play'");
    }
    // A game nobody can see is only of use as a check of a demo.
    if (!line.draw && line.demo.playPath.empty()) {
        return refuse("option '--no-draw' needs '--play'");
    }
    // A demo starts the run it recorded.
    if (generatedRun(line.start) && !line.demo.playPath.empty()) {
        return refuse("option '--play' plays the run the demo recorded: it cannot be used with "
                      "'--endless', '--daily' or '--tower'");
    }
    return line;
}

// Works in two passes, because the help column cannot be placed before the widest name is known.
std::string helpText(std::span<const CommandOption> options) {
    std::string text =
        std::string("Usage: ") + kProgram + " [OPTION]...\n" + kAbout + "\nOptions:\n";
    // The help column starts two spaces after the longest option.
    std::vector<std::string> names;
    size_t width = 0;
    for (const CommandOption& option : options) {
        // Four spaces take the place of "-h, ", so the long names line up with or without a short
        // one.
        std::string name = option.shortName != 0 ? std::string("-") + option.shortName + ", "
                                                 : std::string("    ");
        name += spelling(option);
        if (option.valueName != nullptr) {
            name += std::string(" ") + option.valueName;
        }
        width = std::max(width, name.size());
        names.push_back(std::move(name));
    }
    for (size_t i = 0; i < options.size(); ++i) {
        // width is the largest of the sizes, so the subtraction cannot wrap around; the longest
        // name gets just the two spaces.
        text += "  " + names[i] + std::string(width - names[i].size() + 2, ' ') + options[i].help +
                "\n";
    }
    return text;
}

int answerCommandLine(const CommandLine& line, std::FILE* out, std::FILE* err) {
    switch (line.action) {
    case COMMAND_RUN:
        // Lies outside the exit statuses, which run from 0 to 5, so the caller cannot mistake it
        // for one.
        return -1;
    case COMMAND_HELP:
        // The result of fputs is not looked at here, since answered finds a failed write from the
        // state of the stream.
        std::fputs((helpText(gameOptions()) + kControls + kExitStatuses).c_str(), out);
        return answered(out, err);
    case COMMAND_VERSION:
        std::fprintf(out, "%s %s\n", kProgram, LUMENSPIRE_VERSION);
        return answered(out, err);
    // Leaves the switch for the message below. With no default label, a compiler can warn when a
    // new action has no case.
    case COMMAND_USAGE_ERROR:
        break;
    }
    std::fprintf(err, "%s: %s\nUsage: %s [OPTION]...\nTry '%s --help' for more information.\n",
                 kProgram, line.problem.c_str(), kProgram, kProgram);
    return EXIT_STATUS_USAGE;
}
