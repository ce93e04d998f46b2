#include "system/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <csignal>
#include <initializer_list>

namespace nimbrel {

namespace {

bool descriptorOpen(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

}  // namespace

bool prepareStandardStreams() {
    // signal() fails only for a signal that cannot be caught, which these are
    // not. A file-size limit, like a reader that has gone, makes a write fail
    // (EFBIG) instead of ending the process mid-row.
    for (int signal : {SIGPIPE, SIGXFSZ}) {
        [[maybe_unused]] const auto previous = std::signal(signal, SIG_IGN);
        assert(previous != SIG_ERR);
    }
    bool consoleOpen = true;
    // In ascending order: open() takes the lowest free number, which is then
    // the one being filled.
    for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (descriptorOpen(fd)) {
            continue;
        }
        if (fd == STDOUT_FILENO) {
            consoleOpen = false;
        }
        // Should /dev/null be missing, the number stays free; nothing better is left.
        int placeholder = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        if (placeholder >= 0 && placeholder != fd) {
            ::close(placeholder);
        }
    }
    return consoleOpen;
}

void refuseWritesToStandardOutput() {
    const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (placeholder >= 0 && placeholder != STDOUT_FILENO) {
        ::dup2(placeholder, STDOUT_FILENO);
        ::close(placeholder);
    }
}

}  // namespace nimbrel
