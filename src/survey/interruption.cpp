#include "survey/interruption.h"

#include <signal.h>
#include <time.h>

#include <csignal>
#include <initializer_list>

namespace nimbrel {

volatile std::sig_atomic_t gInterruptionSignal = 0;

namespace {

// Written by the handler alone, which the other two signals cannot
// interrupt (they are in its mask), and read by it alone.
timespec gFirstSignalAt{};
SecondSignalAction gOnSecond = nullptr;

constexpr int kWatched[] = {SIGINT, SIGTERM, SIGHUP};

void restoreDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

bool withinRepeatWindow(const timespec& now) {
    const long long elapsedMs =
        static_cast<long long>(now.tv_sec - gFirstSignalAt.tv_sec) * 1000 +
        (now.tv_nsec - gFirstSignalAt.tv_nsec) / 1000000;
    return elapsedMs < kRepeatWindowMilliseconds;
}

extern "C" void recordSignal(int signal) {
    timespec now{};
    // clock_gettime is async-signal-safe; should it fail, `now` stays at
    // zero and the repeat counts as a copy, the cautious reading.
    (void)clock_gettime(CLOCK_MONOTONIC, &now);
    if (gInterruptionSignal == 0) {
        gFirstSignalAt = now;
        gInterruptionSignal = signal;
        return;
    }
    if (signal == gInterruptionSignal && withinRepeatWindow(now)) {
        // The same request delivered twice (to the process and to its
        // group): the run is stopping already.
        return;
    }
    // The run is already stopping and someone insists: go now.
    if (gOnSecond != nullptr) {
        gOnSecond(signal);
    }
    restoreDefault(signal);
    (void)raise(signal);
}

}  // namespace

void watchForInterruption(SecondSignalAction onSecond) {
    gOnSecond = onSecond;
    for (int signal : kWatched) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN) {
            // Under nohup, or as a background job of a script, the caller
            // asked not to be stopped this way.
            continue;
        }
        struct sigaction action {};
        action.sa_handler = recordSignal;
        sigemptyset(&action.sa_mask);
        for (int other : kWatched) {
            sigaddset(&action.sa_mask, other);
        }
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
