#pragma once
// A run of the game in a child process. The game's state is that of one run per process: a run
// made there leaves this process fresh for a run of its own.

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include <gtest/gtest.h>

// Runs body in a child process and returns its exit code: 0, 1 when a check in it failed, -1
// when it did not end by itself.
inline int runInChildProcess(const std::function<void()>& body) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}
