// The end of a fleet run: the nodes' outcomes named as the outputs show
// them, and the run record that each output then renders.
#pragma once

#include <string>
#include <vector>

#include "fleet/baseline.h"
#include "fleet/output_folder.h"
#include "fleet/run_document.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// Gives the outcome of the node `typedName` (as the list gives it) its name
/// and its report file's name in the summaries' form.
void nameNode(const std::string& typedName, NodeOutcome& node);

/// Gives a node kept from the run before its name in the summaries' form;
/// its report's name is the one the journal kept.
void nameKeptNode(const std::string& typedName, NodeOutcome& node);

/// Writes the two summary files and the run's document into the folder, and
/// the changes since `baseline` when there is one, and writes the table on
/// standard output; false when an output could not be written, each such
/// failure reported on standard error.
bool writeSummaries(const OutputFolder& folder, const RunRecord& run, const RunFacts& facts,
                    const Baseline* baseline);

}  // namespace nimbrel
