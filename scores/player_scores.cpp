#include "scores/player_scores.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/os/clock.h"
#include "platform/os/file_kind.h"

namespace {

// A full table is some four hundred bytes; more is not ours, and only its beginning is read.
constexpr size_t scoresReadLimit = 4096;
constexpr const char* scoresNames[] = {"scores", "endless-scores"};

const char* scoresName(ScoreTable kind) {
    return scoresNames[kind == SCORE_TABLE_RUNS ? 1 : 0];
}

platform::UserPath scoresFolder() {
    return platform::gameFolder("XDG_DATA_HOME", ".local/share");
}

// Reads the table at path into table, telling on standard error what is wrong with the file.
// False when a file stands there that could not be read at all: writing over it would lose it.
bool readTable(const platform::UserPath& path, ScoreTable kind, BestScores& table) {
    table = {};
    if (path.empty()) {
        return true;
    }
    char text[scoresReadLimit];
    const platform::SmallFile file = platform::readSmallFile(path.text, text, sizeof text);
    std::string_view sound(text, file.size);
    switch (file.state) {
    case platform::SMALL_FILE_MISSING:
        return true;
    case platform::SMALL_FILE_NOT_REGULAR:
        std::fprintf(stderr, "scores: %s is %s, not a regular file; no scores are read from it\n",
                     path.text, platform::fileKindName(file.mode));
        return false;
    case platform::SMALL_FILE_UNREADABLE:
        std::fprintf(stderr, "scores: %s cannot be read: %s\n", path.text,
                     std::strerror(file.error));
        return false;
    case platform::SMALL_FILE_CUT:
        std::fprintf(stderr,
                     "scores: %s is larger than a table of scores can be; only its first %zu "
                     "bytes are read\n",
                     path.text, sizeof text);
        // The line the cut went through is not read as a whole one.
        sound = sound.substr(0, sound.rfind('\n') + 1);
        break;
    case platform::SMALL_FILE_READ:
        break;
    }
    const ScoresTextRead read = readBestScores(sound, kind);
    if (read.problem != SCORES_TEXT_SOUND) {
        std::fprintf(stderr,
                     "scores: %s, line %d: %s; the table is read up to the line before it and the "
                     "rest is dropped\n",
                     path.text, static_cast<int>(read.line),
                     describeScoresProblem(read.problem, kind));
    }
    table = read.table;
    return true;
}

} // namespace

platform::UserPath playerScoresPath(ScoreTable kind) {
    return platform::pathIn(scoresFolder(), scoresName(kind));
}

BestScores readPlayerScores(ScoreTable kind) {
    BestScores table;
    readTable(playerScoresPath(kind), kind, table);
    return table;
}

RecordedGame recordPlayerGame(const ScoreEntry& entry, ScoreTable kind) {
    RecordedGame recorded;
    const platform::UserPath folder = scoresFolder();
    const platform::UserPath path = platform::pathIn(folder, scoresName(kind));
    const bool replaceable = readTable(path, kind, recorded.table);
    recorded.row = enterGame(recorded.table, entry);
    if (recorded.row < 0) {
        return recorded;
    }
    if (path.empty()) {
        std::fprintf(stderr, "scores: this game is not kept: no data folder (XDG_DATA_HOME and "
                             "HOME are unset, not absolute or too long)\n");
        return recorded;
    }
    if (!replaceable) {
        std::fprintf(stderr,
                     "scores: this game is not kept in %s: the file there cannot be read, and "
                     "would be lost\n",
                     path.text);
        return recorded;
    }
    char text[BEST_SCORES_TEXT_CAPACITY];
    const size_t size = formatBestScores(recorded.table, text, kind);
    platform::FileProblem problem;
    if (!platform::replaceUserFile(folder, scoresName(kind), text, size, "table of scores",
                                   problem)) {
        std::fprintf(stderr, "scores: this game is not kept in %s: %s\n", path.text, problem.text);
        return recorded;
    }
    recorded.kept = true;
    return recorded;
}

GameDate today() {
    GameDate date;
    platform::localDate(date.year, date.month, date.day);
    return date;
}
