// Counts the calls of each operation over the process and injects the
// answers the inventory's fail lines ask for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "inventory.h"

namespace hvnsim {

/// Call counters and the pending fail rules of each operation, sorted by call.
struct FaultPlan {
    std::array<std::uint64_t, kOpCount> calls{};
    std::array<std::vector<FailRule>, kOpCount> rules;
    std::array<std::size_t, kOpCount> next{};
};

/// Builds a plan with all counters at zero.
FaultPlan makeFaultPlan(const std::vector<FailRule>& rules);

/// Counts one call of `op`; returns the code to answer instead when a rule names this call.
std::optional<std::int16_t> countCall(FaultPlan& plan, Op op);

}  // namespace hvnsim
