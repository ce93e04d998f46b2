// Whole reads and writes of a descriptor, for the outputs that are written
// in one piece (the fleet's summaries, table and records) and the inputs
// read in one piece (a node list).
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

/// Writes all of `bytes` to `fd`, going on after a partial or interrupted
/// write; false with errno set when a write fails.
bool writeWhole(int fd, std::string_view bytes);

/// Appends what `fd` holds to its end to `bytes`, going on after an
/// interrupted read; false with errno set when a read fails.
bool readWhole(int fd, std::string& bytes);

}  // namespace nimbrel
