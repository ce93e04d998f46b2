// The fixtures that the end-to-end tests of the fleet's runs and of its
// faults share: the administrator's password, the summaries' paths in an
// output folder "out", and a run of the fleet on a server with a node list.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "support/run_case.h"

namespace nimbrel::testing {

inline const std::string kPassword = "Pw-7Zq!kite";
inline const std::string kPasswordSetting = "NIMBREL_PASSWORD=" + kPassword;

/// The summaries of a run whose output folder is "out".
inline const std::string kNodeSummaryFile = "out/nimbrel_fleet_nodes.tsv";
inline const std::string kFileSpaceSummaryFile = "out/nimbrel_fleet_filespaces.tsv";

/// A run of the fleet with `args` on `server`, the password in the
/// environment and the node list `list` in nodes.txt.
inline RunCase fleetCaseOn(const std::string& server, std::string name,
                           std::vector<std::string> args, const std::string& list) {
    return {
        .name = std::move(name),
        .server = server,
        .args = std::move(args),
        .environment = {kPasswordSetting},
        .prepare = [list](const std::filesystem::path& dir) { writeFile(dir / "nodes.txt", list); },
        .program = kFleetProgram,
        .traced = false};
}

}  // namespace nimbrel::testing
