#include "fault_plan.h"

#include <algorithm>

namespace hvnsim {

FaultPlan makeFaultPlan(const std::vector<FailRule>& rules) {
    FaultPlan plan;
    for (const FailRule& rule : rules) {
        plan.rules[static_cast<std::size_t>(rule.op)].push_back(rule);
    }
    for (std::vector<FailRule>& list : plan.rules) {
        std::sort(list.begin(), list.end(),
                  [](const FailRule& a, const FailRule& b) { return a.call < b.call; });
    }
    return plan;
}

std::optional<std::int16_t> countCall(FaultPlan& plan, Op op) {
    // Counters only grow and the rules are sorted, so one cursor per
    // operation finds the next rule without a search on the hot path.
    const auto i = static_cast<std::size_t>(op);
    const std::uint64_t call = ++plan.calls[i];
    const std::vector<FailRule>& list = plan.rules[i];
    std::size_t& next = plan.next[i];
    if (next < list.size() && list[next].call == call) {
        return list[next++].rc;
    }
    return std::nullopt;
}

}  // namespace hvnsim
