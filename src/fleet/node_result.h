// How a node's process tells the fleet how its survey went: a byte as soon
// as its sign-on has succeeded, and one record, written to a pipe as the
// process ends.
#pragma once

#include <cstdint>
#include <optional>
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
    /// The return code of the library call that failed, and the library's
    /// text for it (UTF-8); unset and empty when none did.
    std::optional<std::int16_t> rc;
    std::string rcText;
    bool signOnRefused = false;  ///< that call was the sign-on
    /// Not in the record: the fleet's own times of the node's process,
    /// seconds since the epoch when it started it and saw it end; -1: never
    /// started.
    std::int64_t started = -1;
    std::int64_t finished = -1;
};

/// Writes the byte that says the node's sign-on succeeded to `fd`; false
/// when it could not be written.
bool sendSignedOn(int fd);

/// Whether `bytes`, as read from the pipe so far, begin with that byte.
bool tellsSignedOn(const std::string& bytes);

/// Writes the record to `fd`; false when it could not be written whole.
bool sendNodeResult(int fd, const NodeResult& result);

/// Reads the record that `bytes` hold, as read from the pipe to its end
/// (after the sign-on's byte, when it came); false when they are not one
/// whole record (the process ended early).
bool decodeNodeResult(const std::string& bytes, NodeResult& result);

}  // namespace nimbrel
