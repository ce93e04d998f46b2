#include "system/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <utility>
#include <vector>

#include "system/descriptor_io.h"
#include "system/signals.h"

namespace nimbrel {

namespace {

// How long a forgotten child has to end after its death signal before it
// is killed: its owner is unwinding, and the child only has to sign off.
constexpr int kForgottenGraceMs = 5000;

// The pause between two looks at a child that is given a time to end.
constexpr int kReapPollMs = 10;

ProcessEnd endOf(int status) {
    ProcessEnd end;
    if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    } else {
        end.exitStatus = WEXITSTATUS(status);
    }
    return end;
}

}  // namespace

bool wantOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == EAGAIN;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)),
      readFd_(std::exchange(other.readFd_, -1)),
      deathSignal_(other.deathSignal_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        forget();
        pid_ = std::exchange(other.pid_, 0);
        readFd_ = std::exchange(other.readFd_, -1);
        deathSignal_ = other.deathSignal_;
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    forget();
}

void ChildProcess::forget() {
    if (readFd_ >= 0) {
        closeDescriptor(readFd_);
        readFd_ = -1;
    }
    if (pid_ <= 0) {
        return;
    }
    ProcessEnd ignored;
    signal(deathSignal_);
    if (!waitFor(kForgottenGraceMs, ignored)) {
        signal(SIGKILL);
        waitFor(-1, ignored);
    }
}

int ChildProcess::start(int parentDeathSignal, ChildBody body, void* context) {
    forget();
    int ends[2] = {-1, -1};
    if (::pipe2(std::data(ends), O_CLOEXEC) != 0) {
        return errno;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::prctl(PR_SET_PDEATHSIG, parentDeathSignal) != 0 || ::getppid() != parent) {
            ::_exit(1);
        }
        // So that the child's handler can tell the death signal from one
        // its parent passed on.
        rememberParent(parent);
        ::setpgid(0, 0);
        ::close(ends[0]);
        body(ends[1], context);
        ::_exit(1);
    }
    const int forkError = errno;
    ::close(ends[1]);
    if (pid < 0) {
        ::close(ends[0]);
        return forkError;
    }
    ::setpgid(pid, pid);
    // The pipe is read without waiting; the child's end stays blocking.
    const int flags = ::fcntl(ends[0], F_GETFL);
    ::fcntl(ends[0], F_SETFL, flags | O_NONBLOCK);
    pid_ = pid;
    readFd_ = ends[0];
    deathSignal_ = parentDeathSignal;
    return 0;
}

bool ChildProcess::readAvailable(std::string& bytes) {
    if (readFd_ < 0) {
        return false;
    }
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(readFd_, std::data(chunk), sizeof chunk);
        if (got > 0) {
            bytes.append(std::data(chunk), static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return true;
        }
        // The end, or a pipe that cannot be read: either way, nothing more
        // will come of it.
        closeDescriptor(readFd_);
        readFd_ = -1;
        return false;
    }
}

void ChildProcess::signal(int signal) const {
    if (pid_ > 0) {
        ::kill(pid_, signal);
    }
}

bool ChildProcess::waitFor(int timeoutMs, ProcessEnd& end) {
    if (pid_ <= 0) {
        return true;
    }
    int waited = 0;
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid_, &status, timeoutMs < 0 ? 0 : WNOHANG);
        if (got == pid_) {
            end = endOf(status);
            pid_ = 0;
            return true;
        }
        if (got < 0 && errno != EINTR) {
            // Not this process's child any more (reaped elsewhere): there
            // is nothing left to wait for.
            pid_ = 0;
            return true;
        }
        if (got == 0) {
            if (waited >= timeoutMs) {
                return false;
            }
            ::poll(nullptr, 0, kReapPollMs);
            waited += kReapPollMs;
        }
    }
}

std::size_t waitForInput(std::span<const int> fds, int timeoutMs, std::span<bool> ready) {
    std::vector<pollfd> wanted;
    wanted.reserve(fds.size());
    for (int fd : fds) {
        wanted.push_back({fd, POLLIN, 0});
    }
    const int count = ::poll(wanted.data(), wanted.size(), timeoutMs);
    for (std::size_t i = 0; i < ready.size() && i < wanted.size(); ++i) {
        ready[i] = count > 0 && wanted[i].revents != 0;
    }
    return count > 0 ? static_cast<std::size_t>(count) : 0;
}

}  // namespace nimbrel
