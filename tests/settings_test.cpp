/*
 * Checks how the launcher's choices travel between a Settings object and a text store of
 * NAME=VALUE lines, and how a size index becomes screen dimensions and scales. The store tests
 * point XDG_CONFIG_HOME at a temporary folder, plant a good, damaged or missing store there, call
 * the load and save functions or the platform's reads and writes, then look at the settings, the
 * files and standard error. The settings object is shared by these tests, so the fixture resets it
 * before each one. Several tests also fill it with wrong values before a load, so that a load that
 * does nothing is caught. The path and display profile tests stand apart and use no fixture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <pwd.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/os/settings_store.h"
#include "settings/settings.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The settings that the store is read into and written from, as the launcher holds them.
Settings settings;

// Gives each test its own configuration folder, as GoogleTest builds a new fixture object per
// test. The helpers work on the files directly, without the platform's reader or writer, so a
// mistake shared by those two cannot hide itself.
class SettingsStore : public ::testing::Test {
  public:
    // A fatal failure here keeps the test body from running. That matters because an empty config
    // path would make folder() the relative path "lumenspire", and the tests would then write and
    // delete in the working directory.
    void SetUp() override {
        ASSERT_FALSE(config.path().empty());
        settings = Settings{};
    }

    // Public, like the other helpers, because the damage lambdas further down reach them through a
    // SettingsStore&. From a derived test class, protected members could not be used through a
    // reference to the base.
    fs::path folder() const { return config.path() / "lumenspire"; }
    fs::path store() const { return folder() / "settings"; }

    // Makes the folder first, since a test starts without one. The content goes in as given, with
    // no newline added, so a test can plant a last line that is not ended.
    void writeStore(const std::string& content) {
        fs::create_directories(folder());
        writeFile(store(), content);
    }

    // The NAME=VALUE lines of the store, comments left out.
    std::vector<std::string> storedLines() const {
        // The lines keep the order they have in the file, so comparing the whole vector checks the
        // order of the names as well as their values.
        std::vector<std::string> lines;
        std::istringstream text(readFile(store()));
        for (std::string line; std::getline(text, line);) {
            if (!line.empty() && line[0] != '#') {
                lines.push_back(line);
            }
        }
        return lines;
    }

    // A directory iterator gives entries in no fixed order, so a test that expects more than one
    // name has to sort the result before comparing.
    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder())) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

    // Must stay declared before xdg: members are initialised in the order of their declaration,
    // and xdg takes its value from config.path().
    TempFolder config;
    ScopedEnv xdg{"XDG_CONFIG_HOME", config.path().c_str()};
};

// Wraps the platform's read so that a missing value compares as nullopt. The starting 12345 is a
// marker: when the read reports failure, the variable must still hold it, so callers may pass in a
// default and ignore the result.
std::optional<int32_t> stored(const char* name) {
    int32_t value = 12345;
    if (!platform::readStoredValue(name, value)) {
        EXPECT_EQ(value, 12345) << name << ": a failed read must leave the value alone";
        return std::nullopt;
    }
    return value;
}

TEST_F(SettingsStore, FirstRunStartsAtSmallestModeAndSavesZeros) {
    // Asked before anything has been written, so the path must be worked out without the file or
    // its folder being there.
    EXPECT_EQ(platform::settingsStorePath(), store().string());
    loadSettings(settings);
    EXPECT_EQ(settings.resolutionIndex, 0);
    EXPECT_EQ(settings.colorDepth, 16);
    EXPECT_EQ(settings.filtering, 0);

    // The store holds a code for the depth, not the depth itself: 16 bits is saved as 0, 24 as 1
    // and 32 as 2.
    saveSettings(settings);
    EXPECT_EQ(storedLines(),
              (std::vector<std::string>{"LS_SIZE=0", "LS_COLORS=0", "LS_FILTERING=0",
                                        "LS_WINDOWED=0", "LS_MUTED=0", "LS_MARKS=0"}));
    struct stat status {};
    ASSERT_EQ(stat(folder().c_str(), &status), 0);
    // st_mode carries the file type too, so it is masked down to the permission bits. 0700 means
    // the folder made by the save is open to its owner alone.
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings"}) << "no temporary file is left";
}

TEST_F(SettingsStore, ChoicesSurviveTheRoundTrip) {
    const struct {
        int32_t size, depth, filter;
        const char* colorsLine;
    } cases[] = {
        {1, 24, 1, "LS_COLORS=1"},
        {2, 32, 2, "LS_COLORS=2"},
        {0, 16, 0, "LS_COLORS=0"},
    };
    // The last case goes back to zeros after larger values, which shows that a save replaces the
    // old lines and does not add to them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.colorsLine);
        settings = {c.size, c.depth, c.filter};
        saveSettings(settings);
        EXPECT_EQ(storedLines().at(1), c.colorsLine);
        // Each field gets a value other than the saved one, so a match after the load proves the
        // load wrote it. The depth is still one of the known ones: a saved 24 is preset to 32, a
        // saved 16 or 32 to 24.
        settings = {7, c.depth == 24 ? 32 : 24, 5};
        loadSettings(settings);
        EXPECT_EQ(settings.resolutionIndex, c.size);
        EXPECT_EQ(settings.colorDepth, c.depth);
        EXPECT_EQ(settings.filtering, c.filter);
    }
}

// The window, sound and colour-mark switches ride along: a store without them (an older game's)
// is the whole display with sound and no marks, only a stored 1 turns a switch on, and a store
// with them still leads with the launcher's three, read as before.
TEST_F(SettingsStore, TheSwitchesAreOnOnlyForAStoredOneAndFollowTheLaunchersThree) {
    const struct {
        const char* label;
        const char* switches; // the store's lines after the launcher's three
        int32_t windowed, muted, marks;
    } stores[] = {
        {"an older game's", "", 0, 0, 0},
        {"windowed", "LS_WINDOWED=1\n", 1, 0, 0},
        {"muted, in any order", "LS_MUTED=1\nLS_WINDOWED=0\n", 0, 1, 0},
        {"marked", "LS_MARKS=1\n", 0, 0, 1},
        {"all three", "LS_MARKS=1\nLS_MUTED=1\nLS_WINDOWED=1\n", 1, 1, 1},
        {"other numbers are off", "LS_WINDOWED=7\nLS_MUTED=-1\nLS_MARKS=2\n", 0, 0, 0},
        {"damaged", "LS_WINDOWED=x\nLS_MUTED=1\nLS_MARKS=on\n", 0, 1, 0},
    };
    for (const auto& c : stores) {
        SCOPED_TRACE(c.label);
        writeStore(std::string("LS_SIZE=2\nLS_COLORS=1\nLS_FILTERING=2\n") + c.switches);
        settings = {};
        // 5 is neither on nor off, so a switch that the store does not name must be set to 0 by
        // the load and cannot just be left as it was.
        settings.windowed = settings.muted = settings.colourMarks = 5;
        loadSettings(settings);
        EXPECT_EQ(settings.resolutionIndex, 2);
        EXPECT_EQ(settings.colorDepth, 24);
        EXPECT_EQ(settings.filtering, 2);
        EXPECT_EQ(settings.windowed, c.windowed);
        EXPECT_EQ(settings.muted, c.muted);
        EXPECT_EQ(settings.colourMarks, c.marks);
        saveSettings(settings);
        // Saving tidies what was read. The names come out in one fixed order whatever order they
        // were read in, and a switch with an odd number is written as it was understood:
        // LS_WINDOWED=7 loads as 0 and goes back as LS_WINDOWED=0.
        EXPECT_EQ(storedLines(),
                  (std::vector<std::string>{"LS_SIZE=2", "LS_COLORS=1", "LS_FILTERING=2",
                                            "LS_WINDOWED=" + std::to_string(c.windowed),
                                            "LS_MUTED=" + std::to_string(c.muted),
                                            "LS_MARKS=" + std::to_string(c.marks)}));
        // What reads only the launcher's names finds them as it always did.
        EXPECT_EQ(stored("LS_SIZE"), 2);
        EXPECT_EQ(stored("LS_COLORS"), 1);
        EXPECT_EQ(stored("LS_FILTERING"), 2);
    }
}

// A colour code outside 0 to 2 leaves the depth the settings already had, unlike a missing code,
// which gives 16. With 32 before the load and LS_COLORS=5 in the store, the depth stays 32 and the
// save writes LS_COLORS=2. The filtering number has no such check: 9 is loaded and saved as 9.
TEST_F(SettingsStore, UnknownColourCodeKeepsTheDepthAndOddFilteringIsKept) {
    const struct {
        int32_t depthBefore;
        const char* colorsLine;
    } cases[] = {{32, "LS_COLORS=2"}, {24, "LS_COLORS=1"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.depthBefore);
        writeStore("LS_SIZE=1\nLS_COLORS=5\nLS_FILTERING=9\n");
        settings.colorDepth = c.depthBefore;
        loadSettings(settings);
        EXPECT_EQ(settings.resolutionIndex, 1);
        EXPECT_EQ(settings.colorDepth, c.depthBefore);
        EXPECT_EQ(settings.filtering, 9);
        saveSettings(settings);
        EXPECT_EQ(storedLines(),
                  (std::vector<std::string>{"LS_SIZE=1", c.colorsLine, "LS_FILTERING=9",
                                            "LS_WINDOWED=0", "LS_MUTED=0", "LS_MARKS=0"}));
    }
}

// Values that would not read back are refused with the reason, and the old store stands.
TEST_F(SettingsStore, ValuesThatWouldNotReadBackAreRefusedAndTheStoreStands) {
    static char longNames[64][80];
    platform::StoredValue many[64];
    for (int i = 0; i < 64; ++i) {
        // LS_ and 76 digits make 79 characters, which with the ending zero fill the 80-byte buffer
        // exactly; a wider number would be cut short and the names could become equal. Long names
        // reach the size limit with few values: 64 lines of name, equals sign, number and newline
        // come to 5302 bytes and are refused, while the first 40 come to 3310 and fit.
        std::snprintf(longNames[i], sizeof longNames[i], "LS_%076d", i);
        many[i] = {longNames[i], i};
    }
    const platform::StoredValue twice[] = {{"LS_SIZE", 1}, {"LS_SIZE", 2}};
    const platform::StoredValue badName[] = {{"LS SIZE", 1}};
    const struct {
        const platform::StoredValue* values;
        int count;
        const char* why;
    } cases[] = {
        {twice, 2, "the name LS_SIZE twice"},
        {badName, 1, "a name that cannot be stored"},
        {many, 64, "more than the store holds"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Planted anew for each case, so that the last check shows this refusal left the file
        // alone.
        writeStore("LS_SIZE=2\n");
        std::string why;
        EXPECT_FALSE(platform::writeStoredValues(c.values, c.count, &why));
        // rfind with position 0 matches at the start of the string and nowhere else, so this is a
        // test for the prefix. The reason may go on with more detail.
        EXPECT_EQ(why.rfind(c.why, 0), 0u) << why;
        EXPECT_EQ(storedLines(), std::vector<std::string>{"LS_SIZE=2"});
    }
    // As many as fit are written whole.
    EXPECT_TRUE(platform::writeStoredValues(many, 40));
    EXPECT_EQ(storedLines().size(), 40u);
    EXPECT_EQ(stored(longNames[39]), 39);
}

// A line that cannot be used costs its own name and no other: the remaining names still read. A
// name that appears twice counts as missing even when both lines agree or just one is good, since
// nothing tells which was meant.
TEST_F(SettingsStore, DamagedContentReadsAsMissing) {
    using V = std::optional<int32_t>;
    const V none;
    const struct {
        const char* label;
        // A std::string and not a char pointer, because two cases contain zero bytes. Those pass
        // their length, 12 and 24, as the text would otherwise end at the first zero. In "\0002"
        // the octal escape takes three digits at most, so it is a zero byte followed by the
        // character 2.
        std::string content;
        // What each name must read as. Numbers are decimal and must fit 32 bits: 2147483647 is
        // read, 2147483648 is missing and not wrapped or clamped. A plus sign, leading zeros,
        // blanks around name and value, carriage returns and a last line without a newline are
        // accepted, so +007 gives 7.
        V size, colors, filtering;
    } cases[] = {
        {"empty file", "", none, none, none},
        {"binary junk", std::string("\x01\xff\x00\x7f junk\n\x00\x00", 12), none, none, none},
        {"junk beside a good line", "what is this\n=3\nLS_COLORS\nLS_SIZE=2\n", 2, none, none},
        {"not whole numbers", "LS_SIZE=2.5\nLS_COLORS=abc\nLS_FILTERING=\n", none, none, none},
        {"trailing junk", "LS_SIZE=2x\nLS_COLORS=0x1\nLS_FILTERING=1 2\n", none, none, none},
        {"bare signs", "LS_SIZE=-\nLS_COLORS=+\nLS_FILTERING=--1\n", none, none, none},
        {"beyond 32 bits",
         "LS_SIZE=2147483648\nLS_COLORS=-2147483649\nLS_FILTERING=99999999999999999999\n", none,
         none, none},
        {"the 32-bit limits", "LS_SIZE=2147483647\nLS_COLORS=-2147483648\nLS_FILTERING=+007\n",
         2147483647, INT32_MIN, 7},
        {"a key named twice", "LS_SIZE=1\nLS_COLORS=2\nLS_SIZE=1\n", none, 2, none},
        {"a bad and a good line of one key", "LS_FILTERING=x\nLS_FILTERING=1\n", none, none, none},
        {"a zero byte in a value", std::string("LS_SIZE=1\0002\nLS_COLORS=1\n", 24), none, 1, none},
        {"names are exact", "ls_size=1\nLS_COLORS2=1\nXLS_FILTERING=1\n", none, none, none},
        {"commented out", "# LS_SIZE=1\n#LS_COLORS=1\n", none, none, none},
        {"hand edited", "  LS_SIZE = 2 \r\n\n\tLS_COLORS=1\r\nLS_FILTERING=2", 2, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        writeStore(c.content);
        EXPECT_EQ(stored("LS_SIZE"), c.size);
        EXPECT_EQ(stored("LS_COLORS"), c.colors);
        EXPECT_EQ(stored("LS_FILTERING"), c.filtering);
    }
}

// What stands in the store's place and cannot be read gives the first start's choices, says why,
// and is left as it was: the launcher's save as it closes does not write over it.
TEST_F(SettingsStore, AStoreThatCannotBeReadGivesTheFirstChoicesAndIsLeftAsItWas) {
    const std::string path = store().string();
    const struct {
        const char* label;
        // Takes the fixture as an argument because the table is built once, while the damage is
        // done later, when the loop has cleared the folder for that case.
        std::function<void(SettingsStore&)> damage;
        std::string why; // of the load's line on standard error; "" for none
    } cases[] = {
        {"a directory in its place",
         [](SettingsStore& t) { fs::create_directories(t.store() / "inner"); },
         path + " is a directory, not a regular file"},
        {"a pipe in its place",
         [](SettingsStore& t) {
             fs::create_directories(t.folder());
             ASSERT_EQ(mkfifo(t.store().c_str(), 0600), 0);
         },
         path + " is a named pipe (FIFO), not a regular file"},
        {"a link to itself",
         [](SettingsStore& t) {
             fs::create_directories(t.folder());
             fs::create_symlink(t.store(), t.store());
         },
         path + " cannot be read: " + std::strerror(ELOOP)},
        // Tests may run as root: the mark holds for root as well.
        {"marked unreadable",
         [](SettingsStore& t) {
             t.writeStore("LS_SIZE=2\nLS_COLORS=1\nLS_FILTERING=2\nLS_WINDOWED=1\n");
             // 0200 leaves the owner write permission without read, so a save that looked at the
             // write permission alone would go ahead and replace choices that were not read.
             fs::permissions(t.store(), fs::perms(0200));
         },
         path + " cannot be read: " + std::strerror(EACCES)},
        {"the game's folder is a file",
         [](SettingsStore& t) { writeFile(t.folder(), "LS_SIZE=2\n"); }, ""},
        {"an absurdly large file",
         [](SettingsStore& t) {
             t.writeStore("LS_SIZE=2\nLS_COLORS=1\nLS_FILTERING=2\n");
             // 256u << 20 is 268435456 bytes. The good lines at the start must not be used: the
             // reads below expect nothing from this file.
             fs::resize_file(t.store(), 256u << 20); // sparse: cheap to make, slow to swallow
         },
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::error_code ignored;
        // Clears what the last case left, which may be a plain file where the folder belongs. The
        // form with an error code is used so that a failure here does not throw.
        fs::remove_all(folder(), ignored);
        c.damage(*this);
        EXPECT_EQ(stored("LS_SIZE"), std::nullopt);
        EXPECT_EQ(stored("LS_COLORS"), std::nullopt);
        EXPECT_EQ(stored("LS_FILTERING"), std::nullopt);
        // Looks at the entry itself and does not follow links, which for the link to itself would
        // fail. It is taken before the load and compared after the save, so it covers both.
        const fs::file_status before = fs::symlink_status(store());
        // Far from the first start's choices in each field, so the 0, 16, 0 and 0 expected below
        // must come from the load.
        settings = {2, 32, 2};
        settings.windowed = 1;
        testing::internal::CaptureStderr();
        loadSettings(settings);
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(told, c.why.empty() ? ""
                                      : "settings: " + c.why +
                                            "; the game starts with the first start's choices "
                                            "and leaves the file as it is\n");
        EXPECT_EQ(settings.resolutionIndex, 0);
        EXPECT_EQ(settings.colorDepth, 16);
        EXPECT_EQ(settings.filtering, 0);
        EXPECT_EQ(settings.windowed, 0);
        // The save's message is captured in every case, also where it is not checked, to keep it
        // out of the test's output.
        testing::internal::CaptureStderr();
        saveSettings(settings);
        const std::string saved = testing::internal::GetCapturedStderr();
        if (c.why.empty()) {
            continue; // the damage is no file of the player's: it may be replaced
        }
        EXPECT_NE(saved.find("the game's choices are not saved in " + path + ": "),
                  std::string::npos)
            << saved;
        // Type and permissions together tell whether the directory, pipe, link or marked file is
        // still there, without opening it. Opening the pipe to read could block the test.
        EXPECT_EQ(fs::symlink_status(store()).type(), before.type());
        EXPECT_EQ(fs::symlink_status(store()).permissions(), before.permissions());
    }
}

// A rewrite keeps what the player set on the file: through a link the file it leads to gets the
// choices, the file keeps its mode, and one marked read-only is not written over.
TEST_F(SettingsStore, ARewriteKeepsWhatThePlayerSetOnTheFile) {
    const fs::path elsewhere = config.path() / "dotfiles";
    fs::create_directories(elsewhere);
    writeFile(elsewhere / "lumenspire-settings", "LS_SIZE=1\n");
    fs::permissions(elsewhere / "lumenspire-settings", fs::perms(0644));
    fs::create_directories(folder());
    // The link is relative, so it counts from the folder that holds it: lumenspire/../dotfiles. A
    // save that resolved it against the working directory would miss the file.
    fs::create_symlink("../dotfiles/lumenspire-settings", store());
    loadSettings(settings);
    EXPECT_EQ(settings.resolutionIndex, 1);
    settings.resolutionIndex = 2;
    saveSettings(settings);
    // Writing a temporary file and renaming it over the store's own path would replace the link
    // with a plain file. The rename has to land on the file the link leads to.
    EXPECT_TRUE(fs::is_symlink(store()));
    // status follows the link, so this is the mode of the file in dotfiles. A new file put in its
    // place has to be given 0644 again.
    EXPECT_EQ(fs::status(store()).permissions(), fs::perms(0644));
    EXPECT_EQ(stored("LS_SIZE"), 2);

    // A rename needs write permission on the folder and not on the file it replaces, and root may
    // write to the file regardless. The refusal therefore has to come from looking at the mode
    // itself.
    fs::permissions(elsewhere / "lumenspire-settings", fs::perms(0444));
    settings.resolutionIndex = 0;
    testing::internal::CaptureStderr();
    saveSettings(settings);
    // The path in the message is the link's text joined to the store's folder, with the ".." left
    // in, so the player sees which file is meant.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "settings: the game's choices are not saved in " + store().string() +
                  ": cannot replace " + (folder() / "../dotfiles/lumenspire-settings").string() +
                  ": it is read-only (mode 0444)\n");
    EXPECT_EQ(stored("LS_SIZE"), 2);
}

TEST_F(SettingsStore, AFailedWriteLeavesThePreviousStoreAndNoLitter) {
    settings = {2, 24, 1};
    saveSettings(settings);
    const std::string before = readFile(store());

    // The folder is fine but the file cannot grow past a few bytes.
    rlimit oldLimit{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &oldLimit), 0);
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process. With the
    // signal ignored the write fails with an error instead, so this has to be in place before the
    // limit drops.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit tiny = oldLimit;
    // The soft limit alone is lowered; the hard one stays, as a process without privileges could
    // not raise it again. Even the single line LS_SIZE=0 with its newline is 10 bytes, so 8 cannot
    // hold the new store.
    tiny.rlim_cur = 8;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tiny), 0);
    const platform::StoredValue values[] = {{"LS_SIZE", 0}, {"LS_COLORS", 0}};
    const bool written = platform::writeStoredValues(values, 2);
    // Put back before the first check, because the limit binds the whole process, including test
    // output that goes to a file. The limit is lifted before the signal handler returns, so no
    // write can meet the signal in between.
    setrlimit(RLIMIT_FSIZE, &oldLimit);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    EXPECT_EQ(readFile(store()), before);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings"});
}

// A folder where the file should be: the write fails, leaves it alone and says why; the launcher's
// choices, lost, are reported on standard error with the store's path.
TEST_F(SettingsStore, AStoreThatCannotBeReplacedFailsCleanlyAndSaysWhy) {
    // The inner folder makes the directory non-empty, and finding it afterwards shows that nothing
    // was cleared away to make room.
    fs::create_directories(store() / "inner");
    const platform::StoredValue values[] = {{"LS_SIZE", 1}};
    std::string why;
    EXPECT_FALSE(platform::writeStoredValues(values, 1, &why));
    EXPECT_EQ(why,
              "cannot replace " + store().string() + ": it is a directory, not a regular file");
    EXPECT_TRUE(fs::is_directory(store() / "inner"));
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"settings"});

    testing::internal::CaptureStderr();
    // Goes through the launcher's save with the same obstacle, so its message must carry the very
    // reason the platform call gave above.
    saveSettings(settings);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "settings: the game's choices are not saved in " + store().string() + ": " + why +
                  "\n");
    EXPECT_TRUE(fs::is_directory(store() / "inner"));
}

// A write killed between its temporary file and the rename leaves the temporary behind; the next
// write clears such leftovers once they are older than any write still under way could be.
TEST_F(SettingsStore, LeftoversOfAnInterruptedWriteAreClearedByTheNextOne) {
    fs::create_directories(folder());
    // Two minutes is past the age at which a leftover counts as abandoned. The clock is the file
    // system library's own, so the value can be handed to last_write_time without conversion.
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(2);
    for (const char* name : {".settings.a1B2c3", ".settings.Zz9Yy8", ".settings.fresh1",
                             ".settings.toolong7", "notes"}) {
        writeFile(folder() / name, "LS_SIZE=1\n");
        // Names that are cleared have ".settings." and six characters after it. fresh1 fits but
        // keeps its present time, toolong7 has eight characters and notes lacks the prefix, so the
        // first two names alone should go.
        if (std::string(name) != ".settings.fresh1") {
            fs::last_write_time(folder() / name, old);
        }
    }
    // Fits the name and the age but is a directory, so the clearing must look at the type as well.
    fs::create_directory(folder() / ".settings.dir123");
    fs::last_write_time(folder() / ".settings.dir123", old);

    const platform::StoredValue values[] = {{"LS_SIZE", 2}};
    ASSERT_TRUE(platform::writeStoredValues(values, 1));
    std::vector<std::string> names = folderEntries();
    std::sort(names.begin(), names.end());
    // What is not one of our temporaries, or may belong to a write under way, is left alone.
    EXPECT_EQ(names, (std::vector<std::string>{".settings.dir123", ".settings.fresh1",
                                               ".settings.toolong7", "notes", "settings"}));
}

TEST_F(SettingsStore, AnUnwritableFolderLosesTheChoicesAndSaysWhereAndWhy) {
    // Tests may run as root, so make the folder impossible rather than forbidden: its parent is
    // a regular file.
    const fs::path blocker = config.path() / "plain-file";
    writeFile(blocker, "not a folder");
    // From here the platform calls look below a regular file, where no folder can be made, while
    // the fixture's store() still names the usual place. The expected paths are therefore built
    // from blocker.
    ScopedEnv badConfig("XDG_CONFIG_HOME", blocker.c_str());
    const platform::StoredValue values[] = {{"LS_SIZE", 1}};
    std::string why;
    EXPECT_FALSE(platform::writeStoredValues(values, 1, &why));
    const std::string folder = (blocker / "lumenspire").string();
    EXPECT_EQ(why, "cannot make the folder " + folder + ": " + std::strerror(ENOTDIR));
    settings = {2, 24, 2};
    testing::internal::CaptureStderr();
    saveSettings(settings);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "settings: the game's choices are not saved in " + folder + "/settings: " + why +
                  "\n");
    // The failed save does not touch the file system, so a load finds no store and puts the first
    // start's choices over 2, 24 and 2.
    loadSettings(settings);
    EXPECT_EQ(settings.resolutionIndex, 0);
    EXPECT_EQ(settings.colorDepth, 16);
    EXPECT_EQ(settings.filtering, 0);
    EXPECT_EQ(readFile(blocker), "not a folder");
}

TEST_F(SettingsStore, MissingParentFoldersAreMade) {
    // Neither a nor b exists, so the write has to make a, b and lumenspire in turn before it can
    // place the file.
    ScopedEnv deeper("XDG_CONFIG_HOME", (config.path() / "a" / "b").c_str());
    const platform::StoredValue values[] = {{"LS_SIZE", 2}};
    ASSERT_TRUE(platform::writeStoredValues(values, 1));
    EXPECT_EQ(stored("LS_SIZE"), 2);
}

TEST_F(SettingsStore, NamesThatCannotBeReadBackAreRefused) {
    // The first value of each pair is good and the second spoils it: a repeated name, an equals
    // sign or a newline that would split the line wrongly, an empty name, a null one. The good
    // value must not be written alone, so the names have to be checked before the file is made.
    const platform::StoredValue cases[][2] = {
        {{"LS_SIZE", 1}, {"LS_SIZE", 2}},    {{"LS_SIZE", 1}, {"BAD=NAME", 2}},
        {{"LS_SIZE", 1}, {"TWO\nLINES", 2}}, {{"LS_SIZE", 1}, {"", 2}},
        {{"LS_SIZE", 1}, {nullptr, 2}},
    };
    for (const auto& values : cases) {
        EXPECT_FALSE(platform::writeStoredValues(values, 2));
        EXPECT_FALSE(fs::exists(store()));
    }
}

TEST(SettingsStorePath, FollowsTheUsersConfigurationFolder) {
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    // Copied into a string at once, because getpwuid returns storage that a later call may
    // overwrite, and finding the store's path may need the same lookup.
    const std::string account = std::string(user->pw_dir) + "/.config/lumenspire/settings";
    const char* unset = nullptr;
    // An absolute XDG_CONFIG_HOME wins; an empty or relative one is passed over for HOME with
    // .config added. HOME must be absolute too, or the home folder of the user's account entry is
    // taken. A slash at the end of HOME is not doubled: /home/player/ gives /home/player/.config.
    const struct {
        const char* xdg;
        const char* home;
        std::string expected;
    } cases[] = {
        {"/cfg", "/home/player", "/cfg/lumenspire/settings"},
        {"", "/home/player", "/home/player/.config/lumenspire/settings"},
        {"relative/cfg", "/home/player", "/home/player/.config/lumenspire/settings"},
        {unset, "/home/player/", "/home/player/.config/lumenspire/settings"},
        {unset, unset, account},
        {unset, "", account},
        {unset, "relative", account},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Both variables are set for each case, since either may be present in the environment the
        // tests run in and would change the answer.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        ScopedEnv home("HOME", c.home);
        EXPECT_EQ(platform::settingsStorePath(), c.expected);
    }
}

// The fade quad is 16 units on a side, so its scale is the screen size divided by 16: 640 / 16 =
// 40 and 600 / 16 = 37.5. These values are exact in a float, which is why the products can be
// compared for equality.
TEST(DisplayProfiles, EachSizeSetsItsScalesAndTheFadeQuadCoversTheScreen) {
    const struct {
        int32_t index, width, height;
        float spriteX, spriteY, fadeX, fadeY;
    } cases[] = {
        {0, 640, 480, 0.625f, 0.472f, 40.0f, 30.0f},
        {1, 800, 600, 0.781f, 0.588f, 50.0f, 37.5f},
        {2, 1024, 768, 0.998f, 0.753f, 64.0f, 48.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        DisplayProfile displayProfile;
        selectDisplayProfile(c.index, displayProfile);
        EXPECT_EQ(displayProfile.screenWidth, c.width);
        EXPECT_EQ(displayProfile.screenHeight, c.height);
        // EXPECT_EQ compares floats exactly, so the table must hold these same literals; a scale
        // worked out at run time could differ in the last bit.
        EXPECT_EQ(displayProfile.spriteScale.x, c.spriteX);
        EXPECT_EQ(displayProfile.spriteScale.y, c.spriteY);
        EXPECT_EQ(displayProfile.fadeScale.x, c.fadeX);
        EXPECT_EQ(displayProfile.fadeScale.y, c.fadeY);
        EXPECT_EQ(16.0f * displayProfile.fadeScale.x,
                  static_cast<float>(displayProfile.screenWidth));
        EXPECT_EQ(16.0f * displayProfile.fadeScale.y,
                  static_cast<float>(displayProfile.screenHeight));
    }
}

TEST(DisplayProfiles, AnIndexOutsideTheTableSelectsNothing) {
    // 3 is the first index past the table and -1 the last before it. The two extremes catch a
    // check that does arithmetic on the index and overflows.
    for (int32_t index : {3, -1, INT32_MAX, INT32_MIN}) {
        SCOPED_TRACE(index);
        DisplayProfile displayProfile;
        selectDisplayProfile(index, displayProfile);
        // With no size selected the profile reads 9999 by 9999 with zero scales, which matches no
        // row of the table, so a caller can tell that nothing was chosen.
        EXPECT_EQ(displayProfile.screenWidth, 9999);
        EXPECT_EQ(displayProfile.screenHeight, 9999);
        EXPECT_EQ(displayProfile.spriteScale.x, 0.0f);
        EXPECT_EQ(displayProfile.spriteScale.y, 0.0f);
        EXPECT_EQ(displayProfile.fadeScale.x, 0.0f);
        EXPECT_EQ(displayProfile.fadeScale.y, 0.0f);
    }
}

} // namespace
