// The table of best scores: its order, its ties and its ten rows; its text, read as far as it is
// sound; and the player's file, which a damaged file, an unwritable folder or a write killed
// half-way never leaves torn.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <pwd.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "scores/best_scores.h"
#include "scores/player_scores.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// A game told apart from the others of equal score by its level.
ScoreEntry game(int32_t score, int32_t level = 1, int32_t towers = 3) {
    return {score, towers, level, {2026, 12, 19}};
}

BestScores tableOf(const std::vector<ScoreEntry>& rows) {
    BestScores table;
    for (const ScoreEntry& row : rows) {
        table.rows[table.count++] = row;
    }
    return table;
}

// "score/level" of each row, best first.
std::vector<std::string> rowsOf(const BestScores& table) {
    std::vector<std::string> rows;
    for (int32_t i = 0; i < table.count; ++i) {
        rows.push_back(std::to_string(table.rows[i].score) + "/" +
                       std::to_string(table.rows[i].lastLevel));
    }
    return rows;
}

std::string textOf(const BestScores& table) {
    char text[BEST_SCORES_TEXT_CAPACITY];
    return std::string(text, formatBestScores(table, text));
}

std::vector<ScoreEntry> tenGames() {
    std::vector<ScoreEntry> games;
    for (int32_t score = 1000; score >= 100; score -= 100) {
        games.push_back(game(score, 2));
    }
    return games;
}

TEST(BestScores, AGameTakesItsRowBehindEveryOneAsGoodAndTheTableKeepsTen) {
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
        enterGame(table, g);
    }
    EXPECT_EQ(rowsOf(table),
              (std::vector<std::string>{"900/5", "700/2", "700/7", "450/9", "450/12", "300/1",
                                        "300/3", "300/6", "300/10", "50/4"}));
}

TEST(BestScoresText, ATableIsWrittenOneRowALineAndReadBackAsItWas) {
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
    EXPECT_EQ(textOf(read.table), text);

    const BestScores full =
        tableOf(std::vector<ScoreEntry>(10, {2147483647, 20, 30, {9999, 12, 31}}));
    EXPECT_LT(textOf(full).size(), BEST_SCORES_TEXT_CAPACITY);
    EXPECT_EQ(readBestScores(textOf(full)).table.count, 10);
    EXPECT_EQ(readBestScores(textOf(BestScores{})).table.count, 0);
}

TEST(BestScoresText, ADamagedTextIsReadUpToItsFirstUnsoundLine) {
    const std::string good = "500 3 12 2026-01-05\n";
    const struct {
        const char* label;
        std::string text;
        int32_t rows;
        ScoresTextProblem problem;
        int32_t line;
    } cases[] = {
        {"empty", "", 0, SCORES_TEXT_SOUND, 0},
        {"hand edited", "\n  # mine\n\t500  3\t12 2026-01-05  \r\n\n400 1 1 2026-01-06", 2,
         SCORES_TEXT_SOUND, 0},
        {"a short row", good + "400 3 2026-01-05\n" + good, 1, SCORES_TEXT_NOT_A_ROW, 2},
        {"a field too many", good + "400 3 12 2026-01-05 x\n", 1, SCORES_TEXT_NOT_A_ROW, 2},
        {"signs and letters", "+500 3 12 2026-01-05\n", 0, SCORES_TEXT_NOT_A_ROW, 1},
        {"beyond 32 bits", "2147483648 3 12 2026-01-05\n", 0, SCORES_TEXT_NOT_A_ROW, 1},
        {"a date of another shape", good + "400 3 12 2026-1-05\n", 1, SCORES_TEXT_NOT_A_ROW, 2},
        {"a zero byte", std::string("500 3 1\0002 2026-01-05\n", 20), 0, SCORES_TEXT_NOT_A_ROW, 1},
        {"a foreign file", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 0, SCORES_TEXT_NOT_A_ROW, 1},
        {"no score", "0 3 12 2026-01-05\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"21 towers", good + "400 21 12 2026-01-05\n", 1, SCORES_TEXT_OUT_OF_RANGE, 2},
        {"level 0", "400 2 0 2026-01-05\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"level 31", "400 2 31 2026-01-05\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"month 13", "400 2 3 2026-13-05\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"the 29th of February of a common year", "400 2 3 2025-02-29\n", 0,
         SCORES_TEXT_OUT_OF_RANGE, 1},
        {"the 29th of February of a leap year", "400 2 3 2024-02-29\n", 1, SCORES_TEXT_SOUND, 0},
        {"year 0", "400 2 3 0000-02-20\n", 0, SCORES_TEXT_OUT_OF_RANGE, 1},
        {"better than the row before", good + "# x\n600 3 12 2026-01-05\n" + good, 1,
         SCORES_TEXT_OUT_OF_ORDER, 3},
        {"an equal score is in order", good + good, 2, SCORES_TEXT_SOUND, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ScoresTextRead read = readBestScores(c.text);
        EXPECT_EQ(read.table.count, c.rows);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.line, c.line);
        EXPECT_STRNE(describeScoresProblem(read.problem), "");
    }
    std::string eleven;
    for (int i = 0; i < 11; ++i) {
        eleven += good;
    }
    const ScoresTextRead read = readBestScores(eleven);
    EXPECT_EQ(read.table.count, 10);
    EXPECT_EQ(read.problem, SCORES_TEXT_TOO_MANY);
    EXPECT_EQ(read.line, 11);
}

class PlayerScoresFile : public ::testing::Test {
  public:
    void SetUp() override { ASSERT_FALSE(data.path().empty()); }

    fs::path folder() const { return data.path() / "lumenspire"; }
    fs::path file() const { return folder() / "scores"; }

    void writeTable(const std::string& content) {
        fs::create_directories(folder());
        writeFile(file(), content);
    }

    // What a record of the game tells on standard error, and what it did.
    std::string recordTelling(const ScoreEntry& entry, RecordedGame& recorded) {
        testing::internal::CaptureStderr();
        recorded = recordPlayerGame(entry);
        return testing::internal::GetCapturedStderr();
    }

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
    EXPECT_EQ(names, std::vector<std::string>{"scores"}) << "no temporary file is left";
}

// The folder is found as the settings' is (tests/settings_test.cpp), from the data folder.
TEST(PlayerScoresPath, FollowsTheUsersDataFolder) {
    {
        ScopedEnv xdg("XDG_DATA_HOME", "/data");
        EXPECT_STREQ(playerScoresPath().text, "/data/lumenspire/scores");
    }
    ScopedEnv home("HOME", "/home/player/");
    {
        ScopedEnv xdg("XDG_DATA_HOME", "relative/data");
        EXPECT_STREQ(playerScoresPath().text, "/home/player/.local/share/lumenspire/scores");
    }
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv noHome("HOME", nullptr);
    EXPECT_EQ(playerScoresPath().text,
              std::string(user->pw_dir) + "/.local/share/lumenspire/scores");
    // A path too long for any system call is no place at all.
    const std::string deep = "/" + std::string(platform::USER_PATH_CAPACITY, 'd');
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

TEST_F(PlayerScoresFile, ADamagedFileIsReadAsFarAsItIsSoundAndTheNextGameDropsTheRest) {
    writeTable("900 5 12 2026-01-05\n800 4 3 2026-01-06\n800 4 3 the day before\n700 1 1 "
               "2026-01-07\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(rowsOf(readPlayerScores()), (std::vector<std::string>{"900/12", "800/3"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "scores: " + file().string() +
                  ", line 3: " + describeScoresProblem(SCORES_TEXT_NOT_A_ROW) +
                  "; the table is read up to the line before it and the rest is dropped\n");

    RecordedGame recorded;
    EXPECT_NE(recordTelling(game(850, 20), recorded).find(", line 3: "), std::string::npos);
    EXPECT_EQ(recorded.row, 1);
    EXPECT_TRUE(recorded.kept);
    testing::internal::CaptureStderr();
    EXPECT_EQ(rowsOf(readPlayerScores()), (std::vector<std::string>{"900/12", "850/20", "800/3"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the file is sound again";
}

TEST_F(PlayerScoresFile, AFileTooLargeToBeATableIsReadForItsFirstRows) {
    std::string text = "900 5 12 2026-01-05\n800 4 3 2026-01-06\n";
    while (text.size() < 5000) {
        text += "# " + std::string(70, '-') + "\n";
    }
    writeTable(text + "700 1 1 2026-01-07\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(rowsOf(readPlayerScores()), (std::vector<std::string>{"900/12", "800/3"}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "scores: " + file().string() +
                  " is larger than a table of scores can be; only its first 4096 bytes are read\n");
}

// What stands in the file's place and cannot be read is not written over: the game loses its
// place in the file, and the thing stays as it was.
TEST_F(PlayerScoresFile, AFileThatCannotBeReadIsNeverReplaced) {
    fs::create_directories(file() / "inner");
    RecordedGame recorded;
    const std::string told = recordTelling(game(400, 8), recorded);
    EXPECT_EQ(told, "scores: " + file().string() +
                        " is a directory, not a regular file; no scores are read from it\n"
                        "scores: this game is not kept in " +
                        file().string() + ": the file there cannot be read, and would be lost\n");
    EXPECT_EQ(recorded.row, 0) << "the results still show where it would stand";
    EXPECT_FALSE(recorded.kept);
    EXPECT_TRUE(fs::is_directory(file() / "inner"));

    fs::remove_all(file());
    ASSERT_EQ(mkfifo(file().c_str(), 0600), 0);
    EXPECT_NE(recordTelling(game(400, 8), recorded).find("is a named pipe (FIFO)"),
              std::string::npos)
        << "and a pipe is not waited on";
    EXPECT_TRUE(fs::is_fifo(file()));
}

TEST_F(PlayerScoresFile, AnUnwritableFolderCostsTheNewGameOnlyAndSaysWhy) {
    // Tests may run as root, so make the folder impossible rather than forbidden: its parent is
    // a regular file.
    const fs::path blocker = data.path() / "plain-file";
    writeFile(blocker, "not a folder");
    ScopedEnv badData("XDG_DATA_HOME", blocker.c_str());
    RecordedGame recorded;
    const std::string where = (blocker / "lumenspire").string();
    EXPECT_EQ(recordTelling(game(900, 3), recorded),
              "scores: this game is not kept in " + where + "/scores: cannot make the folder " +
                  where + ": " + std::strerror(ENOTDIR) + "\n");
    EXPECT_EQ(recorded.row, 0) << "the results still show where it would stand";
    EXPECT_FALSE(recorded.kept);
    EXPECT_EQ(readFile(blocker), "not a folder");
    EXPECT_EQ(readPlayerScores().count, 0);
}

// The best score of the table after n writes of the loop below: each write enters a game one
// point better than the best before it.
BestScores tableAfter(int32_t best) {
    BestScores table;
    for (int32_t score = best; score > 0 && table.count < BEST_SCORE_ROWS; --score) {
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
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const BestScores table = readPlayerScores();
            for (int32_t score = table.count > 0 ? table.rows[0].score + 1 : 1;; ++score) {
                recordPlayerGame(game(score, score % 30 + 1));
            }
        }
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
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
        EXPECT_TRUE(name == "scores" || (name.rfind(".scores.", 0) == 0 && name.size() == 14))
            << name;
    }
}

} // namespace
