#include "platform/os/message_box.h"

#include <SDL.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

#ifdef LUMENSPIRE_TEST_SEAMS
std::vector<ShownMessageBox>* recordedBoxes = nullptr;
#endif

// The process group of the process that shows the box, while it does.
volatile sig_atomic_t boxGroup = 0;

void closeBox(int) {
    const pid_t group = boxGroup;
    if (group > 0) {
        kill(-group, SIGKILL);
    }
}

// SDL waits for its box in a way no signal ends, so a terminate or interrupt signal would be held
// until the player clicks OK. The box is shown from a process of its own instead, in a group of
// its own (SDL starts another process under it for the box), and those signals end that group:
// the box closes as OK closes it, and the program goes on to its end.
void showUntilClosed(const char* caption, const char* shown) {
    sigset_t closing;
    sigemptyset(&closing);
    sigaddset(&closing, SIGTERM);
    sigaddset(&closing, SIGINT);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &closing, &before); // none may come between the fork and the handlers
    std::fflush(nullptr);
    const pid_t box = fork();
    if (box == 0) {
        setpgid(0, 0);
        signal(SIGTERM, SIG_DFL);
        signal(SIGINT, SIG_DFL);
        sigprocmask(SIG_SETMASK, &before, nullptr);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, shown, nullptr);
        _exit(0);
    }
    if (box < 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, shown, nullptr);
        return;
    }
    setpgid(box, box); // as the box's process does, whichever comes first
    boxGroup = box;
    struct sigaction onSignal = {};
    onSignal.sa_handler = closeBox;
    sigemptyset(&onSignal.sa_mask);
    struct sigaction terminate = {};
    struct sigaction interrupt = {};
    sigaction(SIGTERM, &onSignal, &terminate);
    sigaction(SIGINT, &onSignal, &interrupt);
    sigprocmask(SIG_SETMASK, &before, nullptr);
    while (waitpid(box, nullptr, 0) < 0 && errno == EINTR) {
    }
    sigprocmask(SIG_BLOCK, &closing, nullptr);
    boxGroup = 0;
    sigaction(SIGTERM, &terminate, nullptr);
    sigaction(SIGINT, &interrupt, nullptr);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

} // namespace

#ifdef LUMENSPIRE_TEST_SEAMS
void recordMessageBoxes(std::vector<ShownMessageBox>* record) {
    recordedBoxes = record;
}
#endif

void showMessageBox(const char* text, const char* caption, const char* detail) {
    const bool detailed = detail && detail[0];
    if (detailed) {
        std::fprintf(stderr, "%s: %s (%s)\n", caption, text, detail);
    } else {
        std::fprintf(stderr, "%s: %s\n", caption, text);
    }
    // The message as it was logged, and why on the line below it.
    char shown[1024];
    std::snprintf(shown, sizeof shown, detailed ? "%s\n%s" : "%s", text, detailed ? detail : "");
#ifdef LUMENSPIRE_TEST_SEAMS
    if (recordedBoxes) {
        recordedBoxes->push_back({text, caption, shown});
        return;
    }
#endif
    // Without a display this fails at once, and there is nothing to close; the line above has
    // already told the player.
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((x11 && x11[0]) || (wayland && wayland[0])) {
        showUntilClosed(caption, shown);
    } else {
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, shown, nullptr);
    }
}

} // namespace platform
