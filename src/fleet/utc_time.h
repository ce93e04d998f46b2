// A moment of the run as the fleet's outputs write it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace nimbrel {

/// `seconds` since 1970-01-01T00:00:00Z as ISO 8601 in UTC to the second,
/// "2026-12-13T04:05:06Z"; an empty text for a negative value (not known).
std::string utcTimestamp(std::int64_t seconds);

/// Whether `text` has the shape `shape`: a digit where `shape` has 'd',
/// and the character of `shape` everywhere else.
bool hasDigitShape(std::string_view text, std::string_view shape);

/// Reads a time as utcTimestamp writes it into `seconds`; false when
/// `text` is not one.
bool parseUtcTimestamp(std::string_view text, std::int64_t& seconds);

}  // namespace nimbrel
