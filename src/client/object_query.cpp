/*
 * Builds the library's records for a backup or archive query of one file space inside an
 * ObjectQuery's byte arrays, and starts the query. Fetching and reading replies is done inline in
 * the header. The static_asserts hold every size and offset the header publishes against the
 * library's own records. The header's readers never see the library's types, yet they load from
 * the right bytes, and a layout change in the library stops the build. beginObjectQuery must run
 * before fetchObject, because it sets `query.block`, which fetchObject passes to the library.
 */
#include "client/object_query.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#include "hvnapi.h"

namespace nimbrel {

static_assert(kObjectNameSize == sizeof(hvnObjectName));
static_assert(kBackupLayout.size == sizeof(hvnBackupReply));
static_assert(kArchiveLayout.size == sizeof(hvnArchiveReply));
// The handle is passed to the library as it is, with no conversion.
static_assert(std::is_same_v<Handle, hvnHandle>);
// One query record array serves both kinds, so it must hold the larger of the two records.
static_assert(kObjectQueryRecordSize >= sizeof(hvnBackupQuery));
static_assert(kObjectQueryRecordSize >= sizeof(hvnArchiveQuery));
static_assert(sizeof(ObjectQuery::replyBlock) == sizeof(hvnReplyBlock));
static_assert(kObjectReplySize >= sizeof(hvnBackupReply));
static_assert(kObjectReplySize >= sizeof(hvnArchiveReply));
static_assert(kHighLevelChars == sizeof(hvnBackupReply::hlName) / 2);
static_assert(kLowLevelChars == sizeof(hvnBackupReply::llName) / 2);
// Both replies carry their names at the same places.
static_assert(offsetof(hvnBackupReply, hlName) == offsetof(hvnArchiveReply, hlName));
static_assert(offsetof(hvnBackupReply, llName) == offsetof(hvnArchiveReply, llName));
static_assert(offsetof(hvnBackupReply, objIdHi) == offsetof(hvnArchiveReply, objIdHi));
static_assert(offsetof(hvnBackupReply, objIdLo) == offsetof(hvnArchiveReply, objIdLo));
// The offsets the header publishes are the library's.
static_assert(kReplyHighLevelAt == offsetof(hvnBackupReply, hlName));
static_assert(kReplyLowLevelAt == offsetof(hvnBackupReply, llName));
static_assert(kReplyObjIdHiAt == offsetof(hvnBackupReply, objIdHi));
static_assert(kReplyObjIdLoAt == offsetof(hvnBackupReply, objIdLo));
static_assert(kReplyStateAt == offsetof(hvnBackupReply, state));
static_assert(kBackupReplyOffsets.sizeEstimateHi == offsetof(hvnBackupReply, sizeEstimateHi));
static_assert(kBackupReplyOffsets.sizeEstimateLo == offsetof(hvnBackupReply, sizeEstimateLo));
static_assert(kBackupReplyOffsets.compression == offsetof(hvnBackupReply, compression));
static_assert(kBackupReplyOffsets.encryptionType == offsetof(hvnBackupReply, encryptionType));
static_assert(kArchiveReplyOffsets.sizeEstimateHi == offsetof(hvnArchiveReply, sizeEstimateHi));
static_assert(kArchiveReplyOffsets.sizeEstimateLo == offsetof(hvnArchiveReply, sizeEstimateLo));
static_assert(kArchiveReplyOffsets.compression == offsetof(hvnArchiveReply, compression));
static_assert(kArchiveReplyOffsets.encryptionType == offsetof(hvnArchiveReply, encryptionType));
// Every field read lies inside the reply of its kind.
static_assert(kBackupReplyOffsets.encryptionType < sizeof(hvnBackupReply));
static_assert(kArchiveReplyOffsets.encryptionType < sizeof(hvnArchiveReply));

namespace {

// Must choose as fetchObject's constexpr does: any kind other than Backup gets the archive layout.
const ReplyLayout& layoutOf(ObjectKind kind) {
    return kind == ObjectKind::Backup ? kBackupLayout : kArchiveLayout;
}

// Puts wide text into a field of a record, with its NUL when there is room.
void writeWideField(unsigned char* field, std::size_t width, std::u16string_view text) {
    // Text longer than the field is cut to its width and then has no NUL. Shorter text ends on the
    // zeros already in the record, which is why the record is zeroed first.
    std::size_t length = std::min(text.size(), width);
    std::memcpy(field, text.data(), length * sizeof(char16_t));
}

}  // namespace

std::int16_t beginObjectQuery(Handle handle, ObjectKind kind, std::u16string_view fsName,
                              ObjectQuery& query) {
    query.kind = kind;

    // Every byte after a name's NUL carries nothing: the record starts from zeros.
    auto* name = new (std::data(query.nameRecord)) hvnObjectName{};
    writeWideField(std::data(query.nameRecord) + offsetof(hvnObjectName, fsName),
                   sizeof(name->fsName) / 2, fsName);
    writeWideField(std::data(query.nameRecord) + offsetof(hvnObjectName, hlName),
                   sizeof(name->hlName) / 2, u"*");
    writeWideField(std::data(query.nameRecord) + offsetof(hvnObjectName, llName),
                   sizeof(name->llName) / 2, u"\\*");
    name->objType = 1;

    // The ObjectQuery is reused for every query of a run, so the filter both query records point
    // at is cleared at each begin.
    std::fill(std::begin(query.filter), std::end(query.filter), u'\0');

    // cppcheck's data-flow pass gives up on this placement; the code is plain.
    // cppcheck-suppress cppcheckError
    auto* block = new (std::data(query.replyBlock)) hvnReplyBlock{};
    // Kept so that fetchObject can hand the block to the library without seeing the library's
    // type.
    query.block = block;
    block->stVersion = 2;
    // Each kind announces only its own reply size: 5442 for backup, 5647 for archive. The buffer
    // itself has 5648 bytes.
    block->bufferLen = layoutOf(kind).size;
    block->buffer = std::data(query.reply);

    // Both kinds' records are built in the same queryRecord bytes. Each begin constructs a fresh,
    // zeroed one.
    if (kind == ObjectKind::Backup) {
        auto* record = new (std::data(query.queryRecord)) hvnBackupQuery{};
        record->stVersion = 2;
        record->objName = name;
        record->filter = std::data(query.filter);
        record->stateSelector = 0xFF;
        return hvnBeginQuery(handle, HVN_QUERY_BACKUP, record);
    }
    auto* record = new (std::data(query.queryRecord)) hvnArchiveQuery{};
    record->stVersion = 1;
    record->objName = name;
    record->filter = std::data(query.filter);
    record->range[1].lead = 0xFFFF;
    record->range[3].lead = 0xFFFF;
    // Static, so the pointer stays valid after this call returns and for as long as the query
    // runs.
    static constexpr char16_t kAnyText[] = u"*";
    record->pattern = const_cast<hvnChar*>(kAnyText);
    // The library's return code is passed back unchanged for the caller to test.
    return hvnBeginQuery(handle, HVN_QUERY_ARCHIVE, record);
}

}  // namespace nimbrel
