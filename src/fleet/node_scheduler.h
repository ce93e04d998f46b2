// The nodes of a fleet run, surveyed several at a time, each in a process
// of its own.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "client/library_version.h"
#include "fleet/fleet_options.h"
#include "survey/node_outcome.h"

namespace nimbrel {

/// Told of each node that ended, as it ends, with its index in the list:
/// what it has to say lands before the next node starts or the run ends.
using NodeEnded = std::function<void(std::size_t index, const NodeOutcome& outcome)>;

/// Surveys every node of `nodes`, at most settings.jobs at a time, and
/// returns their outcomes in the order of the list; the nodes' processes
/// work in the output folder. An interruption is passed on to the running
/// nodes once and starts no more (those left are Interrupted); a second
/// one ends the fleet and its nodes at once. Shows the progress line while
/// it runs when standard error is a terminal.
std::vector<NodeOutcome> surveyNodes(const FleetSettings& settings,
                                     const std::vector<std::string>& nodes,
                                     const std::string& password, const LibraryVersion& version,
                                     char** argv, const NodeEnded& ended);

}  // namespace nimbrel
