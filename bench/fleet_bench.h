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

}  // namespace bench
