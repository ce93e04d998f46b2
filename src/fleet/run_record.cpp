/*
 * Holds the status words and their reverse lookup, consistency checks on a node's and a file
 * space's counts, and the run's totals. rowHoldsTogether rejects bytes recorded without objects,
 * and by-state parts larger than their whole. nodeHoldsTogether also requires the node's figures
 * to equal the sums recomputed from its file spaces. totalsOf counts every node by status, but
 * adds to the sums only the nodes whose counts are complete.
 */
#include "fleet/run_record.h"

#include <algorithm>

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
    // A value matching no case falls back to "crashed".
    return "crashed";
}

// Searches kAllStatuses for a word that statusWord gives. An unknown word returns false and leaves
// status untouched.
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

namespace {

// Example that passes: backup 3 with active 1 and inactive 1, where 1+1 ≤ 3, and bytes 100+150 =
// 250 ≤ 300. A negative backup count skips every backup check.
template <typename Row>
bool rowHoldsTogether(const Row& row) {
    if (row.archive == 0 && row.archiveBytes != 0) {
        return false;
    }
    if (row.backup < 0) {
        return true;
    }
    if ((row.backup == 0 && row.backupBytes != 0) ||
        (row.backupActive == 0 && row.backupActiveBytes != 0) ||
        (row.backupInactive == 0 && row.backupInactiveBytes != 0)) {
        return false;
    }
    // A summary written before the objects were counted by state has no
    // counts by state to hold together.
    if (row.backupActive < 0 || row.backupInactive < 0) {
        return true;
    }
    if (addCounts(row.backupActive, row.backupInactive) > row.backup) {
        return false;
    }
    return atLeast(row.backupBytes) ||
           addBytes(row.backupActiveBytes, row.backupInactiveBytes) <= row.backupBytes;
}

}  // namespace

bool countsHoldTogether(const FileSpaceOutcome& row) {
    return rowHoldsTogether(row);
}

bool countsHoldTogether(const NodeOutcome& row) {
    // The objects scanned are known only with both counts, and hold them.
    if (row.objectsScanned >= 0 && (row.backup < 0 || row.archive < 0 ||
                                    addCounts(row.backup, row.archive) > row.objectsScanned)) {
        return false;
    }
    return rowHoldsTogether(row);
}

bool nodeHoldsTogether(const NodeOutcome& node) {
    if (!countsHoldTogether(node)) {
        return false;
    }
    for (const FileSpaceOutcome& fs : node.fileSpaces) {
        if (!countsHoldTogether(fs)) {
            return false;
        }
    }
    // Recomputes the sums from a copy with the counts set to unknown and the bytes set to zero.
    // Because the whole copy is compared, the node holds together only if every field matches
    // after sumFileSpaces.
    NodeOutcome sums = node;
    sums.backup = sums.archive = sums.backupActive = sums.backupInactive = -1;
    sums.backupBytes = sums.archiveBytes = sums.backupActiveBytes = sums.backupInactiveBytes = 0;
    sumFileSpaces(sums);
    return sums == node;
}

RunTotals totalsOf(const std::vector<NodeOutcome>& nodes) {
    RunTotals totals;
    for (const NodeOutcome& node : nodes) {
        for (std::size_t i = 0; i < kAllStatuses.size(); ++i) {
            totals.byStatus[i] += node.status == kAllStatuses[i] ? 1 : 0;
        }
        totals.failed += node.status != NodeStatus::Ok ? 1 : 0;
        totals.skipped =
            addCounts(totals.skipped, std::max<std::int64_t>(node.fileSpacesSkipped, 0));
        totals.matchedNone += node.status == NodeStatus::Ok && node.matchedNone ? 1 : 0;
        // A node cut short would pass its part of a count for the whole:
        // the sums hold only the nodes whose counts are complete.
        std::uint64_t bytes = 0;
        if (!countsComplete(node) || !nodeBytes(node, bytes)) {
            ++totals.incomplete;
            continue;
        }
        totals.fileSpaces = addCounts(totals.fileSpaces, node.fileSpaceCount);
        totals.backup = addCounts(totals.backup, node.backup);
        totals.archive = addCounts(totals.archive, node.archive);
        totals.bytes = addBytes(totals.bytes, bytes);
        totals.activeBytes = addBytes(totals.activeBytes, node.backupActiveBytes);
        totals.inactiveBytes = addBytes(totals.inactiveBytes, node.backupInactiveBytes);
    }
    return totals;
}

}  // namespace nimbrel
