// The Debian package, made by cpack from this build into a folder of its own as
// `./lumenspire.sh package` makes it from its Release build: what it holds and where, what its
// control fields say, and what lintian finds in it.

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/run_command.h"
#include "tests/temp_folder.h"
#include "tests/test_kind.h"

TEST_KIND("Package", TEST_PROGRAM);

namespace fs = std::filesystem;

namespace {

const fs::path kSource = LUMENSPIRE_SOURCE_DIR;

// The fields of a control file: "Name: value" lines, continuation lines joined with '\n'.
std::map<std::string, std::string> controlFields(const std::string& control) {
    std::map<std::string, std::string> fields;
    std::string name;
    for (const std::string& line : linesOf(control)) {
        if (!line.empty() && line[0] == ' ' && !name.empty()) {
            fields[name] += "\n" + line;
        } else if (const size_t colon = line.find(": "); colon != std::string::npos) {
            name = line.substr(0, colon);
            fields[name] = line.substr(colon + 2);
        }
    }
    return fields;
}

std::string trimmed(std::string text) {
    text.erase(0, text.find_first_not_of(" \n"));
    text.erase(text.find_last_not_of(" \n") + 1);
    return text;
}

class Package : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps", "file"}) {
            if (!haveTool(tool)) {
                GTEST_SKIP() << tool << " is not installed (Debian: dpkg-dev, file)";
            }
        }
        // The build is made already, and other tests run from it meanwhile: cpack's own build
        // step, the preinstall target of the Makefile generators, must not build in it again.
        // Naming a generator without that step leaves only the install, into cpack's folder.
        const Finished made = runCommand(
            "'" LUMENSPIRE_CPACK "' --config '" LUMENSPIRE_BUILD_DIR "/CPackConfig.cmake' -B '" +
                (folder_.path() / "out").string() + "' -D CPACK_CMAKE_GENERATOR=Ninja",
            folder_.path());
        ASSERT_EQ(made.exitCode, 0) << made.output;
        const Finished arch = runCommand("dpkg --print-architecture", folder_.path());
        ASSERT_EQ(arch.exitCode, 0) << arch.output;
        architecture_ = trimmed(arch.output);
        deb_ = folder_.path() / "out" /
               ("lumenspire_" LUMENSPIRE_VERSION "_" + architecture_ + ".deb");
        ASSERT_TRUE(fs::is_regular_file(deb_)) << made.output;
    }

    const fs::path& deb() const { return deb_; }
    const fs::path& scratch() const { return folder_.path(); }
    const std::string& architecture() const { return architecture_; }

  private:
    TempFolder folder_;
    std::string architecture_;
    fs::path deb_;
};

} // namespace

TEST_F(Package, HoldsTheGameWhereDebianKeepsIt) {
    const fs::path root = scratch() / "root";
    const Finished unpacked =
        runCommand("dpkg-deb -x '" + deb().string() + "' '" + root.string() + "'", scratch());
    ASSERT_EQ(unpacked.exitCode, 0) << unpacked.output;

    std::vector<std::string> expected = {
        "usr/games/lumenspire",
        "usr/share/applications/lumenspire.desktop",
        "usr/share/doc/lumenspire/changelog.gz",
        "usr/share/doc/lumenspire/copyright",
        "usr/share/man/man6/lumenspire.6.gz",
        "usr/share/metainfo/" LUMENSPIRE_APP_ID ".metainfo.xml",
    };
    for (int size : {16, 32, 48, 64, 128, 256}) {
        const std::string side = std::to_string(size);
        expected.push_back("usr/share/icons/hicolor/" + side + "x" + side + "/apps/lumenspire.png");
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(filesBelow(root), expected); // no bin/: that is the plain install's

    // The program is stripped and runs from where it landed.
    const fs::path program = root / "usr" / "games" / "lumenspire";
    const Finished kind = runCommand("file -b '" + program.string() + "'", scratch());
    EXPECT_NE(kind.output.find(", stripped"), std::string::npos) << kind.output;
    const Finished version = runCommand("'" + program.string() + "' --version", scratch());
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, "lumenspire " LUMENSPIRE_VERSION "\n");

    const fs::path doc = root / "usr" / "share" / "doc" / "lumenspire";
    EXPECT_EQ(readFile(doc / "copyright"), readFile(kSource / "LICENSE"));
    // Both compressed files are the committed ones.
    const struct {
        fs::path packaged;
        fs::path committed;
    } compressed[] = {
        {doc / "changelog.gz", kSource / "dist" / "changelog"},
        {root / "usr" / "share" / "man" / "man6" / "lumenspire.6.gz",
         kSource / "dist" / "lumenspire.6"},
    };
    for (const auto& c : compressed) {
        SCOPED_TRACE(c.packaged.string());
        const Finished plain = runCommand("gzip -dc '" + c.packaged.string() + "'", scratch());
        EXPECT_EQ(plain.exitCode, 0);
        EXPECT_EQ(plain.output, readFile(c.committed));
    }
}

TEST_F(Package, ItsControlNamesTheGameAndTheLibrariesItRunsOn) {
    const Finished control = runCommand("dpkg-deb -f '" + deb().string() + "'", scratch());
    ASSERT_EQ(control.exitCode, 0) << control.output;
    const auto fields = controlFields(control.output);
    const auto field = [&fields](const std::string& name) {
        const auto found = fields.find(name);
        return found == fields.end() ? std::string() : found->second;
    };
    EXPECT_EQ(field("Package"), "lumenspire");
    EXPECT_EQ(field("Version"), LUMENSPIRE_VERSION);
    EXPECT_EQ(field("Architecture"), architecture());
    EXPECT_EQ(field("Section"), "games");
    EXPECT_EQ(field("Priority"), "optional");
    EXPECT_EQ(field("Homepage"), "https://github.com/lumenspire/lumenspire");
    const std::string maintainer = field("Maintainer");
    EXPECT_EQ(maintainer.rfind("The Lumenspire developers <", 0), 0u) << maintainer;
    EXPECT_NE(maintainer.find('@'), std::string::npos) << maintainer;
    EXPECT_EQ(maintainer.back(), '>') << maintainer;
    EXPECT_FALSE(field("Installed-Size").empty());

    // A synopsis, then a long description in lines that fit a terminal of 80 columns.
    const std::string description = field("Description");
    const size_t synopsisEnd = description.find('\n');
    ASSERT_NE(synopsisEnd, std::string::npos) << description;
    EXPECT_GT(synopsisEnd, 10u);
    EXPECT_LT(synopsisEnd, 80u);
    size_t lines = 0;
    for (size_t at = synopsisEnd + 1; at < description.size(); ++lines) {
        const size_t end = std::min(description.find('\n', at), description.size());
        EXPECT_LT(end - at, 80u) << description.substr(at, end - at);
        at = end + 1;
    }
    EXPECT_GE(lines, 3u);

    // dpkg-shlibdeps named the library packages the program links, each with the oldest version
    // it works with, beside the window decorations' plugin that SDL loads on Wayland; nothing of
    // the build (a -dev package) is among them.
    const std::string depends = field("Depends");
    for (const char* library :
         {"libc6 (>= ", "libstdc++6 (>= ", "libsdl2-2.0-0 (>= ", "libsdl2-mixer-2.0-0 (>= ",
          "libsdl2-ttf-2.0-0 (>= ", "libsdl2-image-2.0-0 (>= ", "libepoxy0 (>= ", "libx11-6",
          "libdecor-0-plugin-1-cairo | libdecor-0-plugin-1"}) {
        EXPECT_NE(depends.find(library), std::string::npos) << library << " in " << depends;
    }
    EXPECT_EQ(depends.find("-dev"), std::string::npos) << depends;
}

TEST_F(Package, LintianFindsNeitherErrorNorWarning) {
    if (!haveTool("lintian")) {
        GTEST_SKIP() << "lintian is not installed (Debian: lintian)";
    }
    const Finished check = runCommand("lintian '" + deb().string() + "'", scratch());
    EXPECT_EQ(check.exitCode, 0) << check.output;
    EXPECT_EQ(check.output.find("E: "), std::string::npos) << check.output;
    EXPECT_EQ(check.output.find("W: "), std::string::npos) << check.output;
}
