// The manual page, dist/lumenspire.6: it names every option the help lists and every input the
// README's table lists, and the formatters read it without a warning.

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "tests/run_command.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("ManualPage", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

const fs::path kPage = fs::path(LUMENSPIRE_SOURCE_DIR) / "dist" / "lumenspire.6";

// The words of a line split at spaces, a quoted word kept whole without its quotes.
std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    size_t at = 0;
    while ((at = text.find_first_not_of(' ', at)) != std::string::npos) {
        if (text[at] == '"') {
            const size_t end = std::min(text.find('"', at + 1), text.size());
            result.push_back(text.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            const size_t end = std::min(text.find(' ', at), text.size());
            result.push_back(text.substr(at, end - at));
            at = end;
        }
    }
    return result;
}

// A line of the page as the reader sees it: font macros and escapes gone, the words of an
// alternating-font macro (.BR, .BI, ...) joined as they are printed, without spaces between.
std::string printed(const std::string& line) {
    std::string text = line;
    if (!text.empty() && text[0] == '.') {
        const size_t space = text.find(' ');
        const std::string macro =
            text.substr(1, space == std::string::npos ? text.npos : space - 1);
        const std::vector<std::string> args =
            space == std::string::npos ? std::vector<std::string>{} : words(text.substr(space));
        text.clear();
        const bool alternating = macro.size() == 2;
        for (const std::string& arg : args) {
            text += (alternating || text.empty() ? "" : " ") + arg;
        }
    }
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 >= text.size()) {
            out += text[i];
        } else if (text[i + 1] == 'f' && i + 2 < text.size()) {
            i += 2; // \fB, \fI, \fR, \fP
        } else if (text[i + 1] == '-') {
            out += '-';
            ++i;
        } else if (text[i + 1] == '%' || text[i + 1] == '&') {
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The source lines of a section, from its .SH line to the next.
std::vector<std::string> section(const std::string& page, const std::string& name) {
    std::vector<std::string> lines;
    bool inside = false;
    for (const std::string& line : linesOf(page)) {
        if (line.rfind(".SH ", 0) == 0) {
            inside = line == ".SH " + name;
        } else if (inside) {
            lines.push_back(line);
        }
    }
    return lines;
}

// The tags of a section's .TP items, as printed.
std::vector<std::string> itemTags(const std::vector<std::string>& lines) {
    std::vector<std::string> tags;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (lines[i] == ".TP") {
            tags.push_back(printed(lines[i + 1]));
        }
    }
    return tags;
}

// The options named in a text: every word that starts with '-', cut at '=' or punctuation.
std::set<std::string> optionsNamedIn(const std::string& text) {
    std::set<std::string> names;
    for (size_t at = 0; (at = text.find('-', at)) != std::string::npos;) {
        const bool starts =
            at == 0 || text[at - 1] == ' ' || text[at - 1] == '[' || text[at - 1] == '|';
        size_t end = at;
        while (end < text.size() &&
               (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '-')) {
            ++end;
        }
        if (starts && end > at + 1) {
            names.insert(text.substr(at, end - at));
        }
        at = end + 1;
    }
    return names;
}

// The option column of the help's table: "-h, --help", "--record FILE".
std::vector<std::string> helpOptionColumn() {
    const std::string help = helpText(gameOptions());
    std::vector<std::string> column;
    bool inTable = false;
    for (const std::string& line : linesOf(help)) {
        if (line == "Options:") {
            inTable = true;
        } else if (inTable && line.rfind("  ", 0) == 0) {
            const size_t start = line.find_first_not_of(' ');
            column.push_back(line.substr(start, line.find("  ", start) - start));
        } else if (inTable) {
            break; // the table ends where the help goes on to something else
        }
    }
    return column;
}

std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

// When an option joins the help, this names the place in the page it is missing from.
TEST(ManualPage, NamesEveryOptionOfTheHelpInItsSynopsisAndOptions) {
    const std::string page = readFile(kPage);
    ASSERT_FALSE(page.empty());
    const std::vector<std::string> help = helpOptionColumn();
    ASSERT_EQ(help.size(), gameOptions().size());

    // OPTIONS: one item per option, in the help's order, with the value named the same way (the
    // page writes it in italics, in lower case).
    std::vector<std::string> items;
    for (const std::string& tag : itemTags(section(page, "OPTIONS"))) {
        items.push_back(lowered(tag));
    }
    std::vector<std::string> expected;
    for (const std::string& option : help) {
        expected.push_back(lowered(option));
    }
    EXPECT_EQ(items, expected);

    std::set<std::string> helpNames;
    for (const std::string& option : help) {
        const std::set<std::string> named = optionsNamedIn(option);
        helpNames.insert(named.begin(), named.end());
    }
    std::string synopsis;
    for (const std::string& line : section(page, "SYNOPSIS")) {
        synopsis += printed(line) + " ";
    }
    EXPECT_EQ(optionsNamedIn(synopsis), helpNames) << synopsis;
}

// The README's table of inputs, the player's first look, and the page's CONTROLS name the same
// inputs in the same order.
TEST(ManualPage, NamesEveryInputOfTheReadmesTable) {
    const std::string readme = readFile(fs::path(LUMENSPIRE_SOURCE_DIR) / "README.md");
    std::vector<std::string> inputs;
    bool inTable = false;
    for (const std::string& line : linesOf(readme)) {
        if (line == "| Input | Action |") {
            inTable = true;
        } else if (inTable && line.rfind("| ", 0) == 0) {
            inputs.push_back(line.substr(2, line.find(" |", 2) - 2));
        } else if (inTable && line.rfind("|---", 0) != 0) {
            break;
        }
    }
    ASSERT_GE(inputs.size(), 8u);
    EXPECT_EQ(itemTags(section(readFile(kPage), "CONTROLS")), inputs);
}

TEST(ManualPage, MandocLintsItClean) {
    if (!haveTool("mandoc")) {
        GTEST_SKIP() << "mandoc is not installed (Debian: mandoc)";
    }
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const Finished lint = runCommand("mandoc -T lint '" + kPage.string() + "'", folder.path());
    EXPECT_EQ(lint.exitCode, 0) << lint.output;
    EXPECT_EQ(lint.output, ""); // not even a matter of style
}

TEST(ManualPage, GroffFormatsItWithoutAWarning) {
    if (!haveTool("groff")) {
        GTEST_SKIP() << "groff is not installed (Debian: groff-base)";
    }
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    // As man lays it out for a terminal, with every warning on; the page itself is not kept.
    const Finished format =
        runCommand("groff -ww -man -Tutf8 -z '" + kPage.string() + "'", folder.path());
    EXPECT_EQ(format.exitCode, 0) << format.output;
    EXPECT_EQ(format.output, "");
}
