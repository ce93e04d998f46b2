/*
 * Implements the signal calls on POSIX with sigaction, all through setSignalAction, which turns a
 * SignalActionRules into a struct sigaction. catchSignal builds the mask of waiting signals from
 * an array, and endBySignal and endWithin pair a default action with unblocking so the signal acts
 * at once. parentGone, which handlers may call, compares the ID stored by rememberParent with
 * getppid.
 */
#include "system/signals.h"

#include <signal.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "system/signal_action.h"

namespace nimbrel {

const int kInterruptSignal = SIGINT;
const int kTerminateSignal = SIGTERM;
const int kHangUpSignal = SIGHUP;
const int kKillSignal = SIGKILL;

bool setSignalAction(int signal, const SignalActionRules& rules, struct sigaction* previous) {
    // Zero-initialised, so no flag but SA_RESTART is ever set, and sa_handler, not sa_sigaction,
    // is the handler used.
    struct sigaction action {};
    action.sa_handler = rules.handler;
    if (rules.waiting != nullptr) {
        action.sa_mask = *rules.waiting;
    } else {
        sigemptyset(&action.sa_mask);
    }
    action.sa_flags = rules.restart ? SA_RESTART : 0;
    return sigaction(signal, &action, previous) == 0;
}

bool readSignalAction(int signal, struct sigaction& current) {
    return sigaction(signal, nullptr, &current) == 0;
}

bool putBackSignalAction(int signal, const struct sigaction& saved) {
    return sigaction(signal, &saved, nullptr) == 0;
}

bool signalIgnored(int signal) {
    struct sigaction previous {};
    // A signal whose action cannot be read counts as ignored, so a caller leaves it as it found
    // it.
    return !readSignalAction(signal, previous) || previous.sa_handler == SIG_IGN;
}

void catchSignal(int signal, SignalHandler handler, const int* blocked, int blockedCount) {
    sigset_t waiting;
    sigemptyset(&waiting);
    for (int i = 0; i < blockedCount; ++i) {
        sigaddset(&waiting, blocked[i]);
    }
    setSignalAction(signal, {handler, &waiting, true});
}

void restoreDefaultAction(int signal) {
    setSignalAction(signal, {SIG_DFL, nullptr, false});
}

void raiseSignal(int signal) {
    (void)raise(signal);
}

void endBySignal(int signal) {
    restoreDefaultAction(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // A raised signal that is blocked only waits; letting it in makes the raise below deliver it,
    // and its default action then ends the process.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    (void)raise(signal);
}

std::int64_t monotonicNanoseconds() {
    timespec now{};
    // clock_gettime is async-signal-safe; should it fail, the time is 0.
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return 0;
    }
    // For 2 s and 5 ns: 2 * 1000000000 + 5 = 2000000005.
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

namespace {

// Written once, before any handler that reads it is installed in this
// process; 0: no parent named.
volatile sig_atomic_t gParent = 0;

}  // namespace

void rememberParent(int pid) {
    gParent = pid;
}

bool parentGone() {
    return gParent != 0 && ::getppid() != gParent;
}

void endWithin(unsigned seconds) {
    // The default action of SIGALRM ends the process, so a handler or ignore set earlier cannot
    // keep it alive past the alarm.
    setSignalAction(SIGALRM, {SIG_DFL, nullptr, false});
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, SIGALRM);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    (void)::alarm(seconds);
}

const char* signalAbbreviation(int signal) {
    // A GNU call (glibc 2.32); a port names the signals itself.
    return sigabbrev_np(signal);
}

}  // namespace nimbrel
