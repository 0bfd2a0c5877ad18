// snapshot --size WxH --scene results [--game SCORE/TOWERS/LEVEL] [--date YYYY-MM-DD]
//          [--table SCORE/TOWERS/LEVEL/YYYY-MM-DD,...] [--replay 1] [--left 1] [--time T]
//          --out FILE
//
// The results screen of a game as it ends (20 towers: a game won; --left: a game left from the
// pause screen; otherwise one lost), over a scripted table of best
// scores, best first: the game is entered by the table's own rules and its row marked, unless
// --replay shows the table as a replay does, without it. T seconds of frames at 60 a second
// (T = 0 is its first frame, still black; the default has faded in). Neither the player's table
// nor any other file but the picture is touched.

#include "tools/snapshot/results_scene.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/shell.h"
#include "clock/frame_clock.h"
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
    std::string out;
};

int resultsUsage(const std::string& problem) {
    std::fprintf(stderr,
                 "snapshot: %s\n"
                 "usage: snapshot --size WxH --scene results [--game SCORE/TOWERS/LEVEL]\n"
                 "  [--date YYYY-MM-DD] [--table SCORE/TOWERS/LEVEL/YYYY-MM-DD,...] [--replay 1]\n"
                 "  [--left 1] [--time T] --out FILE\n"
                 "  WxH is 640x480, 800x600 or 1024x768; the table best first, at most ten rows;\n"
                 "  T in seconds, 0 to 60\n",
                 problem.c_str());
    return 2;
}

bool parseGame(const char* text, ScoreEntry& game) {
    char extra = 0;
    return std::sscanf(text, "%d/%d/%d%c", &game.score, &game.towersCompleted, &game.lastLevel,
                       &extra) == 3 &&
           game.score >= 0 && game.towersCompleted >= 0 &&
           game.towersCompleted <= MOST_TOWERS_IN_A_GAME && game.lastLevel >= 1 &&
           game.lastLevel <= MOST_LEVELS;
}

bool parseDate(const char* text, GameDate& date) {
    char extra = 0;
    return std::sscanf(text, "%4d-%2d-%2d%c", &date.year, &date.month, &date.day, &extra) == 3 &&
           isCalendarDate(date);
}

// The rows as the scores file would hold them, so that the file's own reader checks them.
bool parseTable(const std::string& text, BestScores& table, std::string& problem) {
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
    const ScoresTextRead read = readBestScores(lines);
    if (read.problem != SCORES_TEXT_SOUND) {
        problem = "row " + std::to_string(read.line) +
                  " of the table: " + describeScoresProblem(read.problem);
        return false;
    }
    table = read.table;
    return true;
}

bool parseResultsOptions(int argc, char** argv, ResultsOptions& options, std::string& problem) {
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
            if (!parseTable(value, options.table, problem)) {
                return false;
            }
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
    return true;
}

void playResults(const void* scene, Run& run) {
    const ResultsOptions& options = *static_cast<const ResultsOptions*>(scene);
    BestScores table = options.table;
    const int32_t row = options.replay ? -1 : enterGame(table, options.game);
    const GameEnd ended = options.left                                            ? GAME_LEFT
                          : options.game.towersCompleted == MOST_TOWERS_IN_A_GAME ? GAME_ALL_TOWERS
                                                                                  : GAME_LOST;
    showResults(options.game, ended, table, row, run.inputState);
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
