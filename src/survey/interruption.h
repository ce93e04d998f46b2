// Ctrl-C, SIGTERM and SIGHUP during a run: recorded, so that the run can
// stop between two library calls and still sign off, finish its files and
// tear the library down.
#pragma once

#include <csignal>

namespace nimbrel {

/// The signal that came, 0 while none has; written by the handler only.
/// Read through interrupted(), which the scans ask after every reply.
extern volatile std::sig_atomic_t gInterruptionSignal;

/// From here on, SIGINT, SIGTERM and SIGHUP only record that they came
/// (restarting an interrupted system call, so that a library call in
/// progress is not cut short); a second one while the run is stopping ends
/// the process at once. A signal that was ignored when the program started
/// stays ignored.
void watchForInterruption();

/// The first of those signals that came, or 0.
inline int interruptionSignal() {
    return gInterruptionSignal;
}

/// Whether one of them came: the run stops at the next place it looks.
inline bool interrupted() {
    return gInterruptionSignal != 0;
}

/// Ends the process by `signal` with its default action, so that whoever
/// started it sees that it was interrupted. Returns only if the signal
/// does not end the process.
void endBySignal(int signal);

}  // namespace nimbrel
