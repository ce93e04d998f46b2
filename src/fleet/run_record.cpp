#include "fleet/run_record.h"

#include <algorithm>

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

RunTotals totalsOf(const std::vector<NodeRecord>& nodes) {
    RunTotals totals;
    for (const NodeRecord& node : nodes) {
        totals.fileSpaces += std::max<std::int64_t>(node.fileSpaceCount, 0);
        totals.backup += std::max<std::int64_t>(node.backup, 0);
        totals.archive += std::max<std::int64_t>(node.archive, 0);
        totals.failed += node.status != NodeStatus::Ok ? 1 : 0;
    }
    return totals;
}

}  // namespace nimbrel
