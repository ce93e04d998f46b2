// The two summary files of a fleet run: tab-separated values, UTF-8 and LF
// line ends (Linux conventions, unlike the per-node reports, which are the
// program's own report byte for byte).
#pragma once

#include <string>

#include "fleet/run_record.h"

namespace nimbrel {

/// The node summary of `run`: its header and a row for each node; an
/// unknown count is left empty.
std::string nodeSummaryTsv(const RunRecord& run);

/// The file space summary of `run`: its header and a row for each file
/// space of each node, in the node's order, beginning with the node's name.
std::string fileSpaceSummaryTsv(const RunRecord& run);

}  // namespace nimbrel
