// record_demos: plays the games of tests/demo_scripts.cpp through the real program, headless, and
// records each into FOLDER/<name>.demo. Run it after a change that alters how the game plays, so
// that the demos of the suite follow:
//
//   build/record_demos tests/demos [NAME]...

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/demo_scripts.h"
#include "tests/game_harness.h"

namespace {

// One game per process: the game's state is that of one run.
int recordInChild(const DemoScript& script, const std::string& folder) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        GameRun run;
        std::string problem;
        const std::string file = folder + "/" + script.name + ".demo";
        if (!recordDemoScript(script, run, file, problem)) {
            std::fprintf(stderr, "record_demos: %s\n", problem.c_str());
            _exit(1);
        }
        std::printf("%s: %d frames\n", file.c_str(), run.framesRendered());
        std::fflush(nullptr);
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        std::fprintf(stderr, "record_demos: the game of %s did not end by itself\n", script.name);
        return 1;
    }
    return WEXITSTATUS(status);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: record_demos FOLDER [NAME]...\n");
        return 2;
    }
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    // The harness runs each game in a folder of its own; the demos go where the caller meant.
    std::string folder = argv[1];
    if (folder[0] != '/') {
        char* current = getcwd(nullptr, 0);
        folder = std::string(current ? current : ".") + "/" + folder;
        std::free(current);
    }
    int failures = 0;
    int chosen = 0;
    for (int i = 0; i < demoScriptCount; ++i) {
        bool wanted = argc == 2;
        for (int a = 2; a < argc; ++a) {
            wanted = wanted || std::strcmp(argv[a], demoScripts[i].name) == 0;
        }
        if (wanted) {
            ++chosen;
            failures += recordInChild(demoScripts[i], folder) != 0;
        }
    }
    if (chosen == 0) {
        std::fprintf(stderr, "record_demos: no demo of that name\n");
        return 2;
    }
    return failures == 0 ? 0 : 1;
}
