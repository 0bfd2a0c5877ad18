#include "tools/levels/level_file.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "errors/printable_text.h"

namespace {

// A carriage return is dropped at the end only, which lets files with Windows line ends through. A
// line of nothing but blanks becomes empty.
std::string trimmed(const std::string& line) {
    size_t begin = 0;
    size_t end = line.size();
    while (begin < end && (line[begin] == ' ' || line[begin] == '\t'))
        ++begin;
    while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r'))
        --end;
    return line.substr(begin, end - begin);
}

// A plain decimal number in 1..limit, nothing else on the line.
bool parseCount(const std::string& text, int32_t limit, int32_t& value) {
    // Nine digits at most, so the value fits an int32_t and the conversion below cannot overflow.
    // Leading zeros pass, a sign does not. The value is written even when the range test then
    // fails: "0" stores 0 and returns false.
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value >= 1 && value <= limit;
}

// A word from the file as a message quotes it: its start only, escaped, so that a huge or binary
// line cannot flood the terminal.
std::string quoted(const std::string& word) {
    std::string text(1, '\'');
    text += printableText(word);
    text += '\'';
    return text;
}

// A line that is neither blank nor a comment, with its number in the file counted from 1, so
// numbers may skip between neighbours.
struct Line {
    int number;
    std::string text;
};

} // namespace

// On failure the list keeps the clicks read before the bad word, so callers must go by the result
// and not by the list.
bool parseClicks(const std::string& text, std::vector<LevelClick>& clicks, std::string& error) {
    clicks.clear();
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        size_t colon = word.find(':');
        int column = -1;
        int row = -1;
        // Both sides of the colon need at least one character, so ":5" and "5:" fail. The npos
        // test comes first because the later ones mean nothing without a colon.
        bool good = colon != std::string::npos && colon > 0 && colon + 1 < word.size();
        if (good) {
            const char* end = word.data() + word.size();
            auto c = std::from_chars(word.data(), word.data() + colon, column);
            auto r = std::from_chars(word.data() + colon + 1, end, row);
            // from_chars stops quietly at the first character it cannot use, so each number must
            // also end exactly where its side ends. This refuses "3x:4" and "3:4:5"; a number too
            // large for int fails through ec.
            good = c.ec == std::errc() && c.ptr == word.data() + colon && r.ec == std::errc() &&
                   r.ptr == end;
        }
        if (!good) {
            error = "click " + quoted(word) + " is not of the form column:row";
            return false;
        }
        // A minus sign survives the parsing above, so "-1:3" is caught here, as is "28:0". The
        // ranges in the message are written out and must follow the constants if those change.
        if (column < 0 || column >= LEVEL_FILE_COLUMNS || row < 0 || row >= LEVEL_FILE_ROWS) {
            error = "click " + quoted(word) + " lies outside the tower (columns 0..27, rows 0..9)";
            return false;
        }
        clicks.push_back({column, row});
    }
    if (clicks.empty()) {
        error = "the solution holds no click";
        return false;
    }
    return true;
}

// The inverse of parseClicks: {3, 9} and {4, 9} become "3:9 4:9". An empty list gives empty text,
// which parseClicks would refuse.
std::string formatClicks(const std::vector<LevelClick>& clicks) {
    std::string text;
    for (const LevelClick& click : clicks) {
        if (!text.empty())
            text += ' ';
        text += std::to_string(click.column) + ':' + std::to_string(click.row);
    }
    return text;
}

// The level is reset first, so nothing from an earlier load mixes in; after a failure it may be
// partly filled. Items may come in any order, but each must appear exactly once.
bool parseLevelText(const std::string& text, LevelFile& level, int& errorLine, std::string& error) {
    level = LevelFile();
    std::vector<Line> lines;
    {
        std::istringstream stream(text);
        std::string raw;
        int number = 0;
        while (std::getline(stream, raw)) {
            // Counted before blank lines and comments are dropped, so messages name the line an
            // editor shows.
            ++number;
            std::string line = trimmed(raw);
            if (line.empty())
                continue;
            // Comments leave the stream here and may therefore stand anywhere, even between the
            // rows of a grid. Their order is kept but not their place: formatLevelText puts them
            // all at the top.
            if (line[0] == '#') {
                level.comments.push_back(trimmed(line.substr(1)));
                continue;
            }
            lines.push_back({number, line});
        }
    }

    bool haveSpirit = false, haveTime = false, haveStart = false, haveTarget = false,
         haveSolution = false;
    // Returns false so that a caller can report and leave in one statement.
    auto fail = [&](int line, const std::string& message) {
        errorLine = line;
        error = message;
        return false;
    };
    // Enters with i on the keyword and leaves with i on the last row, so the outer loop's own step
    // lands on the next item.
    auto readGrid = [&](size_t& i, int keywordLine, const char* name, LevelGrid& grid,
                        int* rowLines) {
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
            ++i;
            if (i >= lines.size())
                return fail(0, std::string(name) + " ends after " + std::to_string(row) +
                                   " of its 10 rows (it began on line " +
                                   std::to_string(keywordLine) + ")");
            const Line& line = lines[i];
            // This also keeps the column index below inside the text. A grid that is one row short
            // takes the next keyword as its row: "target" after nine rows is reported as row 9
            // with 6 characters.
            if (line.text.size() != LEVEL_FILE_COLUMNS)
                return fail(line.number, std::string(name) + " row " + std::to_string(row) +
                                             " has " + std::to_string(line.text.size()) +
                                             " characters, not 28 digits");
            for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column) {
                char c = line.text[column];
                if (c < '0' || c > '9')
                    return fail(line.number, std::string(name) + " row " + std::to_string(row) +
                                                 " column " + std::to_string(column) + ": " +
                                                 quoted(std::string(1, c)) + " is not a digit");
                // Any digit passes at this stage; a 9 is turned down later by checkLevelRules,
                // which knows the colour limit.
                grid[column][row] = c - '0';
            }
            rowLines[row] = line.number;
        }
        return true;
    };

    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = lines[i];
        // With no blank on the line the search gives npos and the whole line becomes the keyword,
        // leaving the rest empty.
        std::string keyword = line.text.substr(0, line.text.find_first_of(" \t"));
        std::string rest = trimmed(line.text.substr(keyword.size()));
        auto once = [&](bool& seen) {
            if (seen)
                return fail(line.number, "'" + keyword + "' appears a second time");
            seen = true;
            return true;
        };
        if (keyword == "spirit" || keyword == "time") {
            // References pick the flag and the field together, so both items share one path and
            // cannot update each other's value.
            bool& seen = keyword == "spirit" ? haveSpirit : haveTime;
            if (!once(seen))
                return false;
            int32_t& value = keyword == "spirit" ? level.spirit : level.time;
            if (!parseCount(rest, 99999, value))
                return fail(line.number, "'" + keyword + "' needs a whole number from 1 to 99999");
        } else if (keyword == "start" || keyword == "target") {
            bool isStart = keyword == "start";
            if (!once(isStart ? haveStart : haveTarget))
                return false;
            if (!rest.empty())
                return fail(line.number, "'" + keyword + "' stands alone on its line");
            if (!readGrid(i, line.number, keyword.c_str(), isStart ? level.start : level.target,
                          isStart ? level.startLines : level.targetLines))
                return false;
        } else if (keyword == "solution") {
            if (!once(haveSolution))
                return false;
            if (!rest.empty())
                return fail(line.number, "'solution' stands alone; the clicks go on the next line");
            // The clicks must all fit on one line. A second line of them would be read as a new
            // item and refused as unknown.
            ++i;
            if (i >= lines.size())
                return fail(0, "the clicks of the solution are missing after line " +
                                   std::to_string(line.number));
            // parseClicks knows nothing of lines, so its message is collected here and joined to
            // the line number.
            std::string message;
            if (!parseClicks(lines[i].text, level.solution, message))
                return fail(lines[i].number, message);
            level.solutionLine = lines[i].number;
        } else {
            return fail(line.number, "unknown item " + quoted(keyword) +
                                         " (expected spirit, time, start, target or solution)");
        }
    }
    // Names the first absent item in this fixed order, whatever the order in the file.
    const char* missing = !haveSpirit     ? "spirit"
                          : !haveTime     ? "time"
                          : !haveStart    ? "start"
                          : !haveTarget   ? "target"
                          : !haveSolution ? "solution"
                                          : nullptr;
    if (missing)
        return fail(0, std::string("'") + missing + "' is missing");
    return true;
}

// Expects startLines and targetLines as the parser filled them, since they give the line of each
// error.
bool checkLevelRules(const LevelFile& level, int& errorLine, std::string& error) {
    auto fail = [&](int line, const std::string& message) {
        errorLine = line;
        error = message;
        return false;
    };
    struct Named {
        const char* name;
        const LevelGrid& grid;
        const int* lines;
    };
    for (const Named& g : {Named{"start", level.start, level.startLines},
                           Named{"target", level.target, level.targetLines}}) {
        for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column) {
            for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
                int32_t value = g.grid[column][row];
                std::string where = std::string(g.name) + " column " + std::to_string(column) +
                                    " row " + std::to_string(row);
                if (value < 0 || value > LEVEL_FILE_MAX_COLOUR)
                    return fail(g.lines[row],
                                where + ": colour " + std::to_string(value) + " lies outside 0..8");
                // Row 0 is the top. Comparing each cell with the one above is enough: if no cube
                // has an empty cell beneath it, every column is solid down to the bottom row. A
                // cube in row 3 over an empty row 4 is reported at row 4.
                if (row > 0 && value == 0 && g.grid[column][row - 1] != 0)
                    return fail(g.lines[row], where + " is empty below a cube; every column must "
                                                      "stand on the bottom row");
            }
        }
    }
    // The rule runs one way: the start may have cubes where the target is empty, since clicks can
    // remove them, but the target may not ask for extra ones.
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            if (level.target[column][row] != 0 && level.start[column][row] == 0)
                return fail(level.targetLines[row],
                            "target column " + std::to_string(column) + " row " +
                                std::to_string(row) + " has a colour where the start has no cube");
    return true;
}

bool readLevelText(const std::string& path, std::string& text, std::string& error) {
    text.clear();
    // Without waiting: a pipe in the file's place is refused below, not read from.
    int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (file < 0) {
        error = path + ": cannot be opened";
        return false;
    }
    // The open descriptor is examined, not the path, so the file that is checked is the very one
    // that is read.
    struct stat status;
    const char* problem = nullptr;
    if (fstat(file, &status) != 0)
        problem = "cannot be read";
    else if (S_ISDIR(status.st_mode))
        problem = "is a directory";
    else if (!S_ISREG(status.st_mode))
        problem = "is not a regular file";
    else if (status.st_size > LEVEL_FILE_MAX_BYTES)
        problem = "is too large for a level file";
    char buffer[65536];
    // The size is tested before each piece is added, so the text stays within the limit. An
    // interrupted read is simply tried again.
    while (!problem) {
        ssize_t n = read(file, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            problem = "cannot be read";
        else if (n == 0)
            break;
        else if (text.size() + static_cast<size_t>(n) > static_cast<size_t>(LEVEL_FILE_MAX_BYTES))
            problem = "is too large for a level file"; // it grew while being read
        else
            text.append(buffer, static_cast<size_t>(n));
    }
    close(file);
    if (problem) {
        // A failed read hands back no partial text.
        text.clear();
        error = path + ": " + problem;
        return false;
    }
    return true;
}

bool loadLevelFile(const std::string& path, LevelFile& level, std::string& error) {
    std::string text;
    if (!readLevelText(path, text, error))
        return false;
    int line = 0;
    std::string message;
    if (!parseLevelText(text, level, line, message) || !checkLevelRules(level, line, message)) {
        error = path + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
        return false;
    }
    return true;
}

// Writes the items in a fixed order, so saving a level that was read from differently arranged
// text rearranges it. The values themselves are not checked here.
std::string formatLevelText(const LevelFile& level) {
    std::string text;
    for (const std::string& comment : level.comments)
        text += comment.empty() ? "#\n" : "# " + comment + "\n";
    text += "spirit " + std::to_string(level.spirit) + "\n";
    text += "time " + std::to_string(level.time) + "\n";
    auto grid = [&](const char* name, const LevelGrid& g) {
        text += name;
        text += '\n';
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row) {
            // One character per cell keeps the row at the width the parser demands; this holds
            // only for values 0 to 9.
            for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
                text += static_cast<char>('0' + g[column][row]);
            text += '\n';
        }
    };
    grid("start", level.start);
    grid("target", level.target);
    text += "solution\n" + formatClicks(level.solution) + "\n";
    return text;
}

// Writes a neighbouring file first, so a failed write leaves the existing level as it was.
bool saveLevelFile(const std::string& path, const LevelFile& level, std::string& error) {
    const std::string partial = path + ".partial";
    {
        // The inner block closes the stream before the rename below.
        std::ofstream file(partial, std::ios::binary | std::ios::trunc);
        if (!file) {
            error = path + ": cannot be written";
            return false;
        }
        file << formatLevelText(level);
        // Flushing brings out write errors that buffering would otherwise hide until after the
        // rename. The stream is closed before its file is removed.
        if (!file.flush()) {
            error = path + ": cannot be written";
            file.close();
            std::remove(partial.c_str());
            return false;
        }
    }
    // The new text takes the old file's name only now, once it has been written in full.
    if (std::rename(partial.c_str(), path.c_str()) != 0) {
        error = path + ": cannot be replaced";
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

// Each comparison adds 1 for a filled cell and 0 for an empty one, whatever the colour.
int countCubes(const LevelGrid& grid) {
    int cubes = 0;
    for (int column = 0; column < LEVEL_FILE_COLUMNS; ++column)
        for (int row = 0; row < LEVEL_FILE_ROWS; ++row)
            cubes += grid[column][row] != 0;
    return cubes;
}
