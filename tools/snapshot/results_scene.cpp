// snapshot --size WxH --scene results [--game SCORE/TOWERS/LEVEL] [--date YYYY-MM-DD]
//          [--table SCORE/TOWERS/LEVEL/YYYY-MM-DD,...] [--replay 1] [--left 1] [--time T]
//          [--run endless|daily|code --code CODE] --out FILE
//
// The results screen of a game as it ends (20 towers: a game won; --left: a game left from the
// pause screen; otherwise one lost), over a scripted table of best
// scores, best first: the game is entered by the table's own rules and its row marked, unless
// --replay shows the table as a replay does, without it. T seconds of frames at 60 a second
// (T = 0 is its first frame, still black; the default has faded in). With --run the game is a run
// of generated towers whose last tower has the code (a code's run won with one tower), its level
// the last tower's place, over a table of the runs. Neither the player's table nor any other file
// but the picture is touched.

#include "tools/snapshot/results_scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "clock/frame_clock.h"
#include "generator/tower_code.h"
#include "results/results_screen.h"
#include "tools/snapshot/snapshot_screen.h"

namespace {

constexpr float FRAME_SECONDS = 1.0f / 60.0f;

struct ResultsOptions {
    int width = 0;
    int height = 0;
    ScoreEntry game{12040, 7, 19, {2026, 12, 19}};
    BestScores table;
    bool replay = false;
    bool left = false;
    double time = 1.5;
    ResultsRun run; // the levels, or a run of generated towers with its last tower's code
    std::string out;
};

int resultsUsage(const std::string& problem) {
    std::fprintf(stderr,
                 "snapshot: %s\n"
                 "usage: snapshot --size WxH --scene results [--game SCORE/TOWERS/LEVEL]\n"
                 "  [--date YYYY-MM-DD] [--table SCORE/TOWERS/LEVEL/YYYY-MM-DD,...] [--replay 1]\n"
                 "  [--left 1] [--time T] [--run endless|daily|code --code CODE] --out FILE\n"
                 "  WxH is 640x480, 800x600 or 1024x768; the table best first, at most ten rows;\n"
                 "  T in seconds, 0 to 60\n",
                 problem.c_str());
    return 2;
}

bool parseGame(const char* text, ScoreEntry& game) {
    char extra = 0;
    return std::sscanf(text, "%d/%d/%d%c", &game.score, &game.towersCompleted, &game.lastLevel,
                       &extra) == 3 &&
           game.score >= 0 && game.towersCompleted >= 0 && game.lastLevel >= 1;
}

// A game the table of its kind can hold, its score aside.
bool soundGame(const ScoreEntry& game, ScoreTable kind) {
    ScoreEntry scored = game;
    scored.score = 1;
    scored.date = {2026, 1, 1};
    return isSoundEntry(scored, kind);
}

bool parseRun(const char* text, int32_t& run) {
    const char* const names[] = {"endless", "daily", "code"};
    for (int32_t kind = 0; kind < 3; ++kind) {
        if (std::strcmp(text, names[kind]) == 0) {
            run = RUN_ENDLESS + kind;
            return true;
        }
    }
    return false;
}

bool parseDate(const char* text, GameDate& date) {
    char extra = 0;
    return std::sscanf(text, "%4d-%2d-%2d%c", &date.year, &date.month, &date.day, &extra) == 3 &&
           isCalendarDate(date);
}

// The rows as the scores file would hold them, so that the file's own reader checks them.
bool parseTable(const std::string& text, ScoreTable kind, BestScores& table, std::string& problem) {
    std::string lines;
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find(',', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string row = text.substr(start, end - start);
        for (char& c : row) {
            c = c == '/' ? ' ' : c;
        }
        lines += row + "\n";
        start = end + 1;
    }
    const ScoresTextRead read = readBestScores(lines, kind);
    if (read.problem != SCORES_TEXT_SOUND) {
        problem = "row " + std::to_string(read.line) +
                  " of the table: " + describeScoresProblem(read.problem, kind);
        return false;
    }
    table = read.table;
    return true;
}

bool parseResultsOptions(int argc, char** argv, ResultsOptions& options, std::string& problem) {
    std::string tableText;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            problem = "missing value after " + name;
            return false;
        }
        const char* value = argv[++i];
        bool good = true;
        if (name == "--size") {
            char extra = 0;
            good = std::sscanf(value, "%dx%d%c", &options.width, &options.height, &extra) == 2;
        } else if (name == "--scene") {
            good = std::strcmp(value, "results") == 0;
        } else if (name == "--game") {
            good = parseGame(value, options.game);
        } else if (name == "--date") {
            good = parseDate(value, options.game.date);
        } else if (name == "--table") {
            tableText = value;
        } else if (name == "--run") {
            good = parseRun(value, options.run.run);
        } else if (name == "--code") {
            const TowerCodeReading reading = readTowerCode(value);
            good = reading.valid;
            options.run.code = towerCode(reading.seed, reading.place);
        } else if (name == "--replay") {
            good = std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0;
            options.replay = value[0] == '1';
        } else if (name == "--left") {
            good = std::strcmp(value, "0") == 0 || std::strcmp(value, "1") == 0;
            options.left = value[0] == '1';
        } else if (name == "--time") {
            char* end = nullptr;
            options.time = std::strtod(value, &end);
            good = end != value && *end == 0 && std::isfinite(options.time) &&
                   options.time >= 0.0 && options.time <= 60.0;
        } else if (name == "--out") {
            options.out = value;
        } else {
            problem = "unknown option " + name;
            return false;
        }
        if (!good) {
            problem = "bad " + name.substr(2) + " " + value;
            return false;
        }
    }
    if (options.out.empty()) {
        problem = "the results scene needs --out";
        return false;
    }
    const ScoreTable kind = options.run.run != RUN_LEVELS ? SCORE_TABLE_RUNS : SCORE_TABLE_LEVELS;
    if ((options.run.run != RUN_LEVELS) != (options.run.code.text[0] != 0)) {
        problem = "--run and --code go together";
        return false;
    }
    if (!soundGame(options.game, kind)) {
        problem = "the game is none the table can hold";
        return false;
    }
    return tableText.empty() || parseTable(tableText, kind, options.table, problem);
}

void playResults(const void* scene, Run& run) {
    const ResultsOptions& options = *static_cast<const ResultsOptions*>(scene);
    BestScores table = options.table;
    const int32_t row = options.replay ? -1 : enterGame(table, options.game);
    const bool won = options.run.run == RUN_CODE ? options.game.towersCompleted > 0
                     : options.run.run == RUN_LEVELS
                         ? options.game.towersCompleted == MOST_TOWERS_IN_A_GAME
                         : false;
    const GameEnd ended = options.left ? GAME_LEFT : won ? GAME_WON : GAME_LOST;
    showResults(options.game, ended, table, row, run.inputState, options.run);
    setFrameTime({FRAME_SECONDS, 1.0f / FRAME_SECONDS, 1.0f / FRAME_SECONDS});
    const FrameView view{run.inputState, FRAME_SECONDS, run.displayProfile, run.settings.filtering};
    const long frames = std::lround(options.time / FRAME_SECONDS) + 1;
    for (long frame = 0; frame < frames; ++frame) {
        runScreenFrame(STATE_RESULTS, view, run.game);
    }
}

} // namespace

bool asksForResultsScene(int argc, char** argv) {
    return asksForScene(argc, argv, "results");
}

int runResultsScene(int argc, char** argv) {
    return runScene<ResultsOptions>(
        argc, argv, parseResultsOptions, resultsUsage, [](const ResultsOptions& options, int size) {
            return takeSnapshot(size, 0, false, options.out, playResults, &options);
        });
}
