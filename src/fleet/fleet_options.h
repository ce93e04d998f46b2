// The fleet's command line: GNU options and its positional arguments.
#pragma once

#include <cstdint>
#include <string>

namespace nimbrel {

/// Nodes surveyed at a time unless --jobs says otherwise: a few, since the
/// server bears the load of every one of them.
inline constexpr unsigned kDefaultJobs = 4;
/// The most --jobs accepts.
inline constexpr unsigned kMaxJobs = 256;
/// The most runs --keep keeps.
inline constexpr unsigned kMaxKeptRuns = 100000;
/// The longest --timeout accepts, in seconds: what 32 bits hold.
inline constexpr std::uint64_t kMaxTimeoutSeconds = 0xFFFF'FFFF;
/// Seconds a node that ran past its time limit has to sign off after
/// SIGTERM before it is killed.
inline constexpr unsigned kTimeoutGraceSeconds = 30;

/// The command line of a fleet run, tested.
struct FleetSettings {
    std::string adminid;
    std::string fsPattern;
    std::string nodeFile;  ///< empty or "-": standard input
    std::string outputDir = ".";
    unsigned jobs = kDefaultJobs;
    bool verbose = false;
    bool resume = false;               ///< keep the nodes the run before surveyed cleanly
    std::string compareDir;            ///< the baseline's folder; empty: none
    std::uint64_t timeoutSeconds = 0;  ///< a node's time limit; 0: none
    bool check = false;                ///< the exit status tells whether DES-56 objects remain
    /// The runs root: each run in a folder of its own under it, compared
    /// with the run before; empty: none, the run writes into outputDir.
    std::string runsRoot;
    unsigned keep = 0;         ///< the complete runs the root keeps; 0: every one
    std::string passwordFile;  ///< the password's first line is read here; empty: none
    std::string metricsFile;   ///< the run's figures for Prometheus go here; empty: none
};

/// What the command line asks for.
enum class FleetRequest { Run, Help, Version, Refused };

/// Reads the command line into `settings`. A refusal comes with `complaint`,
/// the reason in one line.
FleetRequest parseFleetOptions(int argc, char** argv, FleetSettings& settings,
                               std::string& complaint);

/// Reads a time limit as --timeout takes it: a whole number of seconds, or
/// of seconds, minutes or hours with the suffix s, m or h ("30s", "90m",
/// "2h"), above 0 and at most kMaxTimeoutSeconds; false for anything else.
bool parseDuration(const char* text, std::uint64_t& seconds);

/// Whether the node list is read from standard input.
bool nodesFromStandardInput(const FleetSettings& settings);

}  // namespace nimbrel
