#include "system/signals.h"

#include <signal.h>
#include <string.h>
#include <time.h>

namespace nimbrel {

const int kInterruptSignal = SIGINT;
const int kTerminateSignal = SIGTERM;
const int kHangUpSignal = SIGHUP;

bool signalIgnored(int signal) {
    struct sigaction previous {};
    return sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN;
}

void catchSignal(int signal, SignalHandler handler, const int* blocked, int blockedCount) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    for (int i = 0; i < blockedCount; ++i) {
        sigaddset(&action.sa_mask, blocked[i]);
    }
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void restoreDefaultAction(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

void raiseSignal(int signal) {
    (void)raise(signal);
}

void endBySignal(int signal) {
    restoreDefaultAction(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    (void)raise(signal);
}

std::int64_t monotonicNanoseconds() {
    timespec now{};
    // clock_gettime is async-signal-safe; should it fail, the time is 0.
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) {
        return 0;
    }
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const char* signalAbbreviation(int signal) {
    // A GNU call (glibc 2.32); a port names the signals itself.
    return sigabbrev_np(signal);
}

}  // namespace nimbrel
