// What the tests start ends with them: a command's leftovers as it ends, a child the test lets go
// of, and everything a test process started when it is killed itself (as a test past its time
// limit is).

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/child_process.h"
#include "tests/temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Whether the process runs (a zombie has ended).
bool running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

// Whether every process has ended within a few seconds: a kill takes effect a moment later.
bool allEnd(const std::vector<pid_t>& pids) {
    for (int waited = 0; waited < 5000; waited += 10) {
        bool any = false;
        for (pid_t pid : pids) {
            any = any || running(pid);
        }
        if (!any) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The pids a command wrote into the file, one a line.
std::vector<pid_t> pidsIn(const fs::path& file) {
    std::vector<pid_t> pids;
    for (const std::string& line : linesOf(readFile(file))) {
        pids.push_back(static_cast<pid_t>(std::stol(line)));
    }
    return pids;
}

// Leaves two sleepers behind, one of them in a process group of its own as timeout(1) makes it.
std::string leaveSleepers(const fs::path& pids) {
    return "sleep 600 & echo $! >>'" + pids.string() + "'; timeout 600 sleep 600 & echo $! >>'" +
           pids.string() + "'";
}

TEST(TestProcesses, WhatACommandLeavesBehindEndsWithIt) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path pids = folder.path() / "pids";
    const int status = runShell(leaveSleepers(pids) + "; exit 3");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the command's own status comes back";
    ASSERT_EQ(pidsIn(pids).size(), 2u);
    EXPECT_TRUE(allEnd(pidsIn(pids)));
}

TEST(TestProcesses, AChildLetGoOfEndsWithAllItStarted) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path pids = folder.path() / "pids";
    pid_t child = -1;
    {
        ChildProcess shell([&] {
            execl("/bin/sh", "sh", "-c", (leaveSleepers(pids) + "; sleep 600").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        });
        child = shell.pid();
        ASSERT_GT(child, 0);
        for (int waited = 0; waited < 5000 && pidsIn(pids).size() < 2; waited += 10) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ASSERT_EQ(pidsIn(pids).size(), 2u);
        EXPECT_TRUE(running(child));
    }
    std::vector<pid_t> all = pidsIn(pids);
    all.push_back(child);
    EXPECT_TRUE(allEnd(all));
    // A child that outlasts its wait is ended too.
    ChildProcess sleeper([] {
        execlp("sleep", "sleep", "600", static_cast<char*>(nullptr));
        _exit(127);
    });
    EXPECT_EQ(sleeper.wait(100), -1);
    EXPECT_TRUE(allEnd({sleeper.pid()}));
}

// A stand-in for a test process, killed as a test past its time limit is: it gets no chance to
// end what it started, and all of it ends anyway.
TEST(TestProcesses, EverythingATestProcessStartedEndsWhenItIsKilled) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const fs::path pids = folder.path() / "pids";
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    std::fflush(nullptr);
    const pid_t test = fork();
    if (test == 0) {
        close(started[0]);
        ChildProcess shell([&] {
            execl("/bin/sh", "sh", "-c", (leaveSleepers(pids) + "; sleep 600").c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        });
        const pid_t child = shell.pid();
        (void)!write(started[1], &child, sizeof child);
        pause();
        _exit(0);
    }
    ASSERT_GT(test, 0);
    close(started[1]);
    pid_t child = -1;
    const bool told = read(started[0], &child, sizeof child) == sizeof child;
    close(started[0]);
    for (int waited = 0; waited < 5000 && pidsIn(pids).size() < 2; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(test, SIGKILL);
    waitpid(test, nullptr, 0);
    ASSERT_TRUE(told);
    ASSERT_EQ(pidsIn(pids).size(), 2u);
    std::vector<pid_t> all = pidsIn(pids);
    all.push_back(child);
    EXPECT_TRUE(allEnd(all));
}

} // namespace
