// This process: its ID, its end, the memory it shares with its children,
// and a signal sent to another process.
#pragma once

#include <cstddef>

namespace nimbrel {

/// This process's ID.
int currentProcessId();

/// Sends `signal` to process `pid`. Safe in a signal handler.
void signalProcess(int pid, int signal);

/// Ends this process with `status` at once: no exit handlers and no static
/// destructors, which in a forked child belong to the parent.
[[noreturn]] void endProcessNow(int status);

/// `size` bytes of zeroed memory that this process shares with the
/// children it forks later; nullptr when there is none to be had.
void* sharedWithChildren(std::size_t size);

}  // namespace nimbrel
