#include "scores/player_scores.h"

#include <cstdio>
#include <cstring>

#include "platform/os/clock.h"
#include "platform/os/file_kind.h"

namespace {

// A full table is some four hundred bytes; a file far larger is not ours, and only its beginning
// is read. Long comments of a hand edit are read whole.
constexpr size_t scoresReadLimit = size_t{1} << 20;
// The files of the two tables, and the locks beside them. Each is held by a run from its read of
// the table to the rename of the new one: two games that end together each read the other's row.
struct TableNames {
    const char* file;
    const char* lock;
};
constexpr TableNames tableNames[] = {{"scores", "scores.lock"},
                                     {"endless-scores", "endless-scores.lock"}};

const TableNames& namesOf(ScoreTable kind) {
    return tableNames[kind == SCORE_TABLE_RUNS ? 1 : 0];
}
// Longer than any write takes, even of a slow disk, and short enough not to leave the results
// screen black for long when another run hangs with the lock.
constexpr int lockWaitMilliseconds = 10000;
// A file with lines that are no rows is kept beside the new table as it was.
constexpr char damagedSuffix[] = ".damaged";

platform::UserPath scoresFolder() {
    return platform::gameFolder("XDG_DATA_HOME", ".local/share");
}

struct TableFile {
    bool replaceable = true; // nothing stands there that writing over would lose unread
    bool damaged = false;    // lines of it were skipped, or not read at all
};

void readPart(void* context, const char* bytes, size_t size) {
    static_cast<BestScoresReader*>(context)->read({bytes, size});
}

// Reads the table at path into table, telling on standard error what is wrong with the file.
TableFile readTable(const platform::UserPath& path, ScoreTable kind, BestScores& table) {
    table = {};
    TableFile found;
    if (path.empty()) {
        return found;
    }
    BestScoresReader reader(kind);
    char buffer[4096];
    const platform::SmallFile file = platform::readFileInParts(path.text, buffer, sizeof buffer,
                                                               scoresReadLimit, readPart, &reader);
    switch (file.state) {
    case platform::SMALL_FILE_MISSING:
        return found;
    case platform::SMALL_FILE_NOT_REGULAR:
        std::fprintf(stderr, "scores: %s is %s, not a regular file; no scores are read from it\n",
                     path.text, platform::fileKindName(file.mode));
        found.replaceable = false;
        return found;
    case platform::SMALL_FILE_UNREADABLE:
        std::fprintf(stderr, "scores: %s cannot be read: %s\n", path.text,
                     std::strerror(file.error));
        found.replaceable = false;
        return found;
    case platform::SMALL_FILE_CUT:
        std::fprintf(stderr,
                     "scores: %s is larger than a table of scores can be; only its first %zu "
                     "bytes are read\n",
                     path.text, scoresReadLimit);
        found.damaged = true;
        break;
    case platform::SMALL_FILE_READ:
        break;
    }
    // The line the cut went through is not read as a whole one.
    const ScoresTextRead read =
        file.state == platform::SMALL_FILE_CUT ? reader.finishCut() : reader.finish();
    for (int32_t i = 0; i < read.skippedLines && i < SCORES_SKIPPED_NAMED; ++i) {
        std::fprintf(stderr, "scores: %s, line %d: %s; the line is skipped\n", path.text,
                     static_cast<int>(read.skipped[i].line),
                     describeScoresProblem(read.skipped[i].problem, kind));
    }
    if (read.skippedLines > SCORES_SKIPPED_NAMED) {
        std::fprintf(stderr, "scores: %s: %d more lines are skipped\n", path.text,
                     static_cast<int>(read.skippedLines - SCORES_SKIPPED_NAMED));
    }
    found.damaged = found.damaged || read.skippedLines > 0;
    table = read.table;
    return found;
}

} // namespace

platform::UserPath playerScoresPath(ScoreTable kind) {
    return platform::pathIn(scoresFolder(), namesOf(kind).file);
}

BestScores readPlayerScores(ScoreTable kind) {
    BestScores table;
    readTable(playerScoresPath(kind), kind, table);
    return table;
}

RecordedGame recordPlayerGame(const ScoreEntry& entry, ScoreTable kind) {
    RecordedGame recorded;
    const platform::UserPath folder = scoresFolder();
    const TableNames& names = namesOf(kind);
    const platform::UserPath path = platform::pathIn(folder, names.file);
    if (path.empty()) {
        recorded.row = enterGame(recorded.table, entry);
        if (recorded.row >= 0) {
            std::fprintf(stderr, "scores: this game is not kept: no data folder (XDG_DATA_HOME and "
                                 "HOME are unset, not absolute or too long)\n");
        }
        return recorded;
    }
    if (rowForScore(recorded.table, entry.score) < 0) {
        readTable(path, kind, recorded.table); // a game of no score enters no table
        return recorded;
    }
    platform::FileProblem problem;
    platform::UserFileLock lock;
    if (!platform::lockUserFile(folder, names.lock, lockWaitMilliseconds, lock, problem)) {
        readTable(path, kind, recorded.table);
        recorded.row = enterGame(recorded.table, entry);
        std::fprintf(stderr, "scores: this game is not kept in %s: %s\n", path.text, problem.text);
        return recorded;
    }
    const TableFile file = readTable(path, kind, recorded.table);
    recorded.row = enterGame(recorded.table, entry);
    if (recorded.row < 0) {
        platform::unlockUserFile(lock);
        return recorded;
    }
    if (!file.replaceable) {
        std::fprintf(stderr,
                     "scores: this game is not kept in %s: the file there cannot be read, and "
                     "would be lost\n",
                     path.text);
        platform::unlockUserFile(lock);
        return recorded;
    }
    // What was skipped stays the player's: the file as it stood is kept before the new table
    // replaces it.
    platform::UserPath kept;
    if (file.damaged && !platform::keepCopyBeside(path, damagedSuffix, kept, problem)) {
        std::fprintf(stderr, "scores: this game is not kept in %s: %s\n", path.text, problem.text);
        platform::unlockUserFile(lock);
        return recorded;
    }
    if (file.damaged) {
        std::fprintf(stderr, "scores: the file %s as it was is kept in %s\n", path.text, kept.text);
    }
    char text[BEST_SCORES_TEXT_CAPACITY];
    const size_t size = formatBestScores(recorded.table, text, kind);
    recorded.kept =
        platform::replaceUserFile(folder, names.file, text, size, "table of scores", problem);
    platform::unlockUserFile(lock);
    if (!recorded.kept) {
        std::fprintf(stderr, "scores: this game is not kept in %s: %s\n", path.text, problem.text);
    }
    return recorded;
}

GameDate today() {
    GameDate date;
    platform::localDate(date.year, date.month, date.day);
    return date;
}
