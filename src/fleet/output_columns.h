// The columns of the fleet's outputs, each declared once: its name, the
// kind of value that says how it is written and read back, and the member
// of a node's or a file space's outcome that it shows. The summaries, the
// journal, the document, the changes file, the baseline's reader, the
// record a node's process sends and the history of a runs root all take
// their columns from here; each output lists the columns it shows, in its
// order, by name.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fleet/history_row.h"
#include "survey/node_outcome.h"

namespace nimbrel {

/// How a column's value is written and read back.
enum class ColumnKind {
    Text,          ///< text, escaped in a row; a string in the document
    OptionalText,  ///< the same, but null in the document when empty
    Count,         ///< decimal digits; empty (null) when not known (-1)
    Bytes,         ///< decimal digits beside a count: empty (null) when it is not known
    Flag,          ///< one of two words; true or false in the document
    Status,        ///< the status's word
    /// Seconds since the epoch: ISO 8601 (UTC) for people, digits in the
    /// journal; empty (null) when not known (-1).
    Time,
    ReturnCode,  ///< decimal digits, "-" before them when negative; empty (null) when none
};

/// A column of rows of `Row`. The member pointers of its kind are set and
/// no other.
template <typename Row>
struct Column {
    std::string_view name;  ///< in a summary's header, and how every reader finds it
    ColumnKind kind;
    std::string Row::*text = nullptr;    ///< Text, OptionalText
    std::int64_t Row::*count = nullptr;  ///< Count, Time; for Bytes the count beside them
    std::uint64_t Row::*bytes = nullptr;
    bool Row::*flag = nullptr;
    std::string_view yes = {};  ///< Flag: the words for true and false
    std::string_view no = {};
    NodeStatus Row::*status = nullptr;
    std::optional<std::int16_t> Row::*rc = nullptr;
    std::string_view jsonKey = {};  ///< the document's key, when it is not `name`

    /// The key of the column's member in the document.
    constexpr std::string_view key() const { return jsonKey.empty() ? name : jsonKey; }
};

using NodeColumn = Column<NodeOutcome>;
using FileSpaceColumn = Column<FileSpaceOutcome>;
using HistoryColumn = Column<RunHistoryRow>;

/// The DES-56 counts, which a node and each of its file spaces have alike:
/// each row here is a column of both.
template <typename Row>
inline constexpr std::array<Column<Row>, 8> kCountColumns = {{
    {.name = "des56_backup", .kind = ColumnKind::Count, .count = &Row::backup},
    {.name = "des56_archive", .kind = ColumnKind::Count, .count = &Row::archive},
    {.name = "des56_backup_active", .kind = ColumnKind::Count, .count = &Row::backupActive},
    {.name = "des56_backup_inactive", .kind = ColumnKind::Count, .count = &Row::backupInactive},
    {.name = "des56_backup_bytes",
     .kind = ColumnKind::Bytes,
     .count = &Row::backup,
     .bytes = &Row::backupBytes},
    {.name = "des56_archive_bytes",
     .kind = ColumnKind::Bytes,
     .count = &Row::archive,
     .bytes = &Row::archiveBytes},
    {.name = "des56_backup_active_bytes",
     .kind = ColumnKind::Bytes,
     .count = &Row::backupActive,
     .bytes = &Row::backupActiveBytes},
    {.name = "des56_backup_inactive_bytes",
     .kind = ColumnKind::Bytes,
     .count = &Row::backupInactive,
     .bytes = &Row::backupInactiveBytes},
}};

/// The columns of `own`, then the counts.
template <typename Row, std::size_t N>
consteval std::array<Column<Row>, N + kCountColumns<Row>.size()> withCounts(
    const std::array<Column<Row>, N>& own) {
    std::array<Column<Row>, N + kCountColumns<Row>.size()> all{};
    std::size_t i = 0;
    for (const Column<Row>& column : own) {
        all[i++] = column;
    }
    for (const Column<Row>& column : kCountColumns<Row>) {
        all[i++] = column;
    }
    return all;
}

/// Every column of a node: those of its row in the node summary, and the
/// failed call's text and whether it was the sign-on, which only a node's
/// process tells the fleet.
inline constexpr auto kNodeColumns = withCounts(std::to_array<NodeColumn>({
    {.name = "node", .kind = ColumnKind::Text, .text = &NodeOutcome::name, .jsonKey = "name"},
    {.name = "status", .kind = ColumnKind::Status, .status = &NodeOutcome::status},
    {.name = "message", .kind = ColumnKind::OptionalText, .text = &NodeOutcome::message},
    {.name = "report", .kind = ColumnKind::Text, .text = &NodeOutcome::report},
    {.name = "file_spaces",
     .kind = ColumnKind::Count,
     .count = &NodeOutcome::fileSpaceCount,
     .jsonKey = "file_space_count"},
    {.name = "file_spaces_skipped",
     .kind = ColumnKind::Count,
     .count = &NodeOutcome::fileSpacesSkipped},
    {.name = "started", .kind = ColumnKind::Time, .count = &NodeOutcome::started},
    {.name = "finished", .kind = ColumnKind::Time, .count = &NodeOutcome::finished},
    {.name = "rc", .kind = ColumnKind::ReturnCode, .rc = &NodeOutcome::rc},
    {.name = "rc_text", .kind = ColumnKind::Text, .text = &NodeOutcome::rcText},
    {.name = "objects_scanned", .kind = ColumnKind::Count, .count = &NodeOutcome::objectsScanned},
    {.name = "nothing_matched",
     .kind = ColumnKind::Flag,
     .flag = &NodeOutcome::matchedNone,
     .yes = "yes",
     .no = "no"},
    {.name = "sign_on_refused",
     .kind = ColumnKind::Flag,
     .flag = &NodeOutcome::signOnRefused,
     .yes = "yes",
     .no = "no"},
}));

/// Every column of a file space.
inline constexpr auto kFileSpaceColumns = withCounts(std::to_array<FileSpaceColumn>({
    {.name = "file_space",
     .kind = ColumnKind::Text,
     .text = &FileSpaceOutcome::name,
     .jsonKey = "name"},
    {.name = "type", .kind = ColumnKind::Text, .text = &FileSpaceOutcome::type},
    {.name = "unicode",
     .kind = ColumnKind::Flag,
     .flag = &FileSpaceOutcome::unicode,
     .yes = "YES",
     .no = "NO"},
    {.name = "surveyed",
     .kind = ColumnKind::Flag,
     .flag = &FileSpaceOutcome::surveyed,
     .yes = "yes",
     .no = "no"},
}));

/// Every column of a run in the history of a runs root, in the order of
/// its file: a count column of a node joins it by its row above.
inline constexpr auto kHistoryColumns = withCounts(std::to_array<HistoryColumn>({
    {.name = "run", .kind = ColumnKind::Text, .text = &RunHistoryRow::run},
    {.name = "started", .kind = ColumnKind::Text, .text = &RunHistoryRow::runStarted},
    {.name = "finished", .kind = ColumnKind::Text, .text = &RunHistoryRow::runFinished},
    {.name = "nodes", .kind = ColumnKind::Count, .count = &RunHistoryRow::nodes},
    {.name = "nodes_ok", .kind = ColumnKind::Count, .count = &RunHistoryRow::ok},
    {.name = "nodes_failed", .kind = ColumnKind::Count, .count = &RunHistoryRow::failed},
    {.name = "nodes_timed_out", .kind = ColumnKind::Count, .count = &RunHistoryRow::timedOut},
    {.name = "nodes_crashed", .kind = ColumnKind::Count, .count = &RunHistoryRow::crashed},
    {.name = "nodes_interrupted", .kind = ColumnKind::Count, .count = &RunHistoryRow::interrupted},
    {.name = "nodes_not_started", .kind = ColumnKind::Count, .count = &RunHistoryRow::notStarted},
    {.name = "nodes_incomplete", .kind = ColumnKind::Count, .count = &RunHistoryRow::incomplete},
    {.name = "file_spaces", .kind = ColumnKind::Count, .count = &RunHistoryRow::fileSpaceCount},
}));

/// Whether every column of `table` has a name of its own and the members of
/// its kind, and no other.
template <typename Row, std::size_t N>
consteval bool wellFormed(const std::array<Column<Row>, N>& table) {
    for (std::size_t i = 0; i < N; ++i) {
        const Column<Row>& c = table[i];
        for (std::size_t k = 0; k < i; ++k) {
            if (table[k].name == c.name) {
                return false;
            }
        }
        const bool text = c.kind == ColumnKind::Text || c.kind == ColumnKind::OptionalText;
        const bool count = c.kind == ColumnKind::Count || c.kind == ColumnKind::Time ||
                           c.kind == ColumnKind::Bytes;
        const bool flag = c.kind == ColumnKind::Flag;
        if ((c.text != nullptr) != text || (c.count != nullptr) != count ||
            (c.bytes != nullptr) != (c.kind == ColumnKind::Bytes) || (c.flag != nullptr) != flag ||
            (!c.yes.empty() && !c.no.empty() && c.yes != c.no) != flag ||
            (c.status != nullptr) != (c.kind == ColumnKind::Status) ||
            (c.rc != nullptr) != (c.kind == ColumnKind::ReturnCode)) {
            return false;
        }
    }
    return true;
}
static_assert(wellFormed(kNodeColumns) && wellFormed(kFileSpaceColumns) &&
              wellFormed(kHistoryColumns));

/// The columns of `table` named `names`, in that order; a name that no
/// column has stops the build.
template <typename Row, std::size_t TableSize, std::size_t N>
consteval std::array<const Column<Row>*, N> pickColumns(
    const std::array<Column<Row>, TableSize>& table, const std::string_view (&names)[N]) {
    std::array<const Column<Row>*, N> picked{};
    for (std::size_t i = 0; i < N; ++i) {
        // Found by a flag of its own: a sanitized build cannot compare the
        // address of a static object with null while it compiles.
        bool found = false;
        for (const Column<Row>& column : table) {
            if (column.name == names[i]) {
                picked[i] = &column;
                found = true;
            }
        }
        if (!found) {
            throw "no column of that name";
        }
    }
    return picked;
}

/// The node columns named `names`, in that order.
template <std::size_t N>
consteval std::array<const NodeColumn*, N> nodeColumns(const std::string_view (&names)[N]) {
    return pickColumns(kNodeColumns, names);
}

/// The file space columns named `names`, in that order.
template <std::size_t N>
consteval std::array<const FileSpaceColumn*, N> fileSpaceColumns(
    const std::string_view (&names)[N]) {
    return pickColumns(kFileSpaceColumns, names);
}

/// The node column named `name`.
consteval const NodeColumn& nodeColumn(std::string_view name) {
    const NodeColumn* column = nodeColumns({name})[0];
    return *column;
}

/// The file space column named `name`.
consteval const FileSpaceColumn& fileSpaceColumn(std::string_view name) {
    const FileSpaceColumn* column = fileSpaceColumns({name})[0];
    return *column;
}

// Each output's columns, in its order. A column that no output lists goes
// only from a node's process to the fleet, which sends every one.

/// The node summary's columns.
inline constexpr auto kNodeSummaryColumns = nodeColumns(
    {"node", "status", "message", "file_spaces", "des56_backup", "des56_archive", "report",
     "des56_backup_active", "des56_backup_inactive", "des56_backup_bytes", "des56_archive_bytes",
     "file_spaces_skipped", "started", "finished", "rc", "des56_backup_active_bytes",
     "des56_backup_inactive_bytes", "nothing_matched", "objects_scanned"});

/// A file space's columns in the file space summary, after its node's name,
/// and in the journal's line of its node.
inline constexpr auto kFileSpaceRowColumns = fileSpaceColumns(
    {"file_space", "type", "unicode", "des56_backup", "des56_archive", "des56_backup_active",
     "des56_backup_inactive", "des56_backup_bytes", "des56_archive_bytes", "surveyed",
     "des56_backup_active_bytes", "des56_backup_inactive_bytes"});

/// A node's columns in its journal line, after the node's name as typed and
/// before its file spaces.
inline constexpr auto kJournalNodeColumns = nodeColumns(
    {"status", "message", "file_spaces", "des56_backup", "des56_archive", "des56_backup_active",
     "des56_backup_inactive", "des56_backup_bytes", "des56_archive_bytes", "file_spaces_skipped",
     "report", "started", "finished", "rc", "des56_backup_active_bytes",
     "des56_backup_inactive_bytes", "objects_scanned"});

/// The same in a journal of the second format, written before the objects
/// scanned were kept.
inline constexpr auto kSecondJournalNodeColumns =
    nodeColumns({"status", "message", "file_spaces", "des56_backup", "des56_archive",
                 "des56_backup_active", "des56_backup_inactive", "des56_backup_bytes",
                 "des56_archive_bytes", "file_spaces_skipped", "report", "started", "finished",
                 "rc", "des56_backup_active_bytes", "des56_backup_inactive_bytes"});

/// The same two in a journal of the first format, written before the
/// backup bytes were counted by state.
inline constexpr auto kFirstJournalNodeColumns = nodeColumns(
    {"status", "message", "file_spaces", "des56_backup", "des56_archive", "des56_backup_active",
     "des56_backup_inactive", "des56_backup_bytes", "des56_archive_bytes", "file_spaces_skipped",
     "report", "started", "finished", "rc"});
inline constexpr auto kFirstJournalFileSpaceColumns = fileSpaceColumns(
    {"file_space", "type", "unicode", "des56_backup", "des56_archive", "des56_backup_active",
     "des56_backup_inactive", "des56_backup_bytes", "des56_archive_bytes", "surveyed"});

/// A node's members in the document, before its file spaces.
inline constexpr auto kDocumentNodeColumns = nodeColumns(
    {"node", "status", "message", "report", "started", "finished", "rc", "file_spaces",
     "file_spaces_skipped", "nothing_matched", "objects_scanned", "des56_backup", "des56_archive",
     "des56_backup_active", "des56_backup_inactive", "des56_backup_bytes", "des56_archive_bytes",
     "des56_backup_active_bytes", "des56_backup_inactive_bytes"});

/// A file space's members in the document.
inline constexpr auto kDocumentFileSpaceColumns = fileSpaceColumns(
    {"file_space", "type", "unicode", "surveyed", "des56_backup", "des56_archive",
     "des56_backup_active", "des56_backup_inactive", "des56_backup_bytes", "des56_archive_bytes",
     "des56_backup_active_bytes", "des56_backup_inactive_bytes"});

}  // namespace nimbrel
