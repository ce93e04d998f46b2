// The fleet's command line: GNU options and its positional arguments.
#pragma once

#include <string>

namespace nimbrel {

/// Nodes surveyed at a time unless --jobs says otherwise: a few, since the
/// server bears the load of every one of them.
inline constexpr unsigned kDefaultJobs = 4;
/// The most --jobs accepts.
inline constexpr unsigned kMaxJobs = 256;

/// The command line of a fleet run, tested.
struct FleetSettings {
    std::string adminid;
    std::string fsPattern;
    std::string nodeFile;  ///< empty or "-": standard input
    std::string outputDir = ".";
    unsigned jobs = kDefaultJobs;
    bool verbose = false;
    bool resume = false;     ///< keep the nodes the run before surveyed cleanly
    std::string compareDir;  ///< the baseline's folder; empty: none
};

/// What the command line asks for.
enum class FleetRequest { Run, Help, Version, Refused };

/// Reads the command line into `settings`. A refusal comes with `complaint`,
/// the reason in one line.
FleetRequest parseFleetOptions(int argc, char** argv, FleetSettings& settings,
                               std::string& complaint);

/// Whether the node list is read from standard input.
bool nodesFromStandardInput(const FleetSettings& settings);

}  // namespace nimbrel
