// A fleet run's result as data, built once after the nodes have ended and
// then rendered by each output in its own form.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

/// How a node's survey ended.
enum class NodeStatus {
    Ok,           ///< surveyed cleanly
    Failed,       ///< a library call failed, or an output could not be written
    Interrupted,  ///< stopped by an interruption, or never started because of one
    Crashed,      ///< its process ended without telling how its survey went
};

/// The word for a status in every output.
std::string_view statusWord(NodeStatus status);

/// One file space of a node. Text is UTF-8; a count of -1 is not known.
struct FileSpaceRecord {
    std::string name;
    std::string type;
    bool unicode = false;
    std::int64_t backup = -1;
    std::int64_t archive = -1;
};

/// One node of the run. Text is UTF-8: the node name and the report file's
/// name as typed when they are UTF-8, ISO 8859-1 otherwise. A count of -1
/// is not known (the survey never got that far).
struct NodeRecord {
    std::string name;
    NodeStatus status = NodeStatus::Crashed;
    std::string message;  ///< empty when nothing failed
    std::int64_t fileSpaceCount = -1;
    std::int64_t backup = -1;
    std::int64_t archive = -1;
    std::string report;  ///< the name of the node's report file
    std::vector<FileSpaceRecord> fileSpaces;
};

/// The sums over every node, unknown counts left out.
struct RunTotals {
    std::size_t failed = 0;  ///< nodes that did not end cleanly
    std::int64_t fileSpaces = 0;
    std::int64_t backup = 0;
    std::int64_t archive = 0;
};

/// The whole run, its nodes in the order of the node list.
struct RunRecord {
    std::vector<NodeRecord> nodes;
    RunTotals totals;
};

/// The totals of `nodes`.
RunTotals totalsOf(const std::vector<NodeRecord>& nodes);

}  // namespace nimbrel
