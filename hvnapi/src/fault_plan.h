// Counts the calls of each operation over the process and finds what the
// inventory's fail, signal, block, delay, mask, cmdline, environ and dumpable lines ask of each
// call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "inventory.h"

namespace hvnsim {

/// What one call is to do besides its work.
struct CallPlan {
    std::uint64_t call = 0;           ///< which call of its operation this is, from 1
    std::optional<std::int16_t> rc;   ///< the answer to give instead of doing the work
    int signal = 0;                   ///< a signal to raise during the call, 0 for none
    std::uint32_t signalCount = 1;    ///< how many times to raise it
    std::uint32_t signalAfterMs = 0;  ///< the pause between two raises, in milliseconds
    std::string blockFifo;            ///< a FIFO to wait on in read(2) first, empty for none
    bool blockTellsSignals = false;   ///< a trace line for each signal taken during that wait
    std::uint32_t delayMs = 0;        ///< a wait before the call's work, 0 for none
    int maskSignal = 0;               ///< a signal to block in the caller's thread, 0 for none
    bool commandLine = false;         ///< write the process's command line into the trace
    std::string environmentName;      ///< write this variable of the environment into the trace
    bool dumpable = false;            ///< write whether the process may be dumped into the trace
};

/// Call counters and the planned calls of each operation, sorted by call.
struct FaultPlan {
    std::array<std::uint64_t, kOpCount> calls{};
    std::array<std::vector<CallPlan>, kOpCount> planned;
    std::array<std::size_t, kOpCount> next{};
};

/// Builds a plan from the inventory's rules with all counters at zero.
FaultPlan makeFaultPlan(const Inventory& inventory);

/// Counts one call of `op` and returns its plan, or null when no rule names this call (the
/// usual case: nothing is built or copied for it).
const CallPlan* countCall(FaultPlan& plan, Op op);

}  // namespace hvnsim
