// The table a fleet run writes on standard output: a row for each node and
// one of totals, in columns (UTF-8, LF line ends).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "fleet/run_record.h"

namespace nimbrel {

/// The widest the node column grows for long names.
inline constexpr std::size_t kMaxNodeColumn = 40;

/// Characters that `node` takes in the table's node column, where it is
/// shown escaped as in the summaries.
std::size_t tableNameWidth(std::string_view node);

/// The node column's width for `run`: its longest name or "TOTAL", at most
/// kMaxNodeColumn (a longer name pushes its row's other columns right).
std::size_t nodeColumnWidth(const RunRecord& run);

/// The column headings, with the node column `nodeWidth` characters wide.
void appendTableHead(std::string& out, std::size_t nodeWidth);

/// A node's row of the table.
void appendTableRow(std::string& out, std::size_t nodeWidth, const NodeRecord& node);

/// The last row of the table: how many nodes did not end cleanly, and the
/// totals over all nodes.
void appendTableTotals(std::string& out, std::size_t nodeWidth, const RunTotals& totals);

/// The whole table of `run`.
std::string summaryTable(const RunRecord& run);

}  // namespace nimbrel
