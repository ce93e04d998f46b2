// The fleet figure of the benchmark: many small nodes surveyed by
// nimbrel-fleet at several numbers of jobs, against the same nodes surveyed
// by nimbrel one after another.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

struct FleetPrograms {
    std::string program;  ///< nimbrel
    std::string fleet;    ///< nimbrel-fleet
};

/// Measures `nodes` nodes in the scratch folder `work`, each row `runs` times
/// (below 1,000 nodes, 1,000/nodes times as many), and prints the table;
/// false when a run did not survey every node cleanly.
bool measureFleet(const FleetPrograms& programs, const std::string& work, std::uint64_t nodes,
                  int runs);

/// Measures the fleet against a slow server: kSlowNodes nodes whose every
/// library call answers after `latencyUs` microseconds, at 1, 4, 16 and 32
/// jobs, each row `runs` times; prints its time against the ideal (the
/// nodes' time spread evenly over the jobs, and never less than one node
/// alone takes) and the fleet's peak memory. False when a run did not
/// survey every node cleanly.
bool measureSlowFleet(const FleetPrograms& programs, const std::string& work,
                      std::uint32_t latencyUs, int runs);

}  // namespace bench
