#include "child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace bench {

namespace {

// Whether `entry` sets the variable that `setting` (NAME=VALUE) sets.
bool setsSameName(const char* entry, const std::string& setting) {
    const std::size_t nameEnd = setting.find('=') + 1;
    return std::strncmp(entry, setting.c_str(), nameEnd) == 0;
}

// The caller's environment without the stand-in's settings and without what
// the run sets itself, then the inventory and the run's own entries.
std::vector<std::string> childEnvironment(const ChildRun& run) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        bool replaced = std::strncmp(*entry, "HVNSIM_", 7) == 0;
        for (const std::string& setting : run.environment) {
            replaced = replaced || setsSameName(*entry, setting);
        }
        if (!replaced) {
            env.emplace_back(*entry);
        }
    }
    env.push_back("HVNSIM_SERVER=" + run.inventory);
    env.insert(env.end(), run.environment.begin(), run.environment.end());
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (std::string& s : strings) {
        result.push_back(s.data());
    }
    result.push_back(nullptr);
    return result;
}

// Only async-signal-safe calls between fork and exec.
[[noreturn]] void startChild(const ChildRun& run, char** argv, char** envp, int stdoutFd) {
    if (::chdir(run.workDir.c_str()) != 0) {
        ::_exit(127);
    }
    ::dup2(stdoutFd, STDOUT_FILENO);
    if (!run.stderrPath.empty()) {
        int err = ::open(run.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (err >= 0) {
            ::dup2(err, STDERR_FILENO);
        }
    }
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

void drain(int fd, ChildResult& result) {
    constexpr std::size_t kTail = 4096;
    static char chunk[1 << 16];
    for (;;) {
        ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        result.stdoutBytes += static_cast<std::uint64_t>(n);
        result.stdoutTail.append(chunk, static_cast<std::size_t>(n));
        if (result.stdoutTail.size() > 2 * kTail) {
            result.stdoutTail.erase(0, result.stdoutTail.size() - kTail);
        }
    }
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

}  // namespace

ChildResult runChild(const ChildRun& run) {
    std::vector<std::string> argvStrings = run.argv;
    std::vector<std::string> envStrings = childEnvironment(run);
    std::vector<char*> argv = pointers(argvStrings);
    std::vector<char*> envp = pointers(envStrings);

    int pipeFds[2] = {-1, -1};
    int stdoutFd;
    if (run.countStdout) {
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            return {};
        }
        stdoutFd = pipeFds[1];
    } else {
        stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }

    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        startChild(run, argv.data(), envp.data(), stdoutFd);
    }
    ::close(stdoutFd);
    if (run.countStdout) {
        drain(pipeFds[0], result);
        ::close(pipeFds[0]);
    }
    int status = 0;
    rusage usage{};
    while (pid > 0 && ::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    const auto end = std::chrono::steady_clock::now();
    result.wallSeconds = std::chrono::duration<double>(end - start).count();
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.peakKiB = usage.ru_maxrss;
    if (pid < 0) {
        result.status = 127;
    } else if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.status = 128 + WTERMSIG(status);
    }
    return result;
}

}  // namespace bench
