#include "survey/interruption.h"

#include <csignal>
#include <cstdint>
#include <iterator>

#include "system/signals.h"

namespace nimbrel {

volatile std::sig_atomic_t gInterruptionSignal = 0;

namespace {

// Written by the handler alone, which the other two signals cannot
// interrupt (they are in its mask), and read by it alone.
std::int64_t gFirstSignalAt = 0;
SecondSignalAction gOnSecond = nullptr;

const int kWatched[] = {kInterruptSignal, kTerminateSignal, kHangUpSignal};
constexpr int kWatchedCount = sizeof kWatched / sizeof kWatched[0];

bool withinRepeatWindow(std::int64_t now) {
    return (now - gFirstSignalAt) / 1000000 < kRepeatWindowMilliseconds;
}

extern "C" void recordSignal(int signal) {
    // Should the clock fail, `now` is zero and the repeat counts as a
    // copy, the cautious reading.
    const std::int64_t now = monotonicNanoseconds();
    // A process whose parent is gone (the kernel's signal when it goes)
    // stops for nobody: it signs off within a bound, or ends at once
    // should it have been stopping already, since nothing is left to
    // send it a second signal or to end it past its grace.
    const bool orphaned = parentGone();
    if (gInterruptionSignal == 0) {
        gFirstSignalAt = now;
        gInterruptionSignal = signal;
        if (orphaned) {
            endWithin(kOrphanGraceSeconds);
        }
        return;
    }
    if (signal == gInterruptionSignal && withinRepeatWindow(now) && !orphaned) {
        // The same request delivered twice (to the process and to its
        // group): the run is stopping already.
        return;
    }
    // The run is already stopping and someone insists: go now.
    if (gOnSecond != nullptr) {
        gOnSecond(signal);
    }
    restoreDefaultAction(signal);
    raiseSignal(signal);
}

}  // namespace

void watchForInterruption(SecondSignalAction onSecond) {
    gOnSecond = onSecond;
    for (int signal : kWatched) {
        // Under nohup, or as a background job of a script, the caller
        // asked not to be stopped this way.
        if (!signalIgnored(signal)) {
            // The other two wait while the handler runs (see above).
            catchSignal(signal, recordSignal, std::data(kWatched), kWatchedCount);
        }
    }
}

}  // namespace nimbrel
