// One node of a fleet run, surveyed in a process of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "fleet/fleet_plan.h"

namespace nimbrel {

/// What a node's process needs from the fleet.
struct NodeJob {
    const FleetPlan* plan;
    const std::string* node;
    int resultFd;                                ///< where the outcome goes (see outcome_record.h)
    std::atomic<std::uint64_t>* objectsScanned;  ///< shared with the fleet
};

/// Surveys the node exactly as the program surveys one node: its console
/// report goes into its report file in the output folder, byte for byte,
/// and in verbose mode its detail files beside it. Then sends the outcome
/// and ends the process; it never returns.
[[noreturn]] void runNodeProcess(const NodeJob& job);

}  // namespace nimbrel
