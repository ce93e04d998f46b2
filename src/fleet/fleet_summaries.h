// The end of a fleet run: the nodes' outcomes and parts merged into the run
// record, which each output then renders.
#pragma once

#include <string>
#include <vector>

#include "fleet/baseline.h"
#include "fleet/node_result.h"
#include "fleet/output_folder.h"
#include "fleet/run_document.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// The record of the node `typedName` (as the list gives it) from its
/// outcome and the file spaces its process left in the part at
/// `partIndex`; false when a part that is there could not be read, which is
/// reported on standard error.
bool nodeRecordOf(const OutputFolder& folder, const std::string& typedName, std::size_t partIndex,
                  const NodeResult& result, NodeRecord& node);

/// Gives a node kept from the run before its name in the summaries' form.
void nameKeptNode(const std::string& typedName, NodeRecord& node);

/// Writes the two summary files and the run's document into the folder, and the changes since
/// `baseline` when there is one, takes the folder of parts
/// away and writes the table on standard output; false when an output could
/// not be written, each such failure reported on standard error.
bool writeSummaries(const OutputFolder& folder, const RunRecord& run, const RunFacts& facts,
                    const Baseline* baseline);

}  // namespace nimbrel
