// The table a fleet run writes on standard output, for a person to read: a
// row for each node and one of totals, in columns, then a line for each
// node that did not end cleanly and notes on what the totals hold (UTF-8,
// LF line ends).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/run_changes.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// The widest the node column grows for long names.
inline constexpr std::size_t kMaxNodeColumn = 40;

/// Characters that `node` takes in the table's node column, where it is
/// shown with its control characters escaped (appendVisible).
std::size_t tableNameWidth(std::string_view node);

/// The widths of the table's columns that depend on what they hold.
struct TableWidths {
    std::size_t node = 0;    ///< the longest name or "TOTAL", at most kMaxNodeColumn
    std::size_t status = 0;  ///< the longest status, the TOTAL row's included
    std::size_t change = 0;  ///< the longest change; 0: no change column
};

/// The widths for `run`, with a change column when `changes` is given.
TableWidths tableWidths(const RunRecord& run, const RunChanges* changes);

/// The column headings.
void appendTableHead(std::string& out, const TableWidths& widths);

/// A node's row of the table: counts grouped by thousands, the volume in
/// binary units, blanks for what is not known; then `change`, when the
/// table has that column.
void appendTableRow(std::string& out, const TableWidths& widths, const NodeOutcome& node,
                    std::string_view change = {});

/// The number of nodes by status, such as "2 ok, 1 failed".
std::string statusCounts(const RunTotals& totals);

/// The last row of the table: the nodes by status and the totals.
void appendTableTotals(std::string& out, const TableWidths& widths, const RunTotals& totals,
                       std::string_view change = {});

/// The lines under the table, after a blank line: each node that did not
/// end cleanly with its reason, the nodes the totals leave out, the file
/// spaces passed over, the nodes of the baseline gone, and last `closing`,
/// a line of the caller's.
void appendTableNotes(std::string& out, const RunRecord& run, const RunChanges* changes,
                      std::string_view closing);

/// The whole table of `run` with its notes and `closing`; with a change
/// column when `changes` is given.
std::string summaryTable(const RunRecord& run, const RunChanges* changes, std::string_view closing);

/// The closing line: the folder (UTF-8, as typed; "." is the working
/// folder) and the summaries written into it; nothing when none was.
std::string summariesLine(std::string_view folder, const std::vector<std::string>& written);

}  // namespace nimbrel
