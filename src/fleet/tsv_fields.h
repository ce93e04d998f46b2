// The fields of the fleet's tab-separated files, written and read back:
// values with their TABs, line ends and backslashes escaped, and counts as
// plain digits, empty when not known.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nimbrel {

/// Appends `value` to `row` with a TAB, a line end or a backslash in it
/// written as "\t", "\n" (also "\r" for a carriage return) or "\\".
void appendEscaped(std::string& row, std::string_view value);

/// Appends a count, or nothing when it is not known (below 0).
void appendCount(std::string& row, std::int64_t value);

/// Appends bytes beside their count: nothing when the count is not known.
void appendBytes(std::string& row, std::int64_t count, std::uint64_t bytes);

/// Splits a row, without its line end, at its TABs into `fields`, each
/// with its escapes undone; false when an escape is not one appendEscaped
/// writes (the row was not written by it).
bool splitFields(std::string_view row, std::vector<std::string>& fields);

/// Reads a count: -1 for an empty field, else decimal digits alone that a
/// signed 64-bit number holds; false otherwise.
bool parseCount(std::string_view field, std::int64_t& count);

/// Reads bytes: 0 for an empty field, else decimal digits alone that an
/// unsigned 64-bit number holds; false otherwise.
bool parseBytes(std::string_view field, std::uint64_t& bytes);

/// Reads a library return code: none for an empty field, else decimal
/// digits, with a "-" before them when negative, that a 16-bit number
/// holds; false otherwise.
bool parseReturnCode(std::string_view field, std::optional<std::int16_t>& rc);

}  // namespace nimbrel
