// The one way the program sets what a signal does, for the files of
// system/ that catch signals (POSIX: the Windows side has no actions).
#pragma once

#include <signal.h>

namespace nimbrel {

/// What `setSignalAction` is to do on the signal's arrival.
struct SignalActionRules {
    void (*handler)(int) = SIG_DFL;     ///< a handler, SIG_DFL or SIG_IGN
    const sigset_t* waiting = nullptr;  ///< kept waiting while the handler runs; null: none
    bool restart = false;               ///< a system call the signal cuts short starts again
};

/// Sets the action of `signal` by `rules`; the action before it goes to
/// `previous` when given, for `putBackSignalAction`. Async-signal-safe.
/// False when the system refuses.
bool setSignalAction(int signal, const SignalActionRules& rules,
                     struct sigaction* previous = nullptr);

/// The action of `signal` now; false when the system does not say.
bool readSignalAction(int signal, struct sigaction& current);

/// Gives `signal` back the action `saved` held.
bool putBackSignalAction(int signal, const struct sigaction& saved);

}  // namespace nimbrel
