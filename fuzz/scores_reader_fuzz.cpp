// The reader of the scores file on any text: it must never crash, every row it keeps is one a game
// can leave, in the table's order, the text read in parts reads as it does whole, and the table
// it keeps is written and read back unchanged.
// Built with LUMENSPIRE_FUZZ=ON (see docs/DEVELOPING.md, "Fuzzing").

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "scores/best_scores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ScoresTextRead read = readBestScores(text);
    const BestScores& table = read.table;
    if (table.count < 0 || table.count > BEST_SCORE_ROWS) {
        std::abort();
    }
    if ((read.problem == SCORES_TEXT_SOUND) != (read.line == 0)) {
        std::abort();
    }
    for (int32_t i = 0; i < table.count; ++i) {
        if (!isSoundEntry(table.rows[i]) ||
            (i > 0 && table.rows[i].score > table.rows[i - 1].score)) {
            std::abort();
        }
    }
    if (read.skippedLines < 0 || (read.skippedLines > 0) != (read.line != 0) ||
        (read.skippedLines > 0 && read.skipped[0].line != read.line)) {
        std::abort();
    }
    // Read in parts, as a file is, the text reads the same wherever the parts split it.
    BestScoresReader reader;
    const size_t part = size > 0 ? 1 + data[0] % 7 : 1;
    for (size_t at = 0; at < size; at += part) {
        reader.read(text.substr(at, part));
    }
    const ScoresTextRead parts = reader.finish();
    if (parts.table.count != table.count || parts.line != read.line ||
        parts.skippedLines != read.skippedLines) {
        std::abort();
    }
    char written[BEST_SCORES_TEXT_CAPACITY];
    const ScoresTextRead again = readBestScores({written, formatBestScores(table, written)});
    if (again.problem != SCORES_TEXT_SOUND || again.table.count != table.count) {
        std::abort();
    }
    for (int32_t i = 0; i < table.count; ++i) {
        const ScoreEntry& a = table.rows[i];
        const ScoreEntry& b = again.table.rows[i];
        if (a.score != b.score || a.towersCompleted != b.towersCompleted ||
            a.lastLevel != b.lastLevel || a.date.year != b.date.year ||
            a.date.month != b.date.month || a.date.day != b.date.day) {
            std::abort();
        }
    }
    return 0;
}
