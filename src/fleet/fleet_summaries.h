// The end of a fleet run: the nodes' outcomes and parts merged into the run
// record, which each output then renders.
#pragma once

#include <string>
#include <vector>

#include "fleet/node_result.h"
#include "fleet/output_folder.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// The run record of `nodes` from their outcomes and the file spaces their
/// processes left in the folder of parts; false when a part that is there
/// could not be read, each such failure reported on standard error.
bool collectRunRecord(const OutputFolder& folder, const std::vector<std::string>& nodes,
                      const std::vector<NodeResult>& results, RunRecord& run);

/// Writes the two summary files into the folder, takes the folder of parts
/// away and writes the table on standard output; false when an output could
/// not be written, each such failure reported on standard error.
bool writeSummaries(const OutputFolder& folder, const RunRecord& run);

}  // namespace nimbrel
