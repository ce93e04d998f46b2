// Processes: a child that ends with its parent, its group, its end.
#pragma once

#include <cstddef>
#include <span>

namespace nimbrel {

/// Forks this process. The child gets `parentDeathSignal` from the kernel
/// whenever this process ends, SIGKILL included; a child whose parent ended
/// before that took effect ends at once with status 1, since nobody would
/// take what it does. Returns the child's process ID in the parent, 0 in
/// the child, -1 with errno set when there is no child.
int forkBoundChild(int parentDeathSignal);

/// Puts process `pid` (0: this process) into a process group of its own.
/// Done by both parent and child, so that a signal sent to the group right
/// after the fork finds it.
void ownProcessGroup(int pid);

/// This process's ID.
int currentProcessId();

/// Sends `signal` to process `pid`. Safe in a signal handler.
void signalProcess(int pid, int signal);

/// How a process ended.
struct ProcessEnd {
    int signal = 0;      ///< the signal that ended it, 0 when it exited
    int exitStatus = 0;  ///< its exit status, when it exited
};

/// Waits for child `pid` to end and reaps it, going on after an
/// interrupted wait.
ProcessEnd waitForProcess(int pid);

/// Ends this process with `status` at once: no exit handlers and no static
/// destructors, which in a forked child belong to the parent.
[[noreturn]] void endProcessNow(int status);

/// `size` bytes of zeroed memory that this process shares with the
/// children it forks later; nullptr when there is none to be had.
void* sharedWithChildren(std::size_t size);

/// Creates a pipe whose ends close on exec; false with errno set when it
/// cannot.
bool createPipe(int& readEnd, int& writeEnd);

/// Waits until one of `fds` has something to read or has been closed at
/// its other end, at most `timeoutMs` milliseconds or until a signal comes;
/// `ready[i]` tells which. Returns how many are ready, 0 when the time
/// passed or a signal came.
std::size_t waitForInput(std::span<const int> fds, int timeoutMs, std::span<bool> ready);

}  // namespace nimbrel
