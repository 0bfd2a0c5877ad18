/*
 * Keeps a table of best scores sorted from the highest down and turns it into text and back.
 * enterGame asks rowForScore for the place and moves the lower rows down. BestScoresReader takes
 * text in parts of any size: read passes characters to take, which gathers a line, and endLine
 * judges it and appends a sound row or notes why it was skipped. After the last part, finish or
 * finishCut hands over the result; readBestScores does all this for a text held whole.
 */
#include "scores/best_scores.h"

#include <cstdio>

namespace {

// Indexed by formatBestScores: 0 for the levels, 1 for the runs. Each has to start with # and end
// its line, so that endLine passes over it as a comment.
constexpr const char* scoresHeaders[] = {
    "# Lumenspire best scores (written by the game): score, towers completed, last level, date\n",
    "# Lumenspire best scores of endless towers (written by the game): score, towers completed, "
    "last place, date\n",
};

bool isLeapYear(int32_t year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// month has to be 1 to 12, as it indexes the array; isCalendarDate tests it before calling.
int32_t daysIn(int32_t year, int32_t month) {
    constexpr int32_t days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The next field of the line: a run of characters between blanks.
std::string_view nextField(std::string_view& line) {
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) {
        ++start;
    }
    size_t end = start;
    while (end < line.size() && !isBlank(line[end])) {
        ++end;
    }
    const std::string_view field = line.substr(start, end - start);
    // The line is left just after the field, ready for the next call. At its end the field comes
    // back empty, which readRow uses to see that nothing follows the date.
    line.remove_prefix(end);
    return field;
}

// Digits only, up to 2^31 - 1.
bool readNumber(std::string_view text, int32_t& value) {
    if (text.empty()) {
        return false;
    }
    int64_t number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') {
            return false;
        }
        // The limit is tested after every digit, so the 64-bit number cannot overflow however long
        // the text is. "2147483648" fails at its last digit, and value is then left untouched.
        number = number * 10 + (c - '0');
        if (number > INT32_MAX) {
            return false;
        }
    }
    value = static_cast<int32_t>(number);
    return true;
}

// YYYY-MM-DD, each part of exactly its width.
bool readDate(std::string_view text, GameDate& date) {
    // The length is tested first, which keeps the indexes and substrings in range. Only the shape
    // is judged: 2023-02-30 passes here and is refused by isCalendarDate.
    return text.size() == 10 && text[4] == '-' && text[7] == '-' &&
           readNumber(text.substr(0, 4), date.year) && readNumber(text.substr(5, 2), date.month) &&
           readNumber(text.substr(8, 2), date.day);
}

// One row's shape: four fields and nothing after them.
bool readRow(std::string_view line, ScoreEntry& entry) {
    const std::string_view score = nextField(line);
    const std::string_view towers = nextField(line);
    const std::string_view level = nextField(line);
    const std::string_view date = nextField(line);
    return nextField(line).empty() && readNumber(score, entry.score) &&
           readNumber(towers, entry.towersCompleted) && readNumber(level, entry.lastLevel) &&
           readDate(date, entry.date);
}

constexpr char byteOrderMark[] = "\xEF\xBB\xBF";

} // namespace

int32_t rowForScore(const BestScores& table, int32_t score) {
    if (score <= 0) {
        return -1;
    }
    int32_t row = 0;
    // Past every row that is as good: an equal score keeps the older game first.
    while (row < table.count && table.rows[row].score >= score) {
        ++row;
    }
    // In a full table where every row is at least as good, the search ends past the last row and
    // the game gets none.
    return row < BEST_SCORE_ROWS ? row : -1;
}

int32_t enterGame(BestScores& table, const ScoreEntry& entry) {
    const int32_t row = rowForScore(table, entry.score);
    if (row < 0) {
        return row;
    }
    // The slot that the lowest moved row goes to: the first free one, or in a full table the last,
    // whose row drops out.
    const int32_t last = table.count < BEST_SCORE_ROWS ? table.count : BEST_SCORE_ROWS - 1;
    // From the bottom up, so each row is copied before it is overwritten. Entering 800 into 900,
    // 700, 500 moves 500, then 700, and puts 800 in row 1.
    for (int32_t i = last; i > row; --i) {
        table.rows[i] = table.rows[i - 1];
    }
    table.rows[row] = entry;
    if (table.count < BEST_SCORE_ROWS) {
        ++table.count;
    }
    return row;
}

int32_t bestScoreOf(const BestScores& table) {
    return table.count > 0 ? table.rows[0].score : 0;
}

bool isCalendarDate(const GameDate& date) {
    return date.year >= 1 && date.year <= 9999 && date.month >= 1 && date.month <= 12 &&
           date.day >= 1 && date.day <= daysIn(date.year, date.month);
}

bool isSoundEntry(const ScoreEntry& entry, ScoreTable kind) {
    const bool runs = kind == SCORE_TABLE_RUNS;
    const int32_t mostTowers = runs ? MOST_PLACES_IN_A_RUN : MOST_TOWERS_IN_A_GAME;
    const int32_t mostLevels = runs ? MOST_PLACES_IN_A_RUN : MOST_LEVELS;
    return entry.score > 0 && entry.towersCompleted >= 0 && entry.towersCompleted <= mostTowers &&
           entry.lastLevel >= 1 && entry.lastLevel <= mostLevels && isCalendarDate(entry.date);
}

// buffer must have room for BEST_SCORES_TEXT_CAPACITY characters. The length returned leaves out
// the closing zero.
size_t formatBestScores(const BestScores& table, char* buffer, ScoreTable kind) {
    int length = std::snprintf(buffer, BEST_SCORES_TEXT_CAPACITY, "%s",
                               scoresHeaders[kind == SCORE_TABLE_RUNS ? 1 : 0]);
    for (int32_t i = 0; i < table.count && i < BEST_SCORE_ROWS; ++i) {
        const ScoreEntry& row = table.rows[i];
        length += std::snprintf(buffer + length, BEST_SCORES_TEXT_CAPACITY - length,
                                "%d %d %d %04d-%02d-%02d\n", row.score, row.towersCompleted,
                                row.lastLevel, row.date.year, row.date.month, row.date.day);
    }
    return static_cast<size_t>(length);
}

ScoresTextRead readBestScores(std::string_view text, ScoreTable kind) {
    BestScoresReader reader(kind);
    reader.read(text);
    return reader.finish();
}

void BestScoresReader::read(std::string_view part) {
    for (const char c : part) {
        if (!started_) {
            // The mark, or as much of it as came, is passed over; what only began like it is
            // text after all.
            if (c == byteOrderMark[markMatched_]) {
                // The array ends in a zero that is not part of the mark, hence the - 1. The count
                // of matched bytes is a member, so a mark split between two parts is still
                // recognised.
                if (++markMatched_ == sizeof byteOrderMark - 1) {
                    started_ = true;
                }
                continue;
            }
            started_ = true;
            // The bytes held back are handed on first, in their order, and then c itself below.
            for (size_t i = 0; i < markMatched_; ++i) {
                take(byteOrderMark[i]);
            }
        }
        take(c);
    }
}

ScoresTextRead BestScoresReader::finish() {
    // The text ended before the mark was complete, so the bytes held back are text; for an empty
    // text there are none.
    if (!started_) {
        started_ = true;
        for (size_t i = 0; i < markMatched_; ++i) {
            take(byteOrderMark[i]);
        }
    }
    // Ends a last line that has no line break. After a closing line break nothing is pending, and
    // no extra line is counted.
    if (length_ > 0 || tooLong_) {
        endLine();
    }
    return read_;
}

ScoresTextRead BestScoresReader::finishCut() {
    // The unfinished line is dropped without being judged: a row cut inside its date would
    // otherwise be reported as faulty.
    length_ = 0;
    tooLong_ = false;
    marked_ = false;
    return read_;
}

void BestScoresReader::take(char c) {
    // A return followed by a newline is one line end. The return has already ended the line, so
    // the newline is dropped, even when it comes in the next part; counting both would put the
    // line numbers out.
    const bool crlf = afterReturn_ && c == '\n';
    afterReturn_ = c == '\r';
    if (crlf) {
        return;
    }
    if (c == '\n' || c == '\r') {
        endLine();
        return;
    }
    // The first character that is not blank is kept apart from the line, so a comment is known by
    // it even when the line outgrows the buffer.
    if (!marked_ && !isBlank(c)) {
        marked_ = true;
        firstMark_ = c;
    }
    if (length_ < LINE_CAPACITY) {
        line_[length_++] = c;
    } else {
        tooLong_ = true;
    }
}

void BestScoresReader::endLine() {
    // Blank lines and comments count too, so the number reported is the line's place in the text.
    ++lineNumber_;
    const std::string_view line(line_, length_);
    const bool note = !marked_ || firstMark_ == '#';
    const bool tooLong = tooLong_;
    // Reset before any return, so the next line starts clean on every path. The view above still
    // holds, since the characters in line_ stay until the next take.
    length_ = 0;
    tooLong_ = false;
    marked_ = false;
    if (note) {
        return; // a blank line or a comment, of any length
    }
    ScoreEntry entry;
    BestScores& table = read_.table;
    ScoresTextProblem problem = SCORES_TEXT_SOUND;
    // A line that is too long is refused unread, because the part of it that was kept might look
    // like a whole row.
    if (tooLong || !readRow(line, entry)) {
        problem = SCORES_TEXT_NOT_A_ROW;
    } else if (!isSoundEntry(entry, kind_)) {
        // Compared with the last row accepted, not the last line: after 500, a skipped 900 does
        // not count, and 400 still fits. Equal scores are in order.
        problem = SCORES_TEXT_OUT_OF_RANGE;
    } else if (table.count > 0 && entry.score > table.rows[table.count - 1].score) {
        problem = SCORES_TEXT_OUT_OF_ORDER;
    } else if (table.count == BEST_SCORE_ROWS) {
        problem = SCORES_TEXT_TOO_MANY;
    }
    if (problem == SCORES_TEXT_SOUND) {
        table.rows[table.count++] = entry;
        return;
    }
    // problem and line keep the first fault; skipped names only the first SCORES_SKIPPED_NAMED,
    // while the count goes on.
    if (read_.skippedLines == 0) {
        read_.problem = problem;
        read_.line = lineNumber_;
    }
    if (read_.skippedLines < SCORES_SKIPPED_NAMED) {
        read_.skipped[read_.skippedLines] = {lineNumber_, problem};
    }
    ++read_.skippedLines;
}

// The limits are written out in the words, so they have to be changed along with the constants
// isSoundEntry tests and with BEST_SCORE_ROWS.
const char* describeScoresProblem(ScoresTextProblem problem, ScoreTable kind) {
    switch (problem) {
    case SCORES_TEXT_SOUND:
        return "nothing is wrong";
    case SCORES_TEXT_NOT_A_ROW:
        return "it is no row of a score, the towers, the level and a date (YYYY-MM-DD)";
    case SCORES_TEXT_OUT_OF_RANGE:
        return kind == SCORE_TABLE_RUNS
                   ? "it holds a value no run leaves (a score of at least 1, 0 to 961 towers, a "
                     "place from 1 to 961, a date of the calendar)"
                   : "it holds a value no game leaves (a score of at least 1, 0 to 20 towers, a "
                     "level from 1 to 30, a date of the calendar)";
    case SCORES_TEXT_OUT_OF_ORDER:
        return "its score is higher than the one of the row before it";
    case SCORES_TEXT_TOO_MANY:
        return "the table holds ten rows";
    }
    return "it cannot be read";
}
