// A fleet run's result as data, built once after the nodes have ended and
// then rendered by each output in its own form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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
    NotStarted,   ///< never started: the sign-ons before it were refused alike
    TimedOut,     ///< stopped when it ran past the time limit
};

/// Every status, in the order the totals name them.
inline constexpr std::array kAllStatuses = {NodeStatus::Ok,          NodeStatus::Failed,
                                            NodeStatus::TimedOut,    NodeStatus::Crashed,
                                            NodeStatus::Interrupted, NodeStatus::NotStarted};
static_assert(kAllStatuses.size() == static_cast<std::size_t>(NodeStatus::TimedOut) + 1,
              "every status is named in the totals");

/// The word for a status in every output.
std::string_view statusWord(NodeStatus status);

/// The status that `word` names; false when it names none.
bool statusOfWord(std::string_view word, NodeStatus& status);

/// The DES-56 objects of a file space or a node beyond their numbers: the
/// backup objects by state and the volumes. A count of -1 is not known, and
/// so then are the bytes beside it.
struct VolumeCounts {
    std::int64_t backupActive = -1;
    std::int64_t backupInactive = -1;
    std::uint64_t backupBytes = 0;
    std::uint64_t archiveBytes = 0;
};

/// One file space of a node. Text is UTF-8; a count of -1 is not known.
/// One that was passed over (not `surveyed`: its type is not one the
/// survey reaches) has no counts.
struct FileSpaceRecord {
    std::string name;
    std::string type;
    bool unicode = false;
    std::int64_t backup = -1;
    std::int64_t archive = -1;
    VolumeCounts volume;
    bool surveyed = true;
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
    VolumeCounts volume;
    std::int64_t fileSpacesSkipped = -1;  ///< matched but passed over; -1: not known
    /// Seconds since the epoch when the fleet started the node's process
    /// and saw it end; -1: never started.
    std::int64_t started = -1;
    std::int64_t finished = -1;
    /// The return code of the library call that failed; unset: none did.
    std::optional<std::int16_t> rc;
};

/// The sums over the nodes whose counts are complete, and how many nodes
/// ended in each way.
struct RunTotals {
    std::array<std::size_t, kAllStatuses.size()> byStatus{};  ///< in kAllStatuses' order
    std::size_t failed = 0;                                   ///< nodes that did not end cleanly
    std::size_t incomplete = 0;                               ///< nodes left out of the sums below
    std::int64_t fileSpaces = 0;
    std::int64_t backup = 0;
    std::int64_t archive = 0;
    std::uint64_t bytes = 0;   ///< DES-56 backup and archive bytes
    std::int64_t skipped = 0;  ///< file spaces passed over, of every node that listed its own
};

/// The whole run, its nodes in the order of the node list.
struct RunRecord {
    std::vector<NodeRecord> nodes;
    RunTotals totals;
};

/// Whether the node's counts are all known: the survey listed its file
/// spaces and finished every scan.
bool countsComplete(const NodeRecord& node);

/// The node's DES-56 bytes, backup and archive; false when a scan did not
/// finish, and so they are not known.
bool nodeBytes(const NodeRecord& node, std::uint64_t& bytes);

/// The totals of `nodes`.
RunTotals totalsOf(const std::vector<NodeRecord>& nodes);

}  // namespace nimbrel
