// The table of best scores: its order, its ties and its ten rows; its text, read as far as it is
// sound; and the player's file, which a damaged file, an unwritable folder or a write killed
// half-way never leaves torn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "platform/os/user_files.h"
#include "scores/best_scores.h"
#include "scores/player_scores.h"
#include "tests/child_process.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A game told apart from the others of equal score by its level.
ScoreEntry game(int32_t score, int32_t level = 1, int32_t towers = 3) {
    // The date is fixed, so two games of equal score and towers differ by level alone. The entry
    // takes its towers before its level, the reverse of this function's parameters.
    return {score, towers, level, {2026, 12, 19}};
}

// The rows go in as given, without enterGame, so that enterGame can be tested against them. The
// caller must list them best first and give no more than the table holds, as nothing here checks
// either.
BestScores tableOf(const std::vector<ScoreEntry>& rows) {
    BestScores table;
    for (const ScoreEntry& row : rows) {
        table.rows[table.count++] = row;
    }
    return table;
}

// "score/level" of each row, best first.
std::vector<std::string> rowsOf(const BestScores& table) {
    // Towers and date are left out: the score shows the order and the level tells ties apart.
    std::vector<std::string> rows;
    for (int32_t i = 0; i < table.count; ++i) {
        rows.push_back(std::to_string(table.rows[i].score) + "/" +
                       std::to_string(table.rows[i].lastLevel));
    }
    return rows;
}

// The string is built from the length that formatBestScores returns, so it doesn't depend on a
// closing zero in the buffer.
std::string textOf(const BestScores& table) {
    char text[BEST_SCORES_TEXT_CAPACITY];
    return std::string(text, formatBestScores(table, text));
}

// A full table, 1000 down to 100 in steps of 100. Each game is of level 2, so an entering game of
// level 7 can be told from them even on a tie.
std::vector<ScoreEntry> tenGames() {
    std::vector<ScoreEntry> games;
    for (int32_t score = 1000; score >= 100; score -= 100) {
        games.push_back(game(score, 2));
    }
    return games;
}

TEST(BestScores, AGameTakesItsRowBehindEveryOneAsGoodAndTheTableKeepsTen) {
    // What a full table must still read after a game that takes no row, whether it scores 100 and
    // ties with the tenth or scores 99.
    const std::vector<std::string> ten = rowsOf(tableOf(tenGames()));
    const struct {
        const char* label;
        std::vector<ScoreEntry> before;
        ScoreEntry entry;
        int32_t row;
        std::vector<std::string> after;
    } cases[] = {
        {"the first game", {}, game(50, 7), 0, {"50/7"}},
        {"a game of no score enters no table", {}, game(0, 7), -1, {}},
        {"nor does a negative one", {game(5)}, game(-3, 7), -1, {"5/1"}},
        {"best of all goes first", {game(10), game(5)}, game(11, 7), 0, {"11/7", "10/1", "5/1"}},
        {"between two", {game(10), game(5)}, game(7, 7), 1, {"10/1", "7/7", "5/1"}},
        {"last of a short table", {game(10), game(5)}, game(1, 7), 2, {"10/1", "5/1", "1/7"}},
        {"a tie keeps the older game first",
         {game(10, 1), game(5, 2)},
         game(10, 7),
         1,
         {"10/1", "10/7", "5/2"}},
        {"behind every older one of the same score",
         {game(10, 1), game(10, 2), game(10, 3)},
         game(10, 7),
         3,
         {"10/1", "10/2", "10/3", "10/7"}},
        {"a full table drops its tenth",
         tenGames(),
         game(550, 7),
         5,
         {"1000/2", "900/2", "800/2", "700/2", "600/2", "550/7", "500/2", "400/2", "300/2",
          "200/2"}},
        {"the new best of a full table",
         tenGames(),
         game(5000, 7),
         0,
         {"5000/7", "1000/2", "900/2", "800/2", "700/2", "600/2", "500/2", "400/2", "300/2",
          "200/2"}},
        {"just above the tenth",
         tenGames(),
         game(101, 7),
         9,
         {"1000/2", "900/2", "800/2", "700/2", "600/2", "500/2", "400/2", "300/2", "200/2",
          "101/7"}},
        {"a tie with the tenth stays out", tenGames(), game(100, 7), -1, ten},
        {"below the tenth stays out", tenGames(), game(99, 7), -1, ten},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BestScores table = tableOf(c.before);
        // The row is asked for before the game is entered, since enterGame changes the table. Both
        // must name the same row, with -1 for none.
        EXPECT_EQ(rowForScore(table, c.entry.score), c.row);
        EXPECT_EQ(enterGame(table, c.entry), c.row);
        EXPECT_EQ(rowsOf(table), c.after);
    }
}

TEST(BestScores, EveryOrderOfTheSameGamesGivesTheTableOfTheirScoresAndAges) {
    // Twelve games, some of equal score, entered in the order they were played: the table holds
    // the best ten, and each tie in the order the games came.
    const std::vector<ScoreEntry> games = {
        game(300, 1), game(700, 2), game(300, 3), game(50, 4),   game(900, 5), game(300, 6),
        game(700, 7), game(10, 8),  game(450, 9), game(300, 10), game(5, 11),  game(450, 12)};
    BestScores table;
    for (const ScoreEntry& g : games) {
        // By the eleventh game the table is full and its tenth row is 10/8, so 5/11 stays out. The
        // twelfth, 450/12, then goes in behind 450/9 and pushes 10/8 out, which leaves 50/4 last.
        enterGame(table, g);
    }
    EXPECT_EQ(rowsOf(table),
              (std::vector<std::string>{"900/5", "700/2", "700/7", "450/9", "450/12", "300/1",
                                        "300/3", "300/6", "300/10", "50/4"}));
}

TEST(BestScoresText, ATableIsWrittenOneRowALineAndReadBackAsItWas) {
    // The rows hold the awkward values: a game with a score but no tower, a leap day, and the year
    // 999, which must be written with four digits as 0999.
    BestScores table = tableOf(
        {{12040, 20, 19, {2026, 12, 19}}, {980, 0, 1, {2024, 2, 29}}, {1, 7, 30, {999, 1, 2}}});
    const std::string text = textOf(table);
    EXPECT_EQ(linesOf(text),
              (std::vector<std::string>{
                  "# Lumenspire best scores (written by the game): score, towers "
                  "completed, last level, date",
                  "12040 20 19 2026-12-19", "980 0 1 2024-02-29", "1 7 30 0999-01-02"}));
    const ScoresTextRead read = readBestScores(text);
    EXPECT_EQ(read.problem, SCORES_TEXT_SOUND);
    // Writing the table that was read and comparing the texts covers towers and dates too, which
    // rowsOf would not show.
    EXPECT_EQ(textOf(read.table), text);

    // Ten rows with the longest values a row can carry: the largest 32-bit score, two-digit towers
    // and level, and a four-digit year. Their equal scores are in order, so the reader must take
    // all ten.
    const BestScores full =
        tableOf(std::vector<ScoreEntry>(10, {2147483647, 20, 30, {9999, 12, 31}}));
    EXPECT_LT(textOf(full).size(), BEST_SCORES_TEXT_CAPACITY);
    EXPECT_EQ(readBestScores(textOf(full)).table.count, 10);
    // An empty table must also be readable after it is written, and give no rows.
    EXPECT_EQ(readBestScores(textOf(BestScores{})).table.count, 0);
}

// Every line that is no sound row is skipped, and the rows after it are read: only what that one
// line held is lost.
TEST(BestScoresText, EachLineThatIsNoSoundRowIsSkippedAndTheRowsAfterItAreRead) {
    const std::string good = "500 3 12 2026-01-05\n";
    const std::string later = "400 1 1 2026-01-06\n";
    const struct {
        const char* label;
        std::string text;
        int32_t rows;
        ScoresTextProblem problem; // of the first line skipped
        int32_t line;
    } cases[] = {
        {"empty", "", 0, SCORES_TEXT_SOUND, 0},
        {"hand edited", "\n  # mine\n\t500  3\t12 2026-01-05  \r\n\n400 1 1 2026-01-06", 2,
         SCORES_TEXT_SOUND, 0},
        {"a short row", good + "400 3 2026-01-05\n" + later, 2, SCORES_TEXT_NOT_A_ROW, 2},
        {"a field too many", good + "400 3 12 2026-01-05 x\n" + later, 2, SCORES_TEXT_NOT_A_ROW, 2},
        {"a comment after the fields", good + "450 3 12 2026-01-05 # mine\n" + later, 2,
         SCORES_TEXT_NOT_A_ROW, 2},
        {"signs and letters", "+500 3 12 2026-01-05\n" + later, 1, SCORES_TEXT_NOT_A_ROW, 1},
        {"a negative score", "-5 3 12 2026-01-05\n" + later, 1, SCORES_TEXT_NOT_A_ROW, 1},
        {"beyond 32 bits", "99999999999 3 12 2026-01-05\n" + later, 1, SCORES_TEXT_NOT_A_ROW, 1},
        {"a date of another shape", good + "400 3 12 2026-1-05\n" + later, 2, SCORES_TEXT_NOT_A_ROW,
         2},
        {"a zero byte", std::string("500 3 1\0002 2026-01-05\n", 21) + later, 1,
         SCORES_TEXT_NOT_A_ROW, 1},
        {"zero bytes alone", good + std::string(3, '\0') + "\n" + later, 2, SCORES_TEXT_NOT_A_ROW,
         2},
        {"a foreign file", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 0, SCORES_TEXT_NOT_A_ROW, 1},
        {"no score", "0 3 12 2026-01-05\n" + later, 1, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"21 towers", good + "400 21 12 2026-01-05\n" + later, 2, SCORES_TEXT_OUT_OF_RANGE, 2},
        {"level 0", "400 2 0 2026-01-05\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"level 31", "400 2 31 2026-01-05\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"month 13", "400 2 3 2026-13-05\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"the 29th of February of a common year", "400 2 3 2025-02-29\n", 0,
         SCORES_TEXT_OUT_OF_RANGE, 1},
        {"the 29th of February of a leap year", "400 2 3 2024-02-29\n", 1, SCORES_TEXT_SOUND, 0},
        {"year 0", "400 2 3 0000-02-20\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"better than the row before", good + "# x\n600 3 12 2026-01-05\n" + later, 2,
         SCORES_TEXT_OUT_OF_ORDER, 3},
        {"an equal score is in order", good + good, 2, SCORES_TEXT_SOUND, 0},
        {"a row too long to be one", good + std::string(300, ' ') + later, 1, SCORES_TEXT_NOT_A_ROW,
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScoresTextRead read = readBestScores(c.text);
        EXPECT_EQ(read.table.count, c.rows);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.line, c.line);
        EXPECT_EQ(read.skippedLines > 0, c.line != 0);
        EXPECT_STRNE(describeScoresProblem(read.problem), "");
    }
    // An eleventh row and those after it are each too many; every skipped line is counted, the
    // first of them named.
    std::string twelve;
    for (int i = 0; i < 12; ++i) {
        twelve += good;
    }
    ScoresTextRead read = readBestScores(twelve + "x\n");
    EXPECT_EQ(read.table.count, 10);
    EXPECT_EQ(read.skippedLines, 3);
    EXPECT_EQ(read.skipped[0].line, 11);
    EXPECT_EQ(read.skipped[1].problem, SCORES_TEXT_TOO_MANY);
    EXPECT_EQ(read.skipped[2].line, 13);
    EXPECT_EQ(read.skipped[2].problem, SCORES_TEXT_NOT_A_ROW);
    std::string many = "\n# mine\n";
    for (int i = 0; i < 20; ++i) {
        many += "x\n";
    }
    read = readBestScores(many + good);
    EXPECT_EQ(read.table.count, 1);
    EXPECT_EQ(read.skippedLines, 20);
    EXPECT_EQ(read.line, 3);
    EXPECT_EQ(read.skipped[SCORES_SKIPPED_NAMED - 1].line, SCORES_SKIPPED_NAMED + 2);
}

// What a text editor may leave: a byte-order mark, the line ends of other systems, comments of
// any length. Each reads as the plain text does, line numbers included.
TEST(BestScoresText, EveryLineEndAMarkAndLongCommentsReadAsThePlainText) {
    const std::string rows[] = {"900 5 12 2026-01-05", "800 4 3 2026-01-06", "bad",
                                "700 1 1 2026-01-07"};
    const auto joined = [&](const std::string& end) {
        std::string text;
        for (const std::string& row : rows) {
            text += row + end;
        }
        return text;
    };
    const std::string plain = joined("\n");
    const std::string longComment = "# " + std::string(5000, '-') + "\n";
    const struct {
        const char* label;
        std::string text;
        int32_t lineOfBad;
    } cases[] = {
        {"plain", plain, 3},
        {"CRLF", joined("\r\n"), 3},
        {"CR alone", joined("\r"), 3},
        {"no end after the last row", plain.substr(0, plain.size() - 1), 3},
        {"a byte-order mark", "\xEF\xBB\xBF" + plain, 3},
        {"a mark and CRLF", "\xEF\xBB\xBF" + joined("\r\n"), 3},
        {"a comment longer than a read", longComment + plain, 4},
        {"a long blank line", std::string(5000, ' ') + "\n" + plain, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScoresTextRead whole = readBestScores(c.text);
        EXPECT_EQ(rowsOf(whole.table), (std::vector<std::string>{"900/12", "800/3", "700/1"}));
        EXPECT_EQ(whole.skippedLines, 1);
        EXPECT_EQ(whole.line, c.lineOfBad);
        // In parts of any size, as a file is read: a mark or a CRLF split between two parts
        // reads the same.
        for (size_t part : {size_t{1}, size_t{2}, size_t{3}, size_t{7}, size_t{4096}}) {
            SCOPED_TRACE(part);
            BestScoresReader reader;
            for (size_t at = 0; at < c.text.size(); at += part) {
                reader.read(std::string_view(c.text).substr(at, part));
            }
            const ScoresTextRead parts = reader.finish();
            EXPECT_EQ(textOf(parts.table), textOf(whole.table));
            EXPECT_EQ(parts.line, whole.line);
            EXPECT_EQ(parts.skippedLines, whole.skippedLines);
        }
    }
    // Only the whole mark is passed over: what merely begins like one is text, and no row.
    EXPECT_EQ(readBestScores("\xEF\xBB" + plain).line, 1);
    EXPECT_EQ(readBestScores("\xEF\xBB\xBF").line, 0);
    EXPECT_EQ(readBestScores("\xEF").line, 1);
}

class PlayerScoresFile : public ::testing::Test {
  public:
    // A fatal failure here keeps the test body from running. With an empty path, folder() would be
    // the relative "lumenspire" and the tests would write into the working directory.
    void SetUp() override { ASSERT_FALSE(data.path().empty()); }

    // The location is spelled out here rather than taken from playerScoresPath, so that the tests
    // can check that function against it.
    fs::path folder() const { return data.path() / "lumenspire"; }
    fs::path file() const { return folder() / "scores"; }

    void writeTable(const std::string& content) {
        fs::create_directories(folder());
        writeFile(file(), content);
    }

    // What a record of the game tells on standard error, and what it did.
    std::string recordTelling(const ScoreEntry& entry, RecordedGame& recorded) {
        // The capture has to start before the call and be fetched after it. Only one capture of
        // standard error can be open at a time, so a caller must not have its own running.
        testing::internal::CaptureStderr();
        recorded = recordPlayerGame(entry);
        return testing::internal::GetCapturedStderr();
    }

    // Must stay declared before xdg, whose initialiser reads data.path(): members are constructed
    // in order of declaration.
    TempFolder data;
    ScopedEnv xdg{"XDG_DATA_HOME", data.path().c_str()};
};

TEST_F(PlayerScoresFile, GamesAreKeptBetweenRunsInAPrivateFolder) {
    EXPECT_STREQ(playerScoresPath().text, file().c_str());
    EXPECT_EQ(readPlayerScores().count, 0);
    RecordedGame recorded = recordPlayerGame(game(300, 4));
    EXPECT_EQ(recorded.row, 0);
    EXPECT_TRUE(recorded.kept);
    struct stat status {};
    ASSERT_EQ(stat(folder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);

    recorded = recordPlayerGame(game(700, 9));
    EXPECT_EQ(recorded.row, 0);
    EXPECT_EQ(rowsOf(recorded.table), (std::vector<std::string>{"700/9", "300/4"}));
    // A game that takes no row leaves the file as it was.
    const auto written = fs::last_write_time(file());
    recorded = recordPlayerGame(game(0, 5));
    EXPECT_EQ(recorded.row, -1);
    EXPECT_FALSE(recorded.kept);
    EXPECT_EQ(fs::last_write_time(file()), written);

    // As the next start finds it.
    EXPECT_EQ(rowsOf(readPlayerScores()), (std::vector<std::string>{"700/9", "300/4"}));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"scores", "scores.lock"}))
        << "no temporary file is left";
}

// The folder is found as the settings' is (tests/settings_test.cpp), from the data folder.
TEST(PlayerScoresPath, FollowsTheUsersDataFolder) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data");
        EXPECT_STREQ(playerScoresPath().text, "/data/lumenspire/scores");
    }
    // The slash at the end must not be doubled in the path below. This value stays set to the end
    // of the test unless a later ScopedEnv covers it.
    ScopedEnv home("HOME", "/home/player/");
    {
        // A data folder that is not an absolute path is passed over, and the path is built from
        // HOME instead.
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        EXPECT_STREQ(playerScoresPath().text, "/home/player/.local/share/lumenspire/scores");
    }
    // With neither variable to go by, the home folder comes from the user's entry in the password
    // database.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(playerScoresPath().text,
              std::string(user->pw_dir) + "/.local/share/lumenspire/scores");
    // A path too long for any system call is no place at all.
    const std::string deep = "/" + std::string(platform::USER_PATH_CAPACITY, 'd');
    // The folder alone is already one character longer than the capacity, before anything is added
    // to it. The answer must be an empty path, not a shortened one that names another place.
    ScopedEnv tooDeep("XDG_DATA_HOME", deep.c_str());
    EXPECT_TRUE(playerScoresPath().empty());
}

// The runs of generated towers keep a table of their own beside the games', in the same form: a
// row may hold many more towers and a place far beyond the thirty levels, a run's place no more
// than a code can name; each table is read and written under its own name and leaves the other
// alone.
TEST_F(PlayerScoresFile, TheRunsTableIsKeptBesideTheGamesAndReadByItsOwnLimits) {
    const struct {
        ScoreEntry entry;
        bool inGames, inRuns;
    } rows[] = {
        {{900, 20, 30, {2026, 12, 19}}, true, true},
        {{900, 21, 22, {2026, 12, 19}}, false, true},
        {{900, 3, 31, {2026, 12, 19}}, false, true},
        {{900, 961, 961, {2026, 12, 19}}, false, true},
        {{900, 962, 961, {2026, 12, 19}}, false, false},
        {{900, 3, 962, {2026, 12, 19}}, false, false},
        {{900, 3, 0, {2026, 12, 19}}, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.entry.towersCompleted << " " << row.entry.lastLevel);
        EXPECT_EQ(isSoundEntry(row.entry), row.inGames);
        EXPECT_EQ(isSoundEntry(row.entry, SCORE_TABLE_RUNS), row.inRuns);
    }
    EXPECT_NE(std::string(describeScoresProblem(SCORES_TEXT_OUT_OF_RANGE, SCORE_TABLE_RUNS))
                  .find("a place from 1 to 961"),
              std::string::npos);

    const fs::path runs = folder() / "endless-scores";
    EXPECT_STREQ(playerScoresPath(SCORE_TABLE_RUNS).text, runs.c_str());
    RecordedGame recorded = recordPlayerGame({5000, 40, 44, {2026, 12, 19}}, SCORE_TABLE_RUNS);
    EXPECT_TRUE(recorded.kept);
    EXPECT_EQ(readFile(runs), "# Lumenspire best scores of endless towers (written by the game): "
                              "score, towers completed, last place, date\n5000 40 44 2026-12-19\n");
    EXPECT_FALSE(fs::exists(file()));
    recordPlayerGame(game(300, 4));
    EXPECT_EQ(rowsOf(readPlayerScores(SCORE_TABLE_RUNS)), std::vector<std::string>{"5000/44"});
    EXPECT_EQ(rowsOf(readPlayerScores()), std::vector<std::string>{"300/4"});
    // The games' reader finds a run's row out of its range.
    writeTable(readFile(runs));
    testing::internal::CaptureStderr();
    EXPECT_EQ(readPlayerScores().count, 0);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("line 2: it holds a value no game leaves"),
        std::string::npos);
}

// Eight rows written by hand, each way an editor may write them: the next game finds all eight
// and enters the ninth.
TEST_F(PlayerScoresFile, AHandEditedTableKeepsEveryRowThroughTheNextGame) {
    std::vector<std::string> rows;
    for (int32_t score = 900; score >= 200; score -= 100) {
        rows.push_back(std::to_string(score) + " 4 " + std::to_string(score / 100) + " 2026-01-05");
    }
    const auto joined = [&](const std::string& start, const std::string& end) {
        std::string text = start;
        for (const std::string& row : rows) {
            text += row + end;
        }
        return text;
    };
    const struct {
        const char* label;
        std::string text;
    } cases[] = {
        {"a byte-order mark", joined("\xEF\xBB\xBF", "\n")},
        {"CR line ends", joined("", "\r")},
        {"CRLF line ends", joined("", "\r\n")},
        {"a long comment ahead of the rows", joined("# " + std::string(5000, '*') + "\n", "\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeTable(c.text);
        RecordedGame recorded;
        EXPECT_EQ(recordTelling(game(150, 7), recorded), "");
        EXPECT_TRUE(recorded.kept);
        EXPECT_EQ(recorded.row, 8);
        EXPECT_EQ(readBestScores(readFile(file())).table.count, 9);
        EXPECT_FALSE(fs::exists(folder() / "scores.damaged")) << "nothing was skipped";
    }
}

// A line that is no row costs that line only, and not even that: the file as it was is kept
// beside the new table before the first write over it.
TEST_F(PlayerScoresFile, ALineThatIsNoRowIsSkippedAndTheFileAsItWasIsKeptBeside) {
    const std::string damaged = "900 5 12 2026-01-05\n800 4 3 2026-01-06\n800 4 3 the day before\n"
                                "700 1 1 2026-01-07\n";
    writeTable(damaged);
    fs::permissions(file(), fs::perms(0640));
    const std::string skipped = "scores: " + file().string() +
                                ", line 3: " + describeScoresProblem(SCORES_TEXT_NOT_A_ROW) +
                                "; the line is skipped\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(rowsOf(readPlayerScores()), (std::vector<std::string>{"900/12", "800/3", "700/1"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), skipped);

    RecordedGame recorded;
    const fs::path kept = folder() / "scores.damaged";
    EXPECT_EQ(recordTelling(game(850, 20), recorded),
              skipped + "scores: the file " + file().string() + " as it was is kept in " +
                  kept.string() + "\n");
    EXPECT_EQ(recorded.row, 1);
    EXPECT_TRUE(recorded.kept);
    EXPECT_EQ(readFile(kept), damaged);
    EXPECT_EQ(fs::status(kept).permissions(), fs::perms(0640));
    testing::internal::CaptureStderr();
    EXPECT_EQ(rowsOf(readPlayerScores()),
              (std::vector<std::string>{"900/12", "850/20", "800/3", "700/1"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the file is sound again";

    // A later damage is kept beside the first, never over it.
    writeTable("x\n" + readFile(file()));
    EXPECT_NE(recordTelling(game(860, 20), recorded).find("is kept in " + kept.string() + ".2"),
              std::string::npos);
    EXPECT_EQ(readFile(kept), damaged);
    EXPECT_EQ(rowsOf(readPlayerScores()),
              (std::vector<std::string>{"900/12", "860/20", "850/20", "800/3", "700/1"}));
}

TEST_F(PlayerScoresFile, AFileTooLargeToBeATableIsReadForItsFirstMegabyteAndKeptWhole) {
    std::string text = "900 5 12 2026-01-05\n800 4 3 2026-01-06\n";
    while (text.size() < (1u << 20)) {
        text += "# " + std::string(70, '-') + "\n";
    }
    text += "700 1 1 2026-01-07\n";
    writeTable(text);
    const std::string cut = "scores: " + file().string() +
                            " is larger than a table of scores can be; only its first 1048576 "
                            "bytes are read\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(rowsOf(readPlayerScores()), (std::vector<std::string>{"900/12", "800/3"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), cut);
    RecordedGame recorded;
    EXPECT_EQ(recordTelling(game(100, 2), recorded).rfind(cut, 0), 0u);
    EXPECT_TRUE(recorded.kept);
    EXPECT_TRUE(readFile(folder() / "scores.damaged") == text);
}

// What stands in the file's place and cannot be read is not written over: the game loses its
// place in the file, and the thing stays as it was.
TEST_F(PlayerScoresFile, AFileThatCannotBeReadIsNeverReplaced) {
    // The folder inside makes the directory in the file's place non-empty, and shows at the end
    // whether it was touched.
    fs::create_directories(file() / "inner");
    RecordedGame recorded;
    const std::string told = recordTelling(game(400, 8), recorded);
    // Two messages in this order: the first from reading the table, the second from declining to
    // write it.
    EXPECT_EQ(told, "scores: " + file().string() +
                        " is a directory, not a regular file; no scores are read from it\n"
                        "scores: this game is not kept in " +
                        file().string() + ": the file there cannot be read, and would be lost\n");
    // A table that cannot be read counts as empty for the results, so a game of 400 stands first.
    EXPECT_EQ(recorded.row, 0) << "the results still show where it would stand";
    EXPECT_FALSE(recorded.kept);
    EXPECT_TRUE(fs::is_directory(file() / "inner"));

    // The name has to be free before mkfifo can use it, and the directory is not empty, so it is
    // removed with its contents.
    fs::remove_all(file());
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    // Opening a pipe to read normally waits for a writer, and there is none here. If the code
    // waited, the test would hang at this call instead of failing.
    EXPECT_NE(recordTelling(game(400, 8), recorded).find("is a named pipe (FIFO)"),
              std::string::npos)
        << "and a pipe is not waited on";
    EXPECT_TRUE(fs::is_fifo(file()));
}

// A rewrite keeps what the player set on the file: a link stays a link and the file it leads to
// gets the table, the file keeps its mode, and a file marked unreadable or read-only is not
// written over, with the reason. (The tests may run as root: the marks hold for root as well.)
TEST_F(PlayerScoresFile, ARewriteKeepsWhatThePlayerSetOnTheFile) {
    const std::string old = "900 5 12 2026-01-05\n";
    const fs::path elsewhere = data.path() / "elsewhere";
    const struct {
        const char* label;
        std::function<void()> set; // after the table is written with old
        fs::path holder;           // where the table is to be found afterwards
        int32_t row;               // the game's row: the old one is not seen when unreadable
        const char* refusal;       // how the line on standard error ends, or "" when kept
    } cases[] = {
        {"a link to a file elsewhere",
         [&] {
             fs::rename(file(), elsewhere / "mine");
             fs::create_symlink("../elsewhere/mine", file());
         },
         elsewhere / "mine", 1, ""},
        {"a link to a link",
         [&] {
             fs::rename(file(), elsewhere / "mine");
             fs::create_symlink(elsewhere / "mine", elsewhere / "link");
             fs::create_symlink(elsewhere / "link", file());
         },
         elsewhere / "mine", 1, ""},
        {"mode 0644", [&] { fs::permissions(file(), fs::perms(0644)); }, file(), 1, ""},
        {"read-only", [&] { fs::permissions(file(), fs::perms(0444)); }, file(), 1,
         ": it is read-only (mode 0444)\n"},
        {"read-only through a link",
         [&] {
             fs::rename(file(), elsewhere / "mine");
             fs::permissions(elsewhere / "mine", fs::perms(0400));
             fs::create_symlink(elsewhere / "mine", file());
         },
         elsewhere / "mine", 1, ": it is read-only (mode 0400)\n"},
        {"unreadable", [&] { fs::permissions(file(), fs::perms(0200)); }, file(), 0,
         ": the file there cannot be read, and would be lost\n"},
        {"a link in a loop",
         [&] {
             fs::remove(file());
             fs::create_symlink("scores", file());
         },
         file(), 0, ": the file there cannot be read, and would be lost\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::error_code ignored;
        fs::remove_all(folder(), ignored);
        fs::remove_all(elsewhere, ignored);
        fs::create_directories(elsewhere);
        writeTable(old);
        fs::permissions(file(), fs::perms(0640));
        c.set();
        const fs::perms mode = fs::symlink_status(c.holder).permissions();
        RecordedGame recorded;
        const std::string told = recordTelling(game(500, 3), recorded);
        EXPECT_EQ(recorded.row, c.row);
        EXPECT_EQ(recorded.kept, c.refusal[0] == 0) << told;
        const std::string end = c.refusal;
        EXPECT_TRUE(end.empty() ? told.empty()
                                : told.size() > end.size() &&
                                      told.compare(told.size() - end.size(), end.size(), end) == 0)
            << told;
        EXPECT_EQ(fs::symlink_status(c.holder).permissions(), mode);
        if (fs::is_symlink(c.holder)) {
            continue; // the loop stays as it was
        }
        fs::permissions(c.holder, fs::perms(0600), fs::perm_options::add);
        EXPECT_EQ(readBestScores(readFile(c.holder)).table.count, end.empty() ? 2 : 1);
        EXPECT_EQ(fs::is_symlink(file()), c.holder != file());
    }
}

TEST_F(PlayerScoresFile, AnUnwritableFolderCostsTheNewGameOnlyAndSaysWhy) {
    // Tests may run as root, so make the folder impossible rather than forbidden: its parent is
    // a regular file.
    const fs::path blocker = data.path() / "plain-file";
    writeFile(blocker, "not a folder");
    // Covers the fixture's setting until the test ends. A path that goes through a regular file
    // fails with ENOTDIR for root too.
    ScopedEnv badData("XDG_DATA_HOME", blocker.c_str());
    RecordedGame recorded;
    const std::string where = (blocker / "lumenspire").string();
    EXPECT_EQ(recordTelling(game(900, 3), recorded),
              "scores: this game is not kept in " + where + "/scores: cannot make the folder " +
                  where + ": " + std::strerror(ENOTDIR) + "\n");
    EXPECT_EQ(recorded.row, 0) << "the results still show where it would stand";
    EXPECT_FALSE(recorded.kept);
    EXPECT_EQ(readFile(blocker), "not a folder");
    // Reading below the same impossible folder gives an empty table.
    EXPECT_EQ(readPlayerScores().count, 0);
}

// Where a slowed writer tells that it has read the table and written the new one.
int slowWriterTells = -1;

// Two games end at once against one table, the first slowed as a slow disk slows it: between its
// read of the table and the rename of the new one. The second waits for it and enters its row
// into the first one's table, so both rows are kept.
TEST_F(PlayerScoresFile, TwoGamesEndingTogetherBothKeepTheirRows) {
    std::string eight;
    for (int32_t score = 900; score >= 200; score -= 100) {
        eight += std::to_string(score) + " 4 2 2026-01-05\n";
    }
    writeTable(eight);
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    ChildProcess slow([&] {
        close(told[0]);
        slowWriterTells = told[1];
        platform::setBeforeReplaceHook([] {
            const char c = 'w';
            (void)!write(slowWriterTells, &c, 1);
            usleep(500 * 1000);
        });
        _exit(recordPlayerGame(game(650, 7)).kept ? 0 : 1);
    });
    close(told[1]);
    char c = 0;
    const bool written = read(told[0], &c, 1) == 1;
    close(told[0]);
    ASSERT_TRUE(written) << "the first game did not come to its rename";
    ChildProcess quick([] { _exit(recordPlayerGame(game(350, 9)).kept ? 0 : 1); });
    EXPECT_EQ(quick.wait(), 0);
    EXPECT_EQ(slow.wait(), 0);
    const ScoresTextRead read = readBestScores(readFile(file()));
    EXPECT_EQ(rowsOf(read.table),
              (std::vector<std::string>{"900/2", "800/2", "700/2", "650/7", "600/2", "500/2",
                                        "400/2", "350/9", "300/2", "200/2"}));
}

// The best score of the table after n writes of the loop below: each write enters a game one
// point better than the best before it.
BestScores tableAfter(int32_t best) {
    BestScores table;
    for (int32_t score = best; score > 0 && table.count < BEST_SCORE_ROWS; --score) {
        // The level must follow the same formula as in the child's loop below, or the texts would
        // never match. It stays within 1 to 30, which the reader accepts. A best of 12 gives the
        // scores 12 to 3 with levels 13 to 4; a best of 3 gives three rows.
        table.rows[table.count++] = game(score, score % 30 + 1);
    }
    return table;
}

// A child records games as fast as it can and is killed at random moments, between and inside
// its writes: each time, the file holds the table of one whole write, the last one or the one
// before, and nothing torn.
TEST_F(PlayerScoresFile, AWriteKilledAtAnyPointLeavesTheOldTableOrTheNew) {
    std::mt19937 random(20261219);
    // A write takes a millisecond or two: the kills fall anywhere in one.
    std::uniform_int_distribution<int> delay(1000, 12000); // microseconds
    int32_t best = 0;
    int kills = 0;
    for (; kills < 30; ++kills) {
        ChildProcess child([] {
            const BestScores table = readPlayerScores();
            for (int32_t score = table.count > 0 ? table.rows[0].score + 1 : 1;; ++score) {
                recordPlayerGame(game(score, score % 30 + 1));
            }
        });
        ASSERT_GT(child.pid(), 0);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child.pid(), SIGKILL);
        const int status = child.wait();
        ASSERT_TRUE(WIFSIGNALED(status));
        if (!fs::exists(file())) {
            ASSERT_EQ(best, 0) << "the table went missing after kill " << kills;
            continue;
        }
        const std::string text = readFile(file());
        const ScoresTextRead read = readBestScores(text);
        ASSERT_EQ(read.problem, SCORES_TEXT_SOUND) << "kill " << kills << " tore:\n" << text;
        ASSERT_GT(read.table.count, 0);
        const int32_t now = read.table.rows[0].score;
        ASSERT_GE(now, best) << "an older table came back";
        ASSERT_EQ(text, textOf(tableAfter(now))) << "kill " << kills;
        best = now;
    }
    EXPECT_GE(best, BEST_SCORE_ROWS) << "too few writes were made to tell";
    // Only the table and the temporaries of writes cut short, which the next write clears once
    // they are stale.
    for (const auto& entry : fs::directory_iterator(folder())) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "scores" || name == "scores.lock" ||
                    (name.rfind(".scores.", 0) == 0 && name.size() == 14))
            << name;
    }
}

} // namespace
