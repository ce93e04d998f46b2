// How a node's process tells the fleet how its survey went: a byte as soon
// as its sign-on has succeeded, and its whole outcome in one record, written
// to a pipe as the process ends.
#pragma once

#include <string>
#include <string_view>

#include "survey/node_outcome.h"

namespace nimbrel {

/// Writes the byte that says the node's sign-on succeeded to `fd`; false
/// when it could not be written.
bool sendSignedOn(int fd);

/// Whether `bytes`, as read from the pipe so far, begin with that byte.
bool tellsSignedOn(std::string_view bytes);

/// The record of `outcome`: every column of the node and of each of its
/// file spaces (output_columns.h).
std::string encodeOutcome(const NodeOutcome& outcome);

/// Writes the record of `outcome` to `fd`; false when it could not be
/// written whole.
bool sendOutcome(int fd, const NodeOutcome& outcome);

/// Reads the record that `bytes` hold, as read from the pipe to its end
/// (after the sign-on's byte, when it came), into `outcome`; false, with
/// `outcome` untouched, when they are not one whole record that a node
/// sends: the process ended early, or wrote something else. No length in
/// the bytes is taken at its word.
bool decodeOutcome(std::string_view bytes, NodeOutcome& outcome);

}  // namespace nimbrel
