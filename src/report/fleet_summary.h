// What the fleet writes of its own: the two summary files, the table on
// standard output and the progress line. These follow Linux conventions:
// UTF-8 and LF line ends, unlike the per-node reports, which are the
// program's own report byte for byte.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbrel {

/// How a node's survey ended.
enum class NodeStatus {
    Ok,           ///< surveyed cleanly
    Failed,       ///< a library call failed, or an output could not be written
    Interrupted,  ///< stopped by an interruption, or never started because of one
    Crashed,      ///< its process ended without telling how its survey went
};

/// The word for a status in the summary and the table.
std::string_view statusWord(NodeStatus status);

/// One node's line of the node summary and the table. A count of -1 is not
/// known (the survey never got that far) and is left empty.
struct NodeSummary {
    std::string_view node;  ///< as typed
    NodeStatus status;
    std::string_view message;  ///< UTF-8; empty when nothing failed
    std::int64_t fileSpaces;
    std::int64_t backup;
    std::int64_t archive;
    std::string_view report;  ///< the report file's name
};

/// Appends `value` to `row` with a TAB, a line end or a backslash in it
/// written as "\t", "\n" (also "\r" for a carriage return) or "\\".
void appendEscaped(std::string& row, std::string_view value);

/// The header row of the node summary, with its line end.
std::string_view nodeSummaryHeader();

/// The header row of the file space summary, with its line end.
std::string_view fileSpaceSummaryHeader();

/// Appends the node summary's row of `node`, with its line end.
void appendNodeRow(std::string& out, const NodeSummary& node);

/// Appends a file space summary row, with its line end. `name` and `type`
/// are UTF-8; a count of -1 is left empty.
void appendFileSpaceRow(std::string& out, std::string_view node, std::string_view name,
                        std::string_view type, bool unicode, std::int64_t backup,
                        std::int64_t archive);

/// The table on standard output: the column headings, with the node column
/// `nodeWidth` characters wide.
void appendTableHead(std::string& out, std::size_t nodeWidth);

/// Characters that `node` takes in the table's node column, where it is
/// shown escaped as in the summaries.
std::size_t tableNameWidth(std::string_view node);

/// A row of the table.
void appendTableRow(std::string& out, std::size_t nodeWidth, const NodeSummary& node);

/// The last row of the table: how many nodes did not end cleanly, and the
/// totals over all nodes.
void appendTableTotals(std::string& out, std::size_t nodeWidth, std::size_t failed,
                       std::int64_t fileSpaces, std::int64_t backup, std::int64_t archive);

/// How far a run has come, for the progress line.
struct Progress {
    std::size_t done;
    std::size_t all;
    std::size_t running;
    std::size_t failed;
    std::uint64_t objectsScanned;
    std::uint64_t elapsedSeconds;
};

/// The progress line, without a line end: nodes done of all, running,
/// failed, objects scanned, elapsed time and an estimate of what is left.
/// On a terminal `width` columns wide (0: not known) it takes at most
/// width - 1 of them, so that it never wraps: the parts that say least go
/// first (the program's name, the objects, the running nodes, the
/// estimate, the elapsed time, the failed nodes), and the nodes done are
/// cut to fit as a last resort.
std::string progressLine(const Progress& progress, std::size_t width = 0);

/// Characters of UTF-8 text, as a terminal's columns count them roughly.
std::size_t displayWidth(std::string_view utf8);

}  // namespace nimbrel
