// A fleet run: every node of the list surveyed, several at a time, each in
// a process of its own, then the summaries.
#pragma once

#include <string>
#include <vector>

#include "client/library_version.h"
#include "fleet/fleet_options.h"

namespace nimbrel {

/// Surveys every node of `nodes`, writes the two summary files into the
/// output folder and the table on standard output; returns the exit status
/// (0: every node surveyed cleanly; 1: a node failed or an output could not
/// be written; 3: with --check, every node surveyed cleanly and some hold
/// DES-56 objects; 255: the output folder could not be used). An interrupted
/// run ends the process by its signal once the summaries are written.
int runFleet(const FleetSettings& settings, const std::vector<std::string>& nodes,
             const std::string& password, const LibraryVersion& version, char** argv);

}  // namespace nimbrel
