#include "fleet/password.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "survey/run_settings.h"

namespace nimbrel {

namespace {

void writeAll(int fd, const std::string& text) {
    ssize_t ignored = ::write(fd, text.data(), text.size());
    (void)ignored;  // a prompt that cannot be shown still reads the answer
}

// Reads one line from the terminal with its echo off; the echo comes back
// whatever happens.
bool promptOnTerminal(int tty, const std::string& prompt, std::string& answer) {
    termios saved{};
    if (::tcgetattr(tty, &saved) != 0) {
        return false;
    }
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    quiet.c_lflag |= ECHONL;
    writeAll(tty, prompt);
    if (::tcsetattr(tty, TCSAFLUSH, &quiet) != 0) {
        return false;
    }
    bool ended = false;
    char ch = 0;
    ssize_t got = 0;
    while ((got = ::read(tty, &ch, 1)) != 0) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (ch == '\n') {
            ended = true;
            break;
        }
        answer += ch;
    }
    ::tcsetattr(tty, TCSAFLUSH, &saved);
    return ended;
}

// Removing the variable takes it out of what a program started later
// inherits, but its bytes stay where /proc/PID/environ shows them, in the
// fleet and in every node process copied from it. So each value is
// overwritten in place first (every entry: the variable may be set twice),
// with as many 'x' as it had, as nimbrel overwrites its password argument.
void hideFromEnvironment() {
    const std::string prefix = std::string(kPasswordVariable) + "=";
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if (std::string_view(*entry).starts_with(prefix)) {
            for (char* at = *entry + prefix.size(); *at != '\0'; ++at) {
                *at = 'x';
            }
        }
    }
    ::unsetenv(kPasswordVariable);
}

}  // namespace

bool obtainPassword(const std::string& adminid, bool mayPrompt, std::string& password,
                    std::string& complaint) {
    if (const char* fromEnvironment = std::getenv(kPasswordVariable); fromEnvironment != nullptr) {
        password = fromEnvironment;
        hideFromEnvironment();
    } else {
        const int tty = mayPrompt ? ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC) : -1;
        if (tty < 0) {
            complaint = std::string("no password: set ") + kPasswordVariable +
                        (mayPrompt ? ", or run from a terminal"
                                   : " (the node list is read from standard input, so there "
                                     "is no prompt)");
            return false;
        }
        const bool answered = promptOnTerminal(tty, "Password for " + adminid + ": ", password);
        ::close(tty);
        if (!answered) {
            complaint = "no password: the terminal gave none";
            return false;
        }
    }
    if (password.size() > kMaxNameBytes) {
        complaint = "the admin password cannot exceed 64 characters";
        return false;
    }
    return true;
}

}  // namespace nimbrel
