// Ctrl-C, SIGTERM and SIGHUP during a run: recorded, so that the run can
// stop between two library calls and still sign off, finish its files and
// tear the library down.
#pragma once

#include <csignal>

#include "system/signals.h"  // endBySignal, for the callers that stop

namespace nimbrel {

/// The signal that came, 0 while none has; written by the handler only.
/// Read through interrupted(), which the scans ask after every reply.
extern volatile std::sig_atomic_t gInterruptionSignal;

/// How long after the first signal the same signal again is taken for a
/// copy of it rather than for a second request. timeout(1) and a kill of a
/// process group deliver one request twice, to the process and to its
/// group, a few microseconds apart; a person who insists takes longer.
inline constexpr long kRepeatWindowMilliseconds = 1000;

/// How long a process whose parent has gone has to sign off once the
/// kernel's signal tells it so, before the alarm signal ends it: a library
/// call that never returns must not keep it running for good.
inline constexpr unsigned kOrphanGraceSeconds = 5;

/// What to do, from inside the handler, just before a second signal ends
/// the process: only async-signal-safe calls (the fleet passes the signal
/// on to its nodes with kill(2)).
using SecondSignalAction = void (*)(int signal);

/// From here on, SIGINT, SIGTERM and SIGHUP only record that they came
/// (restarting an interrupted system call, so that a library call in
/// progress is not cut short). The same signal again within
/// kRepeatWindowMilliseconds is the same request; any other one while the
/// run is stopping runs `onSecond` (when given) and ends the process at
/// once. In a child whose parent has gone, a signal ends the process at
/// once when one came before, and otherwise stops the run as the first one
/// does, the process ending by the alarm signal should it still be running
/// kOrphanGraceSeconds later. A signal that was ignored when the program
/// started stays ignored.
void watchForInterruption(SecondSignalAction onSecond = nullptr);

/// The first of those signals that came, or 0.
inline int interruptionSignal() {
    return gInterruptionSignal;
}

/// Whether one of them came: the run stops at the next place it looks.
inline bool interrupted() {
    return gInterruptionSignal != 0;
}

}  // namespace nimbrel
