/*
 * Merges the inventory's per-call rules into one CallPlan per operation and call, then counts each
 * operation's calls as they happen and hands back the plan for the current one. makeFaultPlan
 * gathers rules of every kind into per-operation maps keyed by call number, so different kinds of
 * rules for the same call land in one plan, and copies each map out in ascending call order.
 * countCall walks that order with one cursor per operation. The counters and cursors in FaultPlan
 * are shared state, so countCall must run exactly once for each real call, in the order the calls
 * happen.
 */
#include "fault_plan.h"

#include <map>

#include "utf.h"

namespace hvnsim {

namespace {

// Rules of any kind for the same call of an operation share one plan.
using PlansByCall = std::array<std::map<std::uint64_t, CallPlan>, kOpCount>;

// The map's operator[] makes a default CallPlan the first time a call number is named, and returns
// the same plan after that; setting `call` here labels it either way.
CallPlan& planOf(PlansByCall& plans, Op op, std::uint32_t call) {
    CallPlan& plan = plans[static_cast<std::size_t>(op)][call];
    plan.call = call;
    return plan;
}

}  // namespace

FaultPlan makeFaultPlan(const Inventory& inventory) {
    PlansByCall plans;
    for (const FailRule& rule : inventory.failRules) {
        // A call can have only one fail rule, because the parser refuses a second one, so this
        // assignment never overwrites another rule's value.
        planOf(plans, rule.op, rule.call).rc = rule.rc;
    }
    for (const SignalRule& rule : inventory.signalRules) {
        CallPlan& plan = planOf(plans, rule.op, rule.call);
        plan.signal = rule.signal;
        plan.signalCount = rule.count;
        plan.signalAfterMs = rule.afterMs;
    }
    for (const BlockRule& rule : inventory.blockRules) {
        // Both fields go to the same map entry; the second lookup finds the plan the first one
        // made.
        planOf(plans, rule.op, rule.call).blockFifo = rule.fifo;
        planOf(plans, rule.op, rule.call).blockTellsSignals = rule.tellSignals;
    }
    for (const DelayRule& rule : inventory.delayRules) {
        planOf(plans, rule.op, rule.call).delayMs = rule.ms;
    }
    for (const MaskRule& rule : inventory.maskRules) {
        planOf(plans, rule.op, rule.call).maskSignal = rule.signal;
    }
    for (const CommandLineRule& rule : inventory.commandLineRules) {
        planOf(plans, rule.op, rule.call).commandLine = true;
    }
    for (const EnvironmentRule& rule : inventory.environmentRules) {
        planOf(plans, rule.op, rule.call).environmentName = utf16ToUtf8(rule.name);
    }
    for (const DumpableRule& rule : inventory.dumpableRules) {
        planOf(plans, rule.op, rule.call).dumpable = true;
    }
    FaultPlan plan;
    // std::map iterates in ascending key order, so each `planned` list comes out sorted by call
    // with no duplicates, which countCall depends on.
    for (std::size_t i = 0; i < kOpCount; ++i) {
        for (const auto& entry : plans[i]) {
            plan.planned[i].push_back(entry.second);
        }
    }
    return plan;
}

const CallPlan* countCall(FaultPlan& plan, Op op) {
    // Counters only grow and the plans are sorted, so one cursor per
    // operation finds the next plan without a search on the hot path.
    const auto i = static_cast<std::size_t>(op);
    // Pre-increment makes the first call 1, matching rules that count from 1. A plan for call 0
    // would never match and would hold the cursor in place.
    const std::uint64_t call = ++plan.calls[i];
    const std::vector<CallPlan>& list = plan.planned[i];
    std::size_t& next = plan.next[i];
    // Example: plans for calls 2 and 5. Call 1 does not match list[0] (2) and returns null. Call 2
    // matches and the cursor moves to 1. Calls 3 and 4 return null. Call 5 matches.
    if (next < list.size() && list[next].call == call) {
        return &list[next++];
    }
    return nullptr;
}

}  // namespace hvnsim
