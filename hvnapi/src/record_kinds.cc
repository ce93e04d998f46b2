/*
 * Holds one table of facts for each of the three query kinds. Each entry gives the kind, its
 * interface query type, a display name, two small numbers, the reply record's size, and field
 * offsets. File spaces fill the first layout and leave the second empty, while backups and
 * archives do the reverse. factsOf indexes the table by the enum's value, so entry n must describe
 * the kind whose value is n. kindOfQueryType maps a caller's query type back to a kind.
 */
#include "record_kinds.h"

namespace hvnsim {

namespace {

// The archive entry passes false and 0 where the backup entry passes true and the offset of its
// state field.
constexpr std::array<KindFacts, 3> kKinds = {{
    {QueryKind::kFileSpace,
     HVN_QUERY_FILESPACE,
     "file space",
     1,
     4,
     sizeof(hvnFileSpaceReply),
     {TextField{offsetof(hvnFileSpaceReply, name), wideChars(sizeof(hvnFileSpaceReply::name))},
      TextField{offsetof(hvnFileSpaceReply, type), wideChars(sizeof(hvnFileSpaceReply::type))},
      offsetof(hvnFileSpaceReply, unicode)},
     {}},
    {QueryKind::kBackup,
     HVN_QUERY_BACKUP,
     "backup",
     2,
     6,
     sizeof(hvnBackupReply),
     {},
     {TextField{offsetof(hvnBackupReply, hlName), wideChars(sizeof(hvnBackupReply::hlName))},
      TextField{offsetof(hvnBackupReply, llName), wideChars(sizeof(hvnBackupReply::llName))},
      offsetof(hvnBackupReply, objIdHi), offsetof(hvnBackupReply, objIdLo), true,
      offsetof(hvnBackupReply, state), offsetof(hvnBackupReply, sizeEstimateHi),
      offsetof(hvnBackupReply, sizeEstimateLo), offsetof(hvnBackupReply, compression),
      offsetof(hvnBackupReply, encryptionType)}},
    {QueryKind::kArchive,
     HVN_QUERY_ARCHIVE,
     "archive",
     1,
     5,
     sizeof(hvnArchiveReply),
     {},
     {TextField{offsetof(hvnArchiveReply, hlName), wideChars(sizeof(hvnArchiveReply::hlName))},
      TextField{offsetof(hvnArchiveReply, llName), wideChars(sizeof(hvnArchiveReply::llName))},
      offsetof(hvnArchiveReply, objIdHi), offsetof(hvnArchiveReply, objIdLo), false, 0,
      offsetof(hvnArchiveReply, sizeEstimateHi), offsetof(hvnArchiveReply, sizeEstimateLo),
      offsetof(hvnArchiveReply, compression), offsetof(hvnArchiveReply, encryptionType)}},
}};

}  // namespace

const std::array<KindFacts, 3>& allKinds() {
    return kKinds;
}

// There is no range check; the cast is valid only for the three kinds listed.
const KindFacts& factsOf(QueryKind kind) {
    return kKinds[static_cast<std::size_t>(kind)];
}

// The search is linear over three entries, and a type that no entry carries gives nullopt so the
// caller can refuse it.
std::optional<QueryKind> kindOfQueryType(std::int32_t type) {
    for (const KindFacts& facts : kKinds) {
        if (facts.queryType == type) {
            return facts.kind;
        }
    }
    return std::nullopt;
}

}  // namespace hvnsim
