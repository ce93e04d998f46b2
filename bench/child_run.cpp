/*
 * Runs one benchmark child. It builds the environment with the inventory as HVNSIM_SERVER plus the
 * extra entries, and points the child's standard output at /dev/null or at a pipe. It starts the
 * child with setUpChild running in the child, reads the pipe to its end, then waits. Wall time,
 * rusage and the wait status become a ChildResult. The pipe is drained before the wait, since a
 * child that fills the pipe would otherwise block forever.
 */
#include "child_run.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <utility>

#include "support/child_process.h"

namespace bench {

namespace {

// In the child: only async-signal-safe calls between fork and exec.
bool setUpChild(const ChildRun& run, int stdoutFd) {
    // A failed chdir returns false to startChild, before any descriptor is changed.
    if (::chdir(run.workDir.c_str()) != 0) {
        return false;
    }
    ::dup2(stdoutFd, STDOUT_FILENO);
    // If the stderr file cannot be opened, the child keeps the inherited standard error.
    if (!run.stderrPath.empty()) {
        int err = ::open(run.stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (err >= 0) {
            ::dup2(err, STDERR_FILENO);
        }
    }
    return true;
}

// Reads until end of file, retrying on EINTR. The tail grows to at most 8 KiB and is then cut back
// to its last 4 KiB, rather than being trimmed after every chunk. The 64 KiB buffer is static, so
// it is shared by all calls.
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
    // The stand-in's settings are replaced: its trace is always off.
    std::vector<std::string> settings = {"HVNSIM_SERVER=" + run.inventory};
    settings.insert(settings.end(), run.environment.begin(), run.environment.end());
    std::vector<std::string> env = nimbrel::testing::childEnvironment(settings);

    int pipeFds[2] = {-1, -1};
    int stdoutFd;
    if (run.countStdout) {
        // Both pipe ends and /dev/null are close-on-exec. dup2 makes a copy without that flag as
        // the child's standard output, and the original descriptor closes at exec.
        if (::pipe2(pipeFds, O_CLOEXEC) != 0) {
            // If no pipe can be made, the result keeps its default status of -1.
            return {};
        }
        stdoutFd = pipeFds[1];
    } else {
        stdoutFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }

    ChildResult result;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = nimbrel::testing::startChild(run.argv, std::move(env),
                                                   [&] { return setUpChild(run, stdoutFd); });
    ::close(stdoutFd);
    if (run.countStdout) {
        drain(pipeFds[0], result);
        ::close(pipeFds[0]);
    }
    const nimbrel::testing::ChildEnd ended =
        pid > 0 ? nimbrel::testing::waitChild(pid) : nimbrel::testing::ChildEnd{};
    const int status = ended.waitStatus;
    const rusage& usage = ended.usage;
    const auto end = std::chrono::steady_clock::now();
    // Wall time runs from before the fork to after the wait, so it includes draining the output.
    result.wallSeconds = std::chrono::duration<double>(end - start).count();
    result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    result.peakKiB = usage.ru_maxrss;
    // A child that neither exited nor was killed by a signal keeps status -1.
    if (pid < 0) {
        result.status = 127;  // no child: as if it could not be started
    } else if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.status = 128 + WTERMSIG(status);
    }
    return result;
}

}  // namespace bench
