// The three kinds of query and everything that differs between the records
// each one uses: one table, read by the query checks, the reply writer and
// the texts of the codes that name these facts, so they cannot drift apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "hvnapi.h"

namespace hvnsim {

/// What a query walks through.
enum class QueryKind { kFileSpace, kBackup, kArchive };

/// A fixed wide-text field of a record: its byte offset and its capacity in characters.
struct TextField {
    std::size_t offset = 0;
    std::size_t chars = 0;
};

/// Where the fields of a file space reply lie, in bytes.
struct FileSpaceLayout {
    TextField name;
    TextField type;
    std::size_t unicode = 0;
};

/// Where the fields of an object reply lie, in bytes.
struct ObjectLayout {
    TextField hl;
    TextField ll;
    std::size_t idHi = 0;
    std::size_t idLo = 0;
    bool hasState = false;
    std::size_t state = 0;
    std::size_t sizeHi = 0;
    std::size_t sizeLo = 0;
    std::size_t compression = 0;
    std::size_t encryption = 0;
};

/// The facts of one kind of query; `fileSpace` is filled for file space
/// replies only, `object` for backup and archive replies only.
struct KindFacts {
    QueryKind kind;
    std::int32_t queryType;      ///< the type hvnBeginQuery takes
    std::string_view name;       ///< as the texts of the codes name it
    std::uint16_t queryVersion;  ///< structure version of the query record
    std::uint16_t replyVersion;  ///< structure version of the reply record
    std::uint32_t replySize;     ///< bytes of the reply record
    FileSpaceLayout fileSpace;
    ObjectLayout object;
};

/// Every kind, in the order the texts name them: file space, backup, archive.
const std::array<KindFacts, 3>& allKinds();

/// The facts of a kind.
const KindFacts& factsOf(QueryKind kind);

/// The kind of a query type of hvnBeginQuery, or nullopt for a type the library does not know.
std::optional<QueryKind> kindOfQueryType(std::int32_t type);

/// The capacity in characters of a wide-text field of `bytes` bytes.
constexpr std::size_t wideChars(std::size_t bytes) {
    return bytes / sizeof(hvnChar);
}

// Both object query records start with the same three fields, so one reader
// of the name record and the filter serves both.
static_assert(offsetof(hvnBackupQuery, objName) == offsetof(hvnArchiveQuery, objName));
static_assert(offsetof(hvnBackupQuery, filter) == offsetof(hvnArchiveQuery, filter));

/// Offset of the name record pointer in either object query record.
inline constexpr std::size_t kObjectNameAt = offsetof(hvnBackupQuery, objName);

/// Offset of the filter pointer in either object query record.
inline constexpr std::size_t kObjectFilterAt = offsetof(hvnBackupQuery, filter);

}  // namespace hvnsim
