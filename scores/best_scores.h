#pragma once
// The table of the ten best games: its rules, and its text as the scores file holds it. Pure
// functions over fixed-size data, so that a game can end, and its table be read and written,
// without anything allocated.

#include <cstddef>
#include <cstdint>
#include <string_view>

constexpr int32_t BEST_SCORE_ROWS = 10;
// What a row may hold: a game has twenty towers, drawn from thirty levels.
constexpr int32_t MOST_TOWERS_IN_A_GAME = 20;
constexpr int32_t MOST_LEVELS = 30;
// A run of generated towers plays at most every place a tower's code can name.
constexpr int32_t MOST_PLACES_IN_A_RUN = 961;

// The two tables the game keeps, in the same form: the games of the levels, and the runs of
// generated towers, whose rows hold the last tower's place where a game's hold its last level.
enum ScoreTable : int32_t { SCORE_TABLE_LEVELS = 0, SCORE_TABLE_RUNS = 1 };

struct GameDate {
    int32_t year = 0;
    int32_t month = 0; // 1..12
    int32_t day = 0;   // 1..31
};

struct ScoreEntry {
    int32_t score = 0;
    int32_t towersCompleted = 0;
    int32_t lastLevel = 0; // the number of the level played last, 1..30
    GameDate date;
};

// Best first; among equal scores the older game first.
struct BestScores {
    ScoreEntry rows[BEST_SCORE_ROWS];
    int32_t count = 0;
};

// The row a game with this score would take, or -1: a game of no score, or one no better than
// each of ten rows, does not enter.
int32_t rowForScore(const BestScores& table, int32_t score);
// Enters the game at its row, moving the rows below down and the tenth out; returns the row, or
// -1 with the table unchanged.
int32_t enterGame(BestScores& table, const ScoreEntry& entry);

// The table's best score; 0 when it holds no game.
int32_t bestScoreOf(const BestScores& table);

// Whether the date is one of the calendar's, from the year 1 to 9999.
bool isCalendarDate(const GameDate& date);
// Whether each field of the row is one a game of the table can leave.
bool isSoundEntry(const ScoreEntry& entry, ScoreTable kind = SCORE_TABLE_LEVELS);

// The file's text: a comment line, then one line per row, best first:
//   12040 7 19 2026-12-19
// (score, towers completed, last level, date). Longest text of a full table, with its comment.
constexpr size_t BEST_SCORES_TEXT_CAPACITY = 1024;
// Writes the text into buffer (of BEST_SCORES_TEXT_CAPACITY bytes); returns its length.
size_t formatBestScores(const BestScores& table, char* buffer,
                        ScoreTable kind = SCORE_TABLE_LEVELS);

enum ScoresTextProblem : int32_t {
    SCORES_TEXT_SOUND,        // every line read
    SCORES_TEXT_NOT_A_ROW,    // a line of no row's shape
    SCORES_TEXT_OUT_OF_RANGE, // a field no game can leave (a level 31, a 30th of February)
    SCORES_TEXT_OUT_OF_ORDER, // a score above the one of the row before it
    SCORES_TEXT_TOO_MANY,     // an eleventh row
};

// A line that was skipped, and why.
struct SkippedScoresLine {
    int32_t line = 0; // counted from 1
    ScoresTextProblem problem = SCORES_TEXT_SOUND;
};
// How many of the skipped lines a read names one by one; the others are only counted.
constexpr int32_t SCORES_SKIPPED_NAMED = 8;

// A text read row by row: every sound row is kept, every line that is none is skipped (comment
// and blank lines pass, and spaces around the fields). Lines end with LF, CRLF or CR alone, and a
// byte-order mark before the first is passed over.
struct ScoresTextRead {
    BestScores table;
    ScoresTextProblem problem = SCORES_TEXT_SOUND; // the first line skipped, and why
    int32_t line = 0;                              // that line; 0 when none was
    int32_t skippedLines = 0;
    SkippedScoresLine skipped[SCORES_SKIPPED_NAMED]; // the first skipped lines
};
ScoresTextRead readBestScores(std::string_view text, ScoreTable kind = SCORE_TABLE_LEVELS);

// The same reading of a text that comes in parts of any size, as a file is read: the parts are
// read in turn, and finish() reads the last line (one without a line end) and gives the result.
// Holds no more than a line's beginning, so a text of any length reads in fixed memory. The rows
// are held to the limits of the table of the kind given.
class BestScoresReader {
  public:
    explicit BestScoresReader(ScoreTable kind = SCORE_TABLE_LEVELS) : kind_(kind) {}
    void read(std::string_view part);
    ScoresTextRead finish();
    // For a text cut off: a last line without its end may be a part of one, and is not read.
    ScoresTextRead finishCut();

  private:
    // A row is a few dozen characters; a longer line is a comment or no row.
    static constexpr size_t LINE_CAPACITY = 256;
    void take(char c);
    void endLine();

    ScoreTable kind_;
    char line_[LINE_CAPACITY] = {};
    size_t length_ = 0;
    bool tooLong_ = false;
    bool marked_ = false; // the line holds a character that is not a blank
    char firstMark_ = 0;  // the first of them
    bool afterReturn_ = false;
    size_t markMatched_ = 0; // bytes of the byte-order mark met so far
    bool started_ = false;   // past where a byte-order mark could be
    int32_t lineNumber_ = 0;
    ScoresTextRead read_;
};

// The reason in words, for the line on standard error ("an eleventh row").
const char* describeScoresProblem(ScoresTextProblem problem, ScoreTable kind = SCORE_TABLE_LEVELS);
