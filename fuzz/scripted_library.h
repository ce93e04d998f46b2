// A library that answers from a script instead of a server, for the fuzz
// targets: the reply loop hands out the fuzzer's bytes as reply records.
#pragma once

#include <cstddef>
#include <cstdint>

namespace nimbrel::fuzzing {

/// Makes the replies of queries of `queryType` come from `data`: each
/// hvnGetNextQObj copies the next record-sized piece into the caller's buffer
/// and answers 2200; when the data runs out it answers `endCode`. Queries of
/// other types have no replies and end with 121.
void scriptReplies(std::int32_t queryType, const std::uint8_t* data, std::size_t size,
                   std::int16_t endCode);

}  // namespace nimbrel::fuzzing
