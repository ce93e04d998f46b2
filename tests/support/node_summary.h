// The fleet's node summary with its two time columns masked, so that the
// rest of it is compared byte for byte with rows written by hand.
#pragma once

#include <string>

namespace nimbrel::testing {

/// What stands for a time of the started and finished columns once its form
/// has been checked.
inline const std::string kTime = "<time>";

/// The name of the node summary in the output folder.
inline const std::string kNodeSummaryName = "nimbrel_fleet_nodes.tsv";

/// `bytes` of a node summary with each row's started and finished columns
/// (the 13th and 14th) replaced by kTime when they hold a UTC time of the
/// form 2026-12-13T04:05:06Z and the start is no later than the end, and
/// left as they are when both are empty. A row of another form, or a time
/// that is not, is marked "<bad times>" at its start, so that the
/// comparison fails and shows where.
std::string maskedNodeSummary(const std::string& bytes);

}  // namespace nimbrel::testing
