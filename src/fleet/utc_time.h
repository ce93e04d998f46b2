// A moment of the run as the fleet's outputs write it.
#pragma once

#include <cstdint>
#include <string>

namespace nimbrel {

/// `seconds` since 1970-01-01T00:00:00Z as ISO 8601 in UTC to the second,
/// "2026-12-13T04:05:06Z"; an empty text for a negative value (not known).
std::string utcTimestamp(std::int64_t seconds);

}  // namespace nimbrel
