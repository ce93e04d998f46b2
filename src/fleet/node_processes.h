// The nodes of a fleet run, each surveyed in a process of its own: the
// scheduler's runner of real processes, and the run of them all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fleet/fleet_plan.h"
#include "fleet/node_scheduler.h"
#include "survey/node_outcome.h"

namespace nimbrel {

/// Surveys every node of `nodes` (the plan's, or those of them left to
/// survey) by the scheduler's policy, each in a process of its own that
/// works in the output folder, and returns their outcomes in the order of
/// the list. An interruption is passed on to the running nodes once; a
/// second one ends the fleet and its nodes at once. Shows the progress line
/// while it runs when standard error is a terminal, with an estimate of
/// the time left when the objects the nodes are expected to scan are known
/// (`objectsExpected`, 0 when they are not).
std::vector<NodeOutcome> surveyNodes(const FleetPlan& plan, const std::vector<std::string>& nodes,
                                     const ScheduleReports& reports, std::uint64_t objectsExpected);

}  // namespace nimbrel
