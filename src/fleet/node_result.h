// How a node's process tells the fleet how its survey went: one record,
// written to a pipe as the process ends.
#pragma once

#include <cstdint>
#include <string>

#include "fleet/run_record.h"

namespace nimbrel {

/// A node's outcome. A count of -1 is not known.
struct NodeResult {
    NodeStatus status = NodeStatus::Crashed;
    std::int64_t fileSpaces = -1;
    std::int64_t backup = -1;
    std::int64_t archive = -1;
    std::string message;  ///< UTF-8; empty when nothing failed
    VolumeCounts volume;
    std::int64_t fileSpacesSkipped = -1;
};

/// Writes the record to `fd`; false when it could not be written whole.
bool sendNodeResult(int fd, const NodeResult& result);

/// Reads the record that `bytes` hold, as read from the pipe to its end;
/// false when they are not one whole record (the process ended early).
bool decodeNodeResult(const std::string& bytes, NodeResult& result);

}  // namespace nimbrel
