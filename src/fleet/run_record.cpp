#include "fleet/run_record.h"

#include "fleet/readable_numbers.h"

namespace nimbrel {

std::string_view statusWord(NodeStatus status) {
    switch (status) {
        case NodeStatus::Ok:
            return "ok";
        case NodeStatus::Failed:
            return "failed";
        case NodeStatus::Interrupted:
            return "interrupted";
        case NodeStatus::Crashed:
            return "crashed";
        case NodeStatus::NotStarted:
            return "not-started";
        case NodeStatus::TimedOut:
            return "timed-out";
    }
    return "crashed";
}

bool statusOfWord(std::string_view word, NodeStatus& status) {
    for (const NodeStatus candidate : kAllStatuses) {
        if (statusWord(candidate) == word) {
            status = candidate;
            return true;
        }
    }
    return false;
}

bool countsComplete(const NodeOutcome& node) {
    return node.fileSpaceCount >= 0 && node.backup >= 0 && node.archive >= 0;
}

bool nodeBytes(const NodeOutcome& node, std::uint64_t& bytes) {
    if (node.backup < 0 || node.archive < 0) {
        return false;
    }
    bytes = addBytes(node.backupBytes, node.archiveBytes);
    return true;
}

RunTotals totalsOf(const std::vector<NodeOutcome>& nodes) {
    RunTotals totals;
    for (const NodeOutcome& node : nodes) {
        for (std::size_t i = 0; i < kAllStatuses.size(); ++i) {
            totals.byStatus[i] += node.status == kAllStatuses[i] ? 1 : 0;
        }
        totals.failed += node.status != NodeStatus::Ok ? 1 : 0;
        totals.skipped += node.fileSpacesSkipped > 0 ? node.fileSpacesSkipped : 0;
        // A node cut short would pass its part of a count for the whole:
        // the sums hold only the nodes whose counts are complete.
        std::uint64_t bytes = 0;
        if (!countsComplete(node) || !nodeBytes(node, bytes)) {
            ++totals.incomplete;
            continue;
        }
        totals.fileSpaces += node.fileSpaceCount;
        totals.backup += node.backup;
        totals.archive += node.archive;
        totals.bytes = addBytes(totals.bytes, bytes);
    }
    return totals;
}

}  // namespace nimbrel
