// Signals: catching, ignoring, restoring and raising them, and their names.
#pragma once

#include <cstdint>

namespace nimbrel {

/// The numbers of the signals that ask a run to stop: interrupt (Ctrl-C),
/// terminate and hang-up.
extern const int kInterruptSignal;
extern const int kTerminateSignal;
extern const int kHangUpSignal;
/// The signal that ends a process at once, which it cannot catch (POSIX
/// only: the fleet sends it to a node that outlasts its grace).
extern const int kKillSignal;

/// A handler: called with the signal's number, async-signal-safe.
using SignalHandler = void (*)(int signal);

/// Whether `signal` is ignored, as a caller under nohup leaves it.
bool signalIgnored(int signal);

/// From here on `signal` runs `handler`, with every signal of `blocked`
/// kept waiting while it runs, and restarting a system call it cut short.
void catchSignal(int signal, SignalHandler handler, const int* blocked, int blockedCount);

/// Gives `signal` its default action again; async-signal-safe.
void restoreDefaultAction(int signal);

/// Sends `signal` to this process; async-signal-safe.
void raiseSignal(int signal);

/// Restores the default action of `signal`, lets it in should it be
/// blocked and raises it: the process ends as the signal ends it. Returns
/// only if the signal does not end the process.
void endBySignal(int signal);

/// Nanoseconds of a clock that never goes back; 0 should it fail.
/// Async-signal-safe.
std::int64_t monotonicNanoseconds();

/// Remembers `pid` as this process's parent, for parentGone; a child
/// process calls it first thing, with the ID its parent had before it
/// forked.
void rememberParent(int pid);

/// Whether the parent that rememberParent named has gone: the process has
/// another parent now (the kernel gives an orphan to a reaper). False when
/// none was named. Async-signal-safe.
bool parentGone();

/// Ends this process by the alarm signal `seconds` from now, whatever it
/// is doing then (a library call that never returns included), unless it
/// has ended before. Async-signal-safe. Nothing on Windows, which has no
/// parent that a child outlives this way.
void endWithin(unsigned seconds);

/// The abbreviation of `signal` without "SIG" ("INT", "TERM"), or null
/// for a number that has none.
const char* signalAbbreviation(int signal);

}  // namespace nimbrel
