#pragma once
// Programs started for one test in a process group of their own: the group is ended with the
// object, and by its own watchdog after a time limit should the test itself be killed first, so
// that nothing it started (a server, a compositor, the programs those start) outlives it.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

class ProcessGroup {
  public:
    explicit ProcessGroup(unsigned seconds) {
        const pid_t parent = getpid();
        leader_ = fork();
        if (leader_ == 0) {
            setpgid(0, 0);
            // The leader ends the group when the test goes, or when the time is up.
            signal(SIGHUP, [](int) { kill(0, SIGKILL); });
            prctl(PR_SET_PDEATHSIG, SIGHUP);
            if (getppid() != parent) {
                kill(0, SIGKILL);
            }
            sleep(seconds);
            kill(0, SIGKILL);
            _exit(0);
        }
        if (leader_ > 0) {
            setpgid(leader_, leader_);
        }
    }
    ~ProcessGroup() {
        if (leader_ <= 0) {
            return;
        }
        kill(-leader_, SIGKILL);
        waitpid(leader_, nullptr, 0);
        for (pid_t child : children_) {
            waitpid(child, nullptr, 0);
        }
    }
    ProcessGroup(const ProcessGroup&) = delete;
    ProcessGroup& operator=(const ProcessGroup&) = delete;

    bool running() const { return leader_ > 0; }

    // Starts a program in the group with the environment changed as given (an empty value
    // removes the variable), its standard error into a file and its output nowhere; the file
    // descriptor kept, if any, is left open for it. -1 when it cannot start.
    pid_t start(const std::vector<std::string>& arguments,
                const std::map<std::string, std::string>& environment, const std::string& errors,
                int keptDescriptor = -1) {
        if (leader_ <= 0 || arguments.empty()) {
            return -1;
        }
        // Everything made before the fork: the child only rearranges descriptors and starts.
        std::vector<std::string> variables;
        for (char** variable = environ; *variable; ++variable) {
            const std::string entry = *variable;
            if (!environment.contains(entry.substr(0, entry.find('=')))) {
                variables.push_back(entry);
            }
        }
        for (const auto& [name, value] : environment) {
            if (!value.empty()) {
                variables.push_back(name + "=" + value);
            }
        }
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (const std::string& variable : variables) {
            envp.push_back(const_cast<char*>(variable.c_str()));
        }
        envp.push_back(nullptr);
        const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
        const int log = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const pid_t child = fork();
        if (child == 0) {
            setpgid(0, leader_);
            dup2(quiet, STDIN_FILENO);
            dup2(quiet, STDOUT_FILENO);
            dup2(log >= 0 ? log : quiet, STDERR_FILENO);
            for (int fd = 3; fd < 1024; ++fd) {
                if (fd != keptDescriptor) {
                    close(fd);
                }
            }
            execvpe(argv[0], argv.data(), envp.data());
            _exit(127);
        }
        close(quiet);
        if (log >= 0) {
            close(log);
        }
        if (child > 0) {
            setpgid(child, leader_);
            children_.push_back(child);
        }
        return child;
    }

    // Waits up to the given milliseconds for a program of the group to end: its exit status, or
    // -1 when it is still running then (or ended by a signal).
    static int waitFor(pid_t child, int milliseconds) {
        for (int waited = 0; waited <= milliseconds; waited += 50) {
            int status = 0;
            const pid_t ended = waitpid(child, &status, WNOHANG);
            if (ended == child) {
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (ended < 0) {
                return -1;
            }
            usleep(50 * 1000);
        }
        return -1;
    }

  private:
    pid_t leader_ = -1;
    std::vector<pid_t> children_;
};
