// This run against a baseline: for each node and file space the DES-56
// counts before and after, as the changes file lists them and the table's
// change column shows them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "fleet/baseline.h"
#include "fleet/readable_numbers.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// Whether a node or file space is in both runs or in one of them only.
enum class Presence { Both, New, Gone };

/// One row of the changes file.
struct ChangeRow {
    std::string node;
    std::string fileSpace;  ///< empty in the node's own row
    bool nodeRow = true;
    Presence presence = Presence::Both;
    ComparedCounts before;  ///< unknown for a new one
    ComparedCounts after;   ///< unknown for one gone
};

/// The changes of a run.
struct RunChanges {
    std::vector<ChangeRow> rows;       ///< this run's nodes in order, then those gone
    std::vector<std::size_t> nodeRow;  ///< for each node of the run, its row
    std::size_t goneNodes = 0;
    std::int64_t objects = 0;  ///< the change of all DES-56 objects that can be told
    ByteChange bytes;          ///< and of their bytes
};

/// Compares `run` with `baseline`: nodes by name, file spaces by node and
/// name; a file space passed over for its type in either run is left out.
RunChanges compareRuns(const RunRecord& run, const Baseline& baseline);

/// The change column's text for a row: "new", "-12 / -1.5 GiB" (objects,
/// then bytes when both runs know them), or nothing when it cannot be told.
std::string changeText(const ChangeRow& row);

/// The TOTAL row's change: every node's that can be told, a new node's
/// counts added and a gone one's taken away.
std::string totalChangeText(const RunChanges& changes);

/// The changes file: its header and a row for each node and file space.
std::string changesTsv(const RunChanges& changes);

}  // namespace nimbrel
