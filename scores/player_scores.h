#pragma once
// The player's tables of best scores, kept between runs in $XDG_DATA_HOME/lumenspire/ (else
// ~/.local/share/lumenspire/): scores for the games of the levels, endless-scores beside it for the
// runs of generated towers. Read tolerantly, replaced whole; nothing allocated, since a game ends
// between two frames.

#include "platform/os/user_files.h"
#include "scores/best_scores.h"

// Where the table is kept; empty when no folder can be found.
platform::UserPath playerScoresPath(ScoreTable kind = SCORE_TABLE_LEVELS);

// The table as far as the file is sound; what is dropped, and why, is told on standard error. No
// file is an empty table.
BestScores readPlayerScores(ScoreTable kind = SCORE_TABLE_LEVELS);

struct RecordedGame {
    BestScores table;  // as it now stands
    int32_t row = -1;  // the game's row in it, or -1 when it did not enter
    bool kept = false; // the table with the game in it is in the file
};
// A game has ended: the table is read again (another run may have written it meanwhile), the game
// entered and, when it took a row, the table written back. A table that cannot be written, or a
// file that cannot be read and so would be lost, costs the game its place in the file only (the
// table returned still shows it), with a line on standard error.
RecordedGame recordPlayerGame(const ScoreEntry& entry, ScoreTable kind = SCORE_TABLE_LEVELS);

// Today's date, local time.
GameDate today();
