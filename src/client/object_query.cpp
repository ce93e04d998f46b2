#include "client/object_query.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "hvnapi.h"

namespace nimbrel {

static_assert(kObjectNameSize == sizeof(hvnObjectName));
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

namespace {

// Where each scan kind finds what it reads, and the structure version its
// reply buffer carries.
struct ReplyLayout {
    std::uint32_t size;
    std::uint16_t version;
    std::size_t sizeEstimateHi;
    std::size_t sizeEstimateLo;
    std::size_t compression;
    std::size_t encryptionType;
};

constexpr ReplyLayout kBackupLayout = {
    sizeof(hvnBackupReply),
    6,
    offsetof(hvnBackupReply, sizeEstimateHi),
    offsetof(hvnBackupReply, sizeEstimateLo),
    offsetof(hvnBackupReply, compression),
    offsetof(hvnBackupReply, encryptionType),
};

constexpr ReplyLayout kArchiveLayout = {
    sizeof(hvnArchiveReply),
    5,
    offsetof(hvnArchiveReply, sizeEstimateHi),
    offsetof(hvnArchiveReply, sizeEstimateLo),
    offsetof(hvnArchiveReply, compression),
    offsetof(hvnArchiveReply, encryptionType),
};

const ReplyLayout& layoutOf(ObjectKind kind) {
    return kind == ObjectKind::Backup ? kBackupLayout : kArchiveLayout;
}

std::int32_t readInt32(const unsigned char* at) {
    std::int32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// Puts wide text into a field of a record, with its NUL when there is room.
void writeWideField(unsigned char* field, std::size_t width, std::u16string_view text) {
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

    std::fill(std::begin(query.filter), std::end(query.filter), u'\0');

    // cppcheck's data-flow pass gives up on this placement; the code is plain.
    // cppcheck-suppress cppcheckError
    auto* block = new (std::data(query.replyBlock)) hvnReplyBlock{};
    block->stVersion = 2;
    block->bufferLen = layoutOf(kind).size;
    block->buffer = std::data(query.reply);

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
    static constexpr char16_t kAnyText[] = u"*";
    record->pattern = const_cast<hvnChar*>(kAnyText);
    return hvnBeginQuery(handle, HVN_QUERY_ARCHIVE, record);
}

std::int16_t fetchObject(Handle handle, ObjectQuery& query) {
    const ReplyLayout& layout = layoutOf(query.kind);
    // Cleared before every call, so that no field of the previous object
    // shows through where the library leaves one unset.
    std::memset(std::data(query.reply), 0, layout.size);
    std::memcpy(std::data(query.reply), &layout.version, sizeof layout.version);
    return hvnGetNextQObj(handle, std::launder(reinterpret_cast<hvnReplyBlock*>(query.replyBlock)));
}

std::uint8_t replyEncryptionType(const ObjectQuery& query) {
    return query.reply[layoutOf(query.kind).encryptionType];
}

ObjectFields readObject(const ObjectQuery& query) {
    const ReplyLayout& layout = layoutOf(query.kind);
    const unsigned char* reply = std::data(query.reply);
    ObjectFields fields;
    fields.highLevel = {reply + offsetof(hvnBackupReply, hlName), kHighLevelChars};
    fields.lowLevel = {reply + offsetof(hvnBackupReply, llName), kLowLevelChars};
    fields.objIdHi = readInt32(reply + offsetof(hvnBackupReply, objIdHi));
    fields.objIdLo = readInt32(reply + offsetof(hvnBackupReply, objIdLo));
    fields.sizeEstimateHi = readInt32(reply + layout.sizeEstimateHi);
    fields.sizeEstimateLo = readInt32(reply + layout.sizeEstimateLo);
    fields.state = query.kind == ObjectKind::Backup ? reply[offsetof(hvnBackupReply, state)] : 0;
    fields.compression = reply[layout.compression];
    fields.encryptionType = reply[layout.encryptionType];
    return fields;
}

}  // namespace nimbrel
