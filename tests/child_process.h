#pragma once
// Processes a test starts, each in a process group of its own that ends with the test: a run of
// the game in a child process (the game's state is that of one run per process, so a run made
// there leaves this process fresh for a run of its own), a shell command line, a server.
//
// Between the test and its child stands a keeper: a process that adopts whatever the child
// leaves behind, even what moved to a group of its own (timeout(1) does), and kills all of it
// when the child ends, when the test lets go of it, or when the test process itself dies (a test
// past its time limit is killed, and runs no destructor). So nothing a test started outlives it.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include <gtest/gtest.h>

namespace child_process_detail {

// Only what is safe between a fork and an exec: the keeper is a copy of a process of many
// threads, so it makes no allocation and takes no lock.
inline bool killAdopted(pid_t keeper) {
    // "/proc/self/task/<keeper>/children", written out by hand: printf is no safe call here.
    char path[64] = "/proc/self/task/";
    char digits[16];
    int count = 0;
    for (pid_t rest = keeper; rest > 0 || count == 0; rest /= 10) {
        digits[count++] = static_cast<char>('0' + rest % 10);
    }
    char* at = path + sizeof "/proc/self/task/" - 1;
    while (count > 0) {
        *at++ = digits[--count];
    }
    const char tail[] = "/children";
    for (size_t i = 0; i < sizeof tail; ++i) {
        at[i] = tail[i];
    }
    const int list = open(path, O_RDONLY | O_CLOEXEC);
    if (list < 0) {
        return false;
    }
    char text[4096];
    const ssize_t got = read(list, text, sizeof text - 1);
    close(list);
    bool any = false;
    pid_t pid = 0;
    for (ssize_t i = 0; i < got; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            pid = pid * 10 + (text[i] - '0');
            continue;
        }
        if (pid > 0) {
            kill(-pid, SIGKILL); // its group, when it leads one
            kill(pid, SIGKILL);
            any = true;
        }
        pid = 0;
    }
    return any;
}

[[noreturn]] inline void keep(pid_t child) {
    // The child's own group, then whatever was handed to the keeper, until nothing is left.
    kill(-child, SIGKILL);
    int childStatus = -1;
    for (;;) {
        int status = 0;
        const pid_t ended = waitpid(-1, &status, WNOHANG);
        if (ended == child) {
            childStatus = status;
        }
        if (ended > 0) {
            continue;
        }
        if (ended < 0) {
            break; // no child left
        }
        if (!killAdopted(getpid())) {
            usleep(1000);
        }
    }
    if (childStatus >= 0 && WIFSIGNALED(childStatus)) {
        signal(WTERMSIG(childStatus), SIG_DFL);
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_UNBLOCK, &all, nullptr);
        kill(getpid(), WTERMSIG(childStatus));
    }
    _exit(childStatus >= 0 && WIFEXITED(childStatus) ? WEXITSTATUS(childStatus) : 127);
}

} // namespace child_process_detail

// One child, its group and all it leaves behind.
class ChildProcess {
  public:
    // Runs body in the child, the leader of a new process group; it ends by _exit or exec.
    explicit ChildProcess(const std::function<void()>& body) {
        std::fflush(nullptr);
        int told[2];
        if (pipe2(told, O_CLOEXEC) != 0) {
            return;
        }
        const pid_t parent = getpid();
        sigset_t waited;
        sigemptyset(&waited);
        sigaddset(&waited, SIGCHLD);
        sigaddset(&waited, SIGTERM);
        sigset_t before;
        pthread_sigmask(SIG_BLOCK, &waited, &before);
        keeper_ = fork();
        if (keeper_ == 0) {
            close(told[0]);
            // The test process's death is told by a signal; it may have come before this.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            prctl(PR_SET_CHILD_SUBREAPER, 1);
            const pid_t child = getppid() == parent ? fork() : -1;
            if (child == 0) {
                setpgid(0, 0);
                close(told[1]);
                sigprocmask(SIG_SETMASK, &before, nullptr);
                body();
                std::fflush(nullptr);
                _exit(0);
            }
            if (child < 0) {
                _exit(127);
            }
            setpgid(child, child);
            (void)!write(told[1], &child, sizeof child);
            // The keeper holds none of the test's files: a pipe the child writes into ends for
            // its reader when the child does.
            close_range(3, ~0u, 0);
            // Until the child ends, or the test (or its death) says to end it.
            for (;;) {
                siginfo_t info{};
                if (sigwaitinfo(&waited, &info) == SIGTERM) {
                    break;
                }
                info = {};
                if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) ==
                        0 &&
                    info.si_pid == child) {
                    break;
                }
            }
            child_process_detail::keep(child);
        }
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        close(told[1]);
        if (keeper_ < 0 || read(told[0], &child_, sizeof child_) != sizeof child_) {
            child_ = -1;
        }
        close(told[0]);
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The child's id, which is also its group's; -1 when it could not be started.
    pid_t pid() const { return child_; }
    // Waits for the child's end (and the end of all it left behind); its wait status, as waitpid
    // gives it, or -1. A child not ended within the milliseconds given is killed, and is -1;
    // overdue, when given, is called with the child's id just before.
    int wait(int withinMs = -1, const std::function<void(pid_t)>& overdue = nullptr) {
        int status = -1;
        for (int waited = 0; keeper_ > 0; ++waited) {
            const pid_t ended = waitpid(keeper_, &status, withinMs < 0 ? 0 : WNOHANG);
            if (ended == keeper_) {
                keeper_ = -1;
                return status;
            }
            if (ended < 0) {
                break;
            }
            if (waited >= withinMs) {
                if (overdue) {
                    overdue(child_);
                }
                break;
            }
            usleep(1000);
        }
        stop();
        return -1;
    }

  private:
    void stop() {
        if (keeper_ > 0) {
            kill(keeper_, SIGTERM);
            waitpid(keeper_, nullptr, 0);
            keeper_ = -1;
        }
    }

    pid_t keeper_ = -1;
    pid_t child_ = -1;
};

// Runs a shell command line as std::system does, but in a group of its own that ends with it;
// its wait status.
inline int runShell(const std::string& commandLine) {
    ChildProcess shell([&] {
        execl("/bin/sh", "sh", "-c", commandLine.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    });
    return shell.wait();
}

// Runs body in a child process and returns its exit code: 0, 1 when a check in it failed, -1
// when it did not end by itself. A child still running after withinMs (when given) is stopped,
// and what each of its threads was doing goes to standard error first (where gdb is installed),
// so that a run that hangs fails with its place rather than at the test's time limit.
inline int runInChildProcess(const std::function<void()>& body, int withinMs = -1) {
    ChildProcess child([&] {
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    });
    const int status = child.wait(withinMs, [withinMs](pid_t pid) {
        std::fprintf(stderr, "the child process %d did not end within %d ms; its threads:\n",
                     static_cast<int>(pid), withinMs);
        std::fflush(stderr);
        runShell("command -v gdb >/dev/null && gdb -p " + std::to_string(pid) +
                 " -batch -ex 'thread apply all bt' 1>&2 2>/dev/null");
    });
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
