// A child process with an owner: started bound to this process's life, in
// a process group of its own, with the pipe it reports on; read without
// waiting, signalled, waited for, and reaped should its owner forget it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace nimbrel {

/// How a process ended.
struct ProcessEnd {
    int signal = 0;      ///< the signal that ended it, 0 when it exited
    int exitStatus = 0;  ///< its exit status, when it exited
};

/// What a child process does, given the write end of its pipe and its
/// starter's context. It ends the process itself; should it return, the
/// child ends with status 1.
using ChildBody = void (*)(int reportFd, void* context);

/// Whether a start failed for want of descriptors or processes, which the
/// end of another child gives back.
bool wantOfResources(int error);

/// One child process and the read end of the pipe it reports on. Moved,
/// never copied: one record owns the process ID and the descriptor.
class ChildProcess {
  public:
    ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    /// A child still running gets its death signal, as it would at this
    /// process's end, and is reaped; one that outlasts a grace is killed.
    ~ChildProcess();

    /// Forks a child that runs `body`. The kernel sends it
    /// `parentDeathSignal` whenever this process ends, SIGKILL included; a
    /// child whose parent ended before that took effect ends at once with
    /// status 1, since nobody would take what it says. The child has a
    /// process group of its own, set on both sides of the fork so that a
    /// signal sent right after it finds the group. Returns 0, or the error
    /// number why there is no child.
    int start(int parentDeathSignal, ChildBody body, void* context);

    /// Whether a child was started and has not been reaped.
    bool started() const { return pid_ > 0; }

    /// The child's process ID, 0 when there is none.
    int pid() const { return pid_; }

    /// The read end of the child's pipe, -1 once it reached its end.
    int reportFd() const { return readFd_; }

    /// Appends what the pipe holds now to `bytes`, without waiting. True
    /// while the child may say more; false once the pipe reached its end
    /// (the child closed it, or is ending) or could not be read, after
    /// which the descriptor is closed.
    bool readAvailable(std::string& bytes);

    /// Sends `signal` to the child.
    void signal(int signal) const;

    /// Waits for the child to end, at most `timeoutMs` milliseconds (-1:
    /// as long as it takes), and reaps it into `end`; false while it still
    /// runs.
    bool waitFor(int timeoutMs, ProcessEnd& end);

  private:
    void forget();

    int pid_ = 0;
    int readFd_ = -1;
    int deathSignal_ = 0;
};

/// Waits until one of `fds` has something to read or has been closed at
/// its other end, at most `timeoutMs` milliseconds or until a signal comes;
/// `ready[i]` tells which. Returns how many are ready, 0 when the time
/// passed or a signal came.
std::size_t waitForInput(std::span<const int> fds, int timeoutMs, std::span<bool> ready);

}  // namespace nimbrel
