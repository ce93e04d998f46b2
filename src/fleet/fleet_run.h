// A fleet run: every node of the list surveyed, several at a time, each in
// a process of its own, then the summaries.
#pragma once

#include "fleet/fleet_plan.h"

namespace nimbrel {

/// nimbrel-fleet --check: every node was surveyed cleanly and some hold
/// DES-56 objects.
inline constexpr int kExitDes56Found = 3;
/// nimbrel-fleet --check: every node was surveyed cleanly and none holds a
/// DES-56 object, but on some the pattern matched no file space surveyed:
/// nothing says that they hold none.
inline constexpr int kExitNothingMatched = 4;

/// How a run ended.
struct RunOutcome {
    /// 0: every node surveyed cleanly; 1: a node failed or an output could
    /// not be written; 3: with --check, every node surveyed cleanly and some
    /// hold DES-56 objects; 255: the output folder could not be used.
    int status = 0;
    /// The signal that interrupted the run, 0 when none did: its caller
    /// ends the process by it.
    int signal = 0;
};

/// Surveys every node of the plan, writes the summary files into the
/// output folder and the table on standard output.
RunOutcome runFleet(const FleetPlan& plan);

}  // namespace nimbrel
