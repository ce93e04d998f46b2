// A fleet run's result as data: the nodes' outcomes in the order of the
// node list and the totals over them, built once after the nodes have
// ended and then rendered by each output in its own form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "survey/node_outcome.h"

namespace nimbrel {

/// The word for a status in every output.
std::string_view statusWord(NodeStatus status);

/// The status that `word` names; false when it names none.
bool statusOfWord(std::string_view word, NodeStatus& status);

/// The sums over the nodes whose counts are complete, each held at its
/// largest value (saturating_sums.h), and how many nodes ended in each way.
struct RunTotals {
    std::array<std::size_t, kAllStatuses.size()> byStatus{};  ///< in kAllStatuses' order
    std::size_t failed = 0;                                   ///< nodes that did not end cleanly
    std::size_t incomplete = 0;                               ///< nodes left out of the sums below
    std::int64_t fileSpaces = 0;
    std::int64_t backup = 0;
    std::int64_t archive = 0;
    std::uint64_t bytes = 0;          ///< DES-56 backup and archive bytes
    std::uint64_t activeBytes = 0;    ///< DES-56 backup bytes of active objects
    std::uint64_t inactiveBytes = 0;  ///< and of inactive ones
    std::int64_t skipped = 0;     ///< file spaces passed over, of every node that listed its own
    std::size_t matchedNone = 0;  ///< nodes on which the pattern matched nothing surveyed
};

/// The whole run. A node's name and report are UTF-8: the node name and the
/// report file's name as typed when they are UTF-8, ISO 8859-1 otherwise.
struct RunRecord {
    std::vector<NodeOutcome> nodes;
    RunTotals totals;
};

/// Whether the node's counts are all known: the survey listed its file
/// spaces and finished every scan.
bool countsComplete(const NodeOutcome& node);

/// The node's DES-56 bytes, backup and archive; false when a scan did not
/// finish, and so they are not known.
bool nodeBytes(const NodeOutcome& node, std::uint64_t& bytes);

/// Whether the counts of a node's or a file space's row read back from a
/// file can be a survey's: the backup objects of each state no more than
/// all of them, their bytes no more than all the backup bytes (unless
/// those are a sum held at its largest value), and no bytes without an
/// object; a node's objects scanned, when known, with both counts and
/// no fewer than their sum.
bool countsHoldTogether(const FileSpaceOutcome& row);
bool countsHoldTogether(const NodeOutcome& row);

/// The same for a node with its file spaces: each holds together, and the
/// node's counts are the sums of its file spaces'.
bool nodeHoldsTogether(const NodeOutcome& node);

/// The totals of `nodes`.
RunTotals totalsOf(const std::vector<NodeOutcome>& nodes);

}  // namespace nimbrel
