// The fields of the fleet's tab-separated files, written and read back:
// values with their TABs, line ends and backslashes escaped, and counts as
// plain digits, empty when not known; a column's value as its kind has it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/output_columns.h"

namespace nimbrel {

/// Which file a row is of: a summary, for people and programs, or the
/// journal, which the fleet reads back whole. They differ in the times: the
/// journal keeps their seconds.
enum class RowForm { Summary, Journal };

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

/// Appends the value that `column` shows of `row`, as a field of `form`.
template <typename Row>
void appendColumn(std::string& out, const Column<Row>& column, const Row& row, RowForm form);

/// Reads `field` (its escapes undone) into the member that `column` shows
/// of `row`; false when it is not a value of the column's kind as `form`
/// writes it. The summaries' times, written for people, are not read back.
template <typename Row>
bool readColumn(std::string_view field, const Column<Row>& column, Row& row, RowForm form);

/// Appends the values that `columns` show of `row`, a TAB between two.
template <typename Row, std::size_t N>
void appendColumns(std::string& out, const std::array<const Column<Row>*, N>& columns,
                   const Row& row, RowForm form) {
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0) {
            out += '\t';
        }
        appendColumn(out, *columns[i], row, form);
    }
}

/// Appends the names of `columns`, a TAB between two.
template <typename Row, std::size_t N>
void appendColumnNames(std::string& out, const std::array<const Column<Row>*, N>& columns) {
    for (std::size_t i = 0; i < N; ++i) {
        if (i != 0) {
            out += '\t';
        }
        out += columns[i]->name;
    }
}

}  // namespace nimbrel
