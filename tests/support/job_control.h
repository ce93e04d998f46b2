// A program run as a job of a job-control shell whose terminal has
// `stty tostop`: standard error is the run's pseudo-terminal, made the
// session's controlling terminal, and the program is either the foreground
// job or a background one. A background job that writes to the terminal is
// stopped by SIGTTOU; the shell here reports that as a status of its own,
// so that a test sees the stop at once instead of waiting out its limit.
#pragma once

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace nimbrel::testing {

/// The status the "shell" ends with when its job was stopped.
inline constexpr int kJobStopped = 99;

/// For RunOptions::beforeExec, with `stderrTerminal`: the child, a session
/// leader already, takes the terminal on standard error as its controlling
/// terminal and sets tostop on it. In the foreground it then runs the
/// program itself; in the background it stays behind as the shell, and the
/// program runs in a process group of its own, which the terminal does not
/// serve. The shell ends as its job ends, or with kJobStopped, the job
/// killed, when the terminal stopped it.
inline std::function<void()> asJob(bool background) {
    return [background] {
        if (::ioctl(STDERR_FILENO, TIOCSCTTY, 0) != 0) {
            ::_exit(126);
        }
        termios settings{};
        if (::tcgetattr(STDERR_FILENO, &settings) != 0) {
            ::_exit(126);
        }
        settings.c_lflag |= TOSTOP;
        if (::tcsetattr(STDERR_FILENO, TCSANOW, &settings) != 0) {
            ::_exit(126);
        }
        if (!background) {
            return;
        }
        const pid_t job = ::fork();
        if (job == 0) {
            ::setpgid(0, 0);
            return;  // on to the program
        }
        if (job < 0) {
            ::_exit(126);
        }
        ::setpgid(job, job);
        int status = 0;
        while (::waitpid(job, &status, WUNTRACED) < 0) {
            if (errno != EINTR) {
                ::_exit(126);
            }
        }
        if (WIFSTOPPED(status)) {
            ::kill(job, SIGKILL);
            ::waitpid(job, &status, 0);
            ::_exit(kJobStopped);
        }
        ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    };
}

}  // namespace nimbrel::testing
