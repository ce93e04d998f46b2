#include "system/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <iterator>
#include <string>

#include "system/descriptor_io.h"
#include "system/signal_action.h"

namespace nimbrel {

namespace {

void showOnTerminal(int tty, std::string_view text) {
    (void)writeAll(tty, text);  // a prompt that cannot be shown still reads the answer
}

// The signals that end or stop a process from its terminal, or from
// whoever ends a session. While the prompt holds the echo off, they only
// come in while it waits for input, and it gives the terminal back before
// it acts on them.
constexpr int kEnding[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
constexpr int kStopping[] = {SIGTSTP, SIGTTIN, SIGTTOU};

volatile std::sig_atomic_t gEndingSignal = 0;
volatile std::sig_atomic_t gStoppingSignal = 0;

extern "C" void notePromptSignal(int signal) {
    if (signal == SIGTSTP || signal == SIGTTIN || signal == SIGTTOU) {
        gStoppingSignal = signal;
    } else if (gEndingSignal == 0) {
        gEndingSignal = signal;
    }
}

// The handlers of the prompt in place of the process's own, for the
// signals it did not ignore when the prompt began, and those signals
// blocked outside the wait for input; undone by restore().
class PromptSignals {
  public:
    PromptSignals() {
        sigemptyset(&blocked_);
        std::size_t i = 0;
        for (int signal : kEnding) {
            take(signal, i++);
        }
        for (int signal : kStopping) {
            take(signal, i++);
        }
        sigprocmask(SIG_BLOCK, &blocked_, &before_);
        // The wait for input lets in those of the prompt.
        waiting_ = before_;
        for (std::size_t k = 0; k < kCount; ++k) {
            sigdelset(&waiting_, signals_[k]);
        }
    }

    const sigset_t& whileWaiting() const { return waiting_; }

    void restore() {
        for (std::size_t k = 0; k < kCount; ++k) {
            if (taken_[k]) {
                putBackSignalAction(signals_[k], previous_[k]);
            }
        }
        sigprocmask(SIG_SETMASK, &before_, nullptr);
    }

  private:
    static constexpr std::size_t kCount = std::size(kEnding) + std::size(kStopping);

    void take(int signal, std::size_t i) {
        signals_[i] = signal;
        if (!readSignalAction(signal, previous_[i]) || previous_[i].sa_handler == SIG_IGN) {
            return;  // ignored on purpose by whoever started the program
        }
        // Not restarting: the wait for input returns so that the signal is
        // seen at once.
        taken_[i] = setSignalAction(signal, {notePromptSignal, nullptr, false});
        if (taken_[i]) {
            sigaddset(&blocked_, signal);
        }
    }

    int signals_[kCount]{};
    struct sigaction previous_[kCount] {};
    bool taken_[kCount]{};
    sigset_t blocked_{};
    sigset_t before_{};
    sigset_t waiting_{};
};

// Stops the process by `signal` as its default would, with the terminal as
// it was; on the way back, the echo is off again and the prompt shown anew.
void stopAndComeBack(int tty, int signal, const termios& saved, const termios& quiet,
                     std::string_view prompt) {
    ::tcsetattr(tty, TCSAFLUSH, &saved);
    struct sigaction ours {};
    setSignalAction(signal, {SIG_DFL, nullptr, false}, &ours);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    (void)raise(signal);  // pending while blocked: it stops the process here
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    sigprocmask(SIG_BLOCK, &only, nullptr);
    putBackSignalAction(signal, ours);
    ::tcsetattr(tty, TCSAFLUSH, &quiet);
    showOnTerminal(tty, "\n" + std::string(prompt));
}

}  // namespace

int openTerminal() {
    return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void closeTerminal(int tty) {
    ::close(tty);
}

PromptEnd promptWithoutEcho(int tty, std::string_view prompt, std::string& answer) {
    PromptEnd end;
    termios saved{};
    if (::tcgetattr(tty, &saved) != 0) {
        return end;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    gEndingSignal = 0;
    gStoppingSignal = 0;
    PromptSignals signals;
    bool ended = false;
    if (::tcsetattr(tty, TCSAFLUSH, &quiet) == 0) {
        // Shown once the echo is off: what is typed after it stays hidden.
        showOnTerminal(tty, prompt);
        for (;;) {
            if (gEndingSignal != 0) {
                break;
            }
            if (gStoppingSignal != 0) {
                const int signal = gStoppingSignal;
                gStoppingSignal = 0;
                stopAndComeBack(tty, signal, saved, quiet, prompt);
                continue;
            }
            pollfd input{tty, POLLIN, 0};
            const int ready = ::ppoll(&input, 1, nullptr, &signals.whileWaiting());
            if (ready < 0 && errno == EINTR) {
                continue;
            }
            if (ready < 0) {
                break;
            }
            char chunk[256];
            const ssize_t got = ::read(tty, std::data(chunk), sizeof chunk);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (got <= 0) {
                break;  // the end of input, or the terminal is gone
            }
            const std::string_view line(std::data(chunk), static_cast<std::size_t>(got));
            const std::size_t lineEnd = line.find('\n');
            answer.append(line.substr(0, lineEnd));
            if (lineEnd != std::string_view::npos) {
                ended = true;
                break;
            }
        }
    }
    ::tcsetattr(tty, TCSAFLUSH, &saved);
    const int ending = gEndingSignal;
    if (!ended || ending != 0) {
        // The cursor leaves the prompt's line, as the echo of a line end
        // would have taken it.
        showOnTerminal(tty, "\n");
    }
    signals.restore();
    end.answered = ended && ending == 0;
    end.endingSignal = ending;
    return end;
}

bool isTerminal(int fd) {
    // A descriptor that is no terminal sets errno; the caller's stays as it was.
    const int saved = errno;
    const bool terminal = ::isatty(fd) == 1;
    errno = saved;
    return terminal;
}

bool statusLineOnStandardError() {
    return isTerminal(STDERR_FILENO);
}

bool sameTerminal(int a, int b) {
    struct stat first {};
    struct stat second {};
    return isTerminal(a) && isTerminal(b) && ::fstat(a, &first) == 0 && ::fstat(b, &second) == 0 &&
           first.st_rdev == second.st_rdev;
}

bool standardErrorInForeground() {
    const int saved = errno;
    // A terminal that is not this process's controlling terminal (or no
    // terminal) answers ENOTTY: it stops nobody for writing to it.
    const pid_t foreground = ::tcgetpgrp(STDERR_FILENO);
    const bool served = foreground < 0 || foreground == ::getpgrp();
    errno = saved;
    return served;
}

std::size_t standardErrorColumns() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

}  // namespace nimbrel
