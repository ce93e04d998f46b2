// The run's page, nimbrel_fleet.html: one file for a person to open, with
// the run's facts, its totals, a table of its nodes that sorts by any
// column, the failed nodes and why, each node's file spaces and, when the
// run was compared, its changes. Readable without its script, which only
// sorts.
#pragma once

#include <string>

#include "fleet/run_changes.h"
#include "fleet/run_document.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// The page of `run`, with its changes when there are (null: not compared).
std::string runPage(const RunRecord& run, const RunFacts& facts, const RunChanges* changes);

}  // namespace nimbrel
