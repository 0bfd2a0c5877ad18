// The install: where each file lands under a prefix and a DESTDIR, that the pieces name each
// other correctly, that the desktop entry and the AppStream description pass their validators, and
// that the first start of a player builds the game alone.

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "platform/os/picture.h"
#include "tests/run_command.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("Install", TEST_PROGRAM);
TEST_KIND("InstalledTree", TEST_PROGRAM);
TEST_KIND("PlayScript", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

const std::string kAppId = LUMENSPIRE_APP_ID;
const fs::path kDist = fs::path(LUMENSPIRE_SOURCE_DIR) / "dist";
const int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The value of "key=" in a desktop entry, or "" when it has none.
std::string desktopValue(const std::string& entry, const std::string& key) {
    const size_t at = entry.find("\n" + key + "=");
    if (at == std::string::npos) {
        return "";
    }
    const size_t start = at + key.size() + 2;
    return entry.substr(start, entry.find('\n', start) - start);
}

// The text between the first <tag...> and its </tag> in the metadata.
std::string xmlText(const std::string& xml, const std::string& tag) {
    size_t open = xml.find("<" + tag);
    // <developer> is not the start of <developer_name>.
    while (open != std::string::npos && xml[open + tag.size() + 1] != '>' &&
           xml[open + tag.size() + 1] != ' ') {
        open = xml.find("<" + tag, open + 1);
    }
    if (open == std::string::npos) {
        return "";
    }
    const size_t start = xml.find('>', open) + 1;
    return xml.substr(start, xml.find("</" + tag + ">", start) - start);
}

// Installs the build under prefix, staged under destdir unless that is empty: the components a
// plain install takes, one by one, which leaves the manifest of a real install untouched.
Finished install(const std::string& prefix, const std::string& destdir, const fs::path& scratch) {
    const std::string env = destdir.empty() ? "env -u DESTDIR" : "env DESTDIR='" + destdir + "'";
    Finished installed;
    for (const char* component : {"program", "desktop"}) {
        installed = runCommand(
            env + " '" LUMENSPIRE_CMAKE "' --install '" LUMENSPIRE_BUILD_DIR "' --prefix '" +
                prefix + "' --component " + component,
            scratch);
        if (installed.exitCode != 0) {
            break;
        }
    }
    return installed;
}

} // namespace

TEST(Install, PutsEveryFileWhereTheDesktopLooksForIt) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path home = folder.path() / "home" / ".local";
    const struct {
        std::string prefix;
        std::string destdir; // empty: none
        fs::path root;       // where the prefix's files land
    } cases[] = {
        {"/usr", (folder.path() / "stage").string(), folder.path() / "stage" / "usr"},
        {home.string(), "", home},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prefix + " under DESTDIR " + c.destdir);
        const Finished installed = install(c.prefix, c.destdir, folder.path());
        ASSERT_EQ(installed.exitCode, 0) << installed.output;

        std::vector<std::string> expected = {
            "bin/lumenspire",
            "share/applications/lumenspire.desktop",
            "share/man/man6/lumenspire.6.gz",
            "share/metainfo/" + kAppId + ".metainfo.xml",
        };
        for (int size : kIconSizes) {
            expected.push_back("share/icons/hicolor/" + std::to_string(size) + "x" +
                               std::to_string(size) + "/apps/lumenspire.png");
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(filesBelow(c.destdir.empty() ? c.root : fs::path(c.destdir)).size(),
                  expected.size());
        ASSERT_EQ(filesBelow(c.root), expected);

        // The installed program runs from where it landed.
        const Finished version = runCommand(
            "'" + (c.root / "bin" / "lumenspire").string() + "' --version", folder.path());
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.output, std::string("lumenspire ") + LUMENSPIRE_VERSION + "\n");

        // The manual page is the committed one.
        const Finished page = runCommand(
            "gzip -dc '" + (c.root / "share" / "man" / "man6" / "lumenspire.6.gz").string() + "'",
            folder.path());
        EXPECT_EQ(page.exitCode, 0);
        EXPECT_EQ(page.output, readFile(kDist / "lumenspire.6"));

        for (int size : kIconSizes) {
            SCOPED_TRACE(size);
            const std::string png = readFile(c.root / "share" / "icons" / "hicolor" /
                                             (std::to_string(size) + "x" + std::to_string(size)) /
                                             "apps" / "lumenspire.png");
            platform::Picture icon;
            ASSERT_TRUE(platform::decodePicture(png.data(), png.size(), icon));
            EXPECT_EQ(icon.width, size);
            EXPECT_EQ(icon.height, size);
            EXPECT_TRUE(icon.hasAlpha); // the rounded corners are transparent
        }

        // The entry starts the installed program and shows the installed icon; the description
        // names the entry and the program.
        const std::string entry =
            readFile(c.root / "share" / "applications" / "lumenspire.desktop");
        EXPECT_TRUE(fs::is_regular_file(c.root / "bin" / desktopValue(entry, "Exec")));
        EXPECT_TRUE(fs::exists(c.root / "share" / "icons" / "hicolor" / "64x64" / "apps" /
                               (desktopValue(entry, "Icon") + ".png")));
        const std::string metainfo =
            readFile(c.root / "share" / "metainfo" / (kAppId + ".metainfo.xml"));
        EXPECT_EQ(xmlText(metainfo, "id"), kAppId);
        EXPECT_EQ(xmlText(metainfo, "launchable"), "lumenspire.desktop");
        EXPECT_EQ(xmlText(metainfo, "binary"), desktopValue(entry, "Exec"));
    }
}

// The installed program is built without the test seams: neither their calls nor the state behind
// them is in it. Every name is looked for in the suite's own program too, which has them all, so
// that a seam renamed without this list fails here rather than slipping past.
TEST(Install, TheProgramHoldsNoTestSeam) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const Finished program = runCommand("nm -C '" LUMENSPIRE_PROGRAM "'", folder.path());
    const Finished suite =
        runCommand("nm -C '/proc/" + std::to_string(getpid()) + "/exe'", folder.path());
    ASSERT_EQ(program.exitCode, 0) << program.output;
    ASSERT_EQ(suite.exitCode, 0) << suite.output;
    const char* seams[] = {
        "platform::injectFault(",
        "platform::clearFaults(",
        "platform::faultTriggered(",
        "::faultArms",
        "platform::installTestClock(",
        "::installedClock",
        "platform::recordMessageBoxes(",
        "::recordedBoxes",
        "platform::setFramePacing(",
        "::pacingEnabled",
        "platform::setBeforeReplaceHook(",
        "::beforeReplace",
        "setGameplayScene(",
        "setMenuScene(",
        "setRunningGame(",
        "setScreenState(",
        "setFrameHooks(",
        "::hooks",
        "setPictureSource(",
        "useGraphicsResources(",
        "useParticleEffects(",
    };
    for (const char* seam : seams) {
        SCOPED_TRACE(seam);
        EXPECT_NE(suite.output.find(seam), std::string::npos);
        EXPECT_EQ(program.output.find(seam), std::string::npos);
    }
    // The words of an injected fault go with the code that says them.
    const char* injected = "failure injected by a test";
    EXPECT_NE(readFile("/proc/" + std::to_string(getpid()) + "/exe").find(injected),
              std::string::npos);
    EXPECT_EQ(readFile(LUMENSPIRE_PROGRAM).find(injected), std::string::npos);
}

// The AppStream description and the Debian package's changelog both put the newest release first.
TEST(Install, TheNewestReleaseIsTheProgramsVersion) {
    const struct {
        const char* file;
        const char* before; // what comes right before the newest version
        char after;         // the character that ends it
    } cases[] = {
        {LUMENSPIRE_APP_ID ".metainfo.xml", "<release version=\"", '"'},
        {"changelog", "lumenspire (", ')'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string text = readFile(kDist / c.file);
        const size_t at = text.find(c.before);
        ASSERT_NE(at, std::string::npos);
        const size_t start = at + std::string(c.before).size();
        EXPECT_EQ(text.substr(start, text.find(c.after, start) - start), LUMENSPIRE_VERSION);
    }
    EXPECT_EQ(readFile(kDist / "changelog").rfind("lumenspire (", 0), 0u);
}

// What software centres show and the validator lets pass without: the age rating, a screenshot,
// who made it and under which licence, the one in LICENSE.
TEST(Install, TheMetainfoCarriesTheRatingScreenshotMakerAndLicence) {
    const std::string metainfo = readFile(kDist / (kAppId + ".metainfo.xml"));
    EXPECT_NE(metainfo.find("<content_rating type=\"oars-1.1\""), std::string::npos);
    EXPECT_EQ(xmlText(xmlText(metainfo, "screenshot"), "image").rfind("https://", 0), 0u);
    EXPECT_EQ(xmlText(xmlText(metainfo, "developer"), "name"), "The Lumenspire developers");
    EXPECT_EQ(xmlText(metainfo, "developer_name"), "The Lumenspire developers");
    EXPECT_EQ(xmlText(metainfo, "project_license"), "MIT");
    EXPECT_EQ(readFile(fs::path(LUMENSPIRE_SOURCE_DIR) / "LICENSE").rfind("MIT License\n", 0), 0u);
    // The screenshot is the project's own docs/screenshot.png, at the address the homepage's
    // repository serves it from.
    const std::string image = xmlText(xmlText(metainfo, "screenshot"), "image");
    const std::string home = xmlText(metainfo, "url"); // the first, the homepage
    const std::string repository = "https://github.com/";
    ASSERT_EQ(home.rfind(repository, 0), 0u) << home;
    EXPECT_EQ(image, "https://raw.githubusercontent.com/" + home.substr(repository.size()) +
                         "/main/docs/screenshot.png");
    const std::string png = readFile(fs::path(LUMENSPIRE_SOURCE_DIR) / "docs" / "screenshot.png");
    platform::Picture picture;
    ASSERT_TRUE(platform::decodePicture(png.data(), png.size(), picture));
    EXPECT_EQ(picture.width, 800);
    EXPECT_EQ(picture.height, 600);
}

// The validators judge the files as installed, the metadata together with the entry it names.
class InstalledTree : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        const Finished installed =
            install("/usr", (folder_.path() / "stage").string(), folder_.path());
        ASSERT_EQ(installed.exitCode, 0) << installed.output;
    }
    fs::path root() const { return folder_.path() / "stage" / "usr"; }
    const fs::path& scratch() const { return folder_.path(); }

  private:
    TempFolder folder_;
};

TEST_F(InstalledTree, TheDesktopEntryPassesItsValidator) {
    if (!haveTool("desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is not installed (Debian: desktop-file-utils)";
    }
    const fs::path entry = root() / "share" / "applications" / "lumenspire.desktop";
    const Finished check = runCommand("desktop-file-validate '" + entry.string() + "'", scratch());
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output, ""); // not even a hint
}

// The entry's actions start the two runs of generated towers: the program named by the entry with
// an option it takes.
TEST_F(InstalledTree, TheDesktopEntrysActionsStartAnEndlessRunAndTheTowerOfTheDay) {
    const std::string entry = readFile(root() / "share" / "applications" / "lumenspire.desktop");
    EXPECT_EQ(desktopValue(entry, "Actions"), "endless;daily;");
    const struct {
        const char* action;
        int32_t run;
    } actions[] = {{"endless", RUN_ENDLESS}, {"daily", RUN_DAILY}};
    for (const auto& a : actions) {
        SCOPED_TRACE(a.action);
        const size_t section = entry.find(std::string("\n[Desktop Action ") + a.action + "]\n");
        ASSERT_NE(section, std::string::npos);
        const std::string exec = desktopValue(entry.substr(section), "Exec");
        const std::string program = desktopValue(entry, "Exec") + " ";
        ASSERT_EQ(exec.rfind(program, 0), 0u) << exec;
        const std::string option = exec.substr(program.size());
        const char* argv[] = {"lumenspire", option.c_str()};
        const CommandLine line = parseCommandLine(2, argv);
        EXPECT_EQ(line.action, COMMAND_RUN) << line.problem;
        EXPECT_EQ(line.start.kind, a.run);
    }
}

TEST_F(InstalledTree, TheMetadataPassesItsValidator) {
    if (!haveTool("appstreamcli")) {
        GTEST_SKIP() << "appstreamcli is not installed (Debian: appstream)";
    }
    // Offline: the screenshot's address is not fetched.
    const Finished check =
        runCommand("appstreamcli validate-tree --no-net '" + root().string() + "'", scratch());
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_NE(check.output.find(kAppId + ".metainfo.xml"), std::string::npos) << check.output;
    // Neither warnings nor errors; infos and pedantic hints may stay.
    EXPECT_EQ(check.output.find(" W: "), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find(" E: "), std::string::npos) << check.output;
}

namespace {

// The words after "label: " on the line of lumenspire.sh's dry run that starts with it.
std::vector<std::string> dryRunWords(const std::string& output, const std::string& label) {
    std::vector<std::string> words;
    const size_t at = output.find(label + ": ");
    if (at == std::string::npos) {
        return words;
    }
    const size_t start = at + label.size() + 2;
    std::istringstream line(output.substr(start, output.find('\n', start) - start));
    for (std::string word; line >> word;) {
        words.push_back(word);
    }
    return words;
}

bool holds(const std::vector<std::string>& words, const std::string& word) {
    return std::find(words.begin(), words.end(), word) != words.end();
}

} // namespace

// A player's first start installs and builds the game alone; the test run keeps everything.
TEST(PlayScript, PlayInstallsAndBuildsOnlyWhatTheGameNeeds) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string script = std::string("bash '") + LUMENSPIRE_SOURCE_DIR + "/lumenspire.sh'";
    const Finished play = runCommand(script + " --dry-run play", folder.path());
    const Finished test = runCommand(script + " --dry-run test", folder.path());
    ASSERT_EQ(play.exitCode, 0) << play.output;
    ASSERT_EQ(test.exitCode, 0) << test.output;
    const std::vector<std::string> playPackages = dryRunWords(play.output, "packages");
    const std::vector<std::string> testPackages = dryRunWords(test.output, "packages");
    for (const char* needed :
         {"build-essential", "cmake", "pkg-config", "libsdl2-dev", "libsdl2-mixer-dev",
          "libsdl2-ttf-dev", "libsdl2-image-dev", "libepoxy-dev", "libglm-dev", "fonts-liberation2",
          "libdecor-0-plugin-1-cairo"}) {
        EXPECT_TRUE(holds(playPackages, needed)) << needed;
    }
    for (const char* testsOnly :
         {"googletest", "libgtest-dev", "libgmock-dev", "libbenchmark-dev", "clang", "xvfb",
          "xdotool", "weston", "python3", "python3-numpy", "python3-pil"}) {
        EXPECT_FALSE(holds(playPackages, testsOnly)) << testsOnly;
        EXPECT_TRUE(holds(testPackages, testsOnly)) << testsOnly;
    }
    for (const std::string& package : playPackages) {
        EXPECT_TRUE(holds(testPackages, package)) << package;
    }

    // The play build, configured as the script does it, makes the game and its level compiler
    // and nothing else.
    std::vector<std::string> configure = dryRunWords(play.output, "configure");
    ASSERT_FALSE(configure.empty()) << play.output;
    EXPECT_EQ(configure[0], "build");
    std::string arguments;
    for (size_t i = 1; i < configure.size(); ++i) {
        arguments += " '" + configure[i] + "'";
    }
    const fs::path build = folder.path() / "build";
    const Finished configured =
        runCommand("'" LUMENSPIRE_CMAKE "' -S '" LUMENSPIRE_SOURCE_DIR "' -B '" + build.string() +
                       "'" + arguments,
                   folder.path());
    ASSERT_EQ(configured.exitCode, 0) << configured.output;
    const Finished targets = runCommand(
        "'" LUMENSPIRE_CMAKE "' --build '" + build.string() + "' --target help", folder.path());
    ASSERT_EQ(targets.exitCode, 0) << targets.output;
    std::vector<std::string> built;
    for (const std::string& line : linesOf(targets.output)) {
        // "... name" for each target, "... name.o" and the like for single files.
        if (line.rfind("... ", 0) == 0 && line.find('.', 4) == std::string::npos) {
            built.push_back(line.substr(4));
        }
    }
    for (const char* target : {"lumenspire", "lumenspire_program_core", "level_compile"}) {
        EXPECT_TRUE(holds(built, target)) << target;
    }
    // Nor the game's code with the test seams, which only the suite, the tools and the benchmarks
    // link.
    for (const char* target : {"lumenspire_core", "lumenspire_tests", "lumenspire_bench",
                               "snapshot", "leveltool", "soak", "whole_game", "record_demos"}) {
        EXPECT_FALSE(holds(built, target)) << target;
    }
}
