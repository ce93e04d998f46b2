#include "survey/interruption.h"

#include <signal.h>

#include <csignal>
#include <initializer_list>

namespace nimbrel {

volatile std::sig_atomic_t gInterruptionSignal = 0;

namespace {

void restoreDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

extern "C" void recordSignal(int signal) {
    if (gInterruptionSignal != 0) {
        // The run is already stopping and someone insists: go now.
        restoreDefault(signal);
        (void)raise(signal);
        return;
    }
    gInterruptionSignal = signal;
}

}  // namespace

void watchForInterruption() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            // Under nohup, or as a background job of a script, the caller
            // asked not to be stopped this way.
            continue;
        }
        struct sigaction action {};
        action.sa_handler = recordSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(signal, &action, nullptr);
    }
}

void endBySignal(int signal) {
    restoreDefault(signal);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    (void)raise(signal);
}

}  // namespace nimbrel
