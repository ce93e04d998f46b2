#include "reply_writer.h"

#include <algorithm>

#include "hvnapi.h"
#include "record_io.h"

namespace hvnsim {

namespace {

constexpr std::size_t kCharSize = sizeof(hvnChar);

constexpr ObjectLayout kBackupLayout = {
    offsetof(hvnBackupReply, hlName),
    sizeof(hvnBackupReply::hlName) / kCharSize,
    offsetof(hvnBackupReply, llName),
    sizeof(hvnBackupReply::llName) / kCharSize,
    offsetof(hvnBackupReply, objIdHi),
    offsetof(hvnBackupReply, objIdLo),
    true,
    offsetof(hvnBackupReply, state),
    offsetof(hvnBackupReply, sizeEstimateHi),
    offsetof(hvnBackupReply, sizeEstimateLo),
    offsetof(hvnBackupReply, compression),
    offsetof(hvnBackupReply, encryptionType),
};

constexpr ObjectLayout kArchiveLayout = {
    offsetof(hvnArchiveReply, hlName),
    sizeof(hvnArchiveReply::hlName) / kCharSize,
    offsetof(hvnArchiveReply, llName),
    sizeof(hvnArchiveReply::llName) / kCharSize,
    offsetof(hvnArchiveReply, objIdHi),
    offsetof(hvnArchiveReply, objIdLo),
    false,
    0,
    offsetof(hvnArchiveReply, sizeEstimateHi),
    offsetof(hvnArchiveReply, sizeEstimateLo),
    offsetof(hvnArchiveReply, compression),
    offsetof(hvnArchiveReply, encryptionType),
};

}  // namespace

const ObjectLayout& objectLayout(ObjectKind kind) {
    return kind == ObjectKind::kBackup ? kBackupLayout : kArchiveLayout;
}

void writeWideField(void* record, std::size_t offset, std::size_t capacity,
                    std::u16string_view text) {
    const std::size_t count = std::min(text.size(), capacity);
    std::memcpy(static_cast<unsigned char*>(record) + offset, text.data(), count * kCharSize);
    if (count < capacity) {
        storeAt<char16_t>(record, offset + count * kCharSize, u'\0');
    }
}

void writeFileSpaceReply(void* buffer, const FileSpace& fs) {
    writeWideField(buffer, offsetof(hvnFileSpaceReply, name),
                   sizeof(hvnFileSpaceReply::name) / kCharSize, fs.name);
    writeWideField(buffer, offsetof(hvnFileSpaceReply, type),
                   sizeof(hvnFileSpaceReply::type) / kCharSize, fs.type);
    storeAt<std::uint32_t>(buffer, offsetof(hvnFileSpaceReply, unicode), fs.unicode);
}

void writeObjectValues(void* buffer, ObjectKind kind, const ObjectValues& values) {
    const ObjectLayout& layout = objectLayout(kind);
    storeAt<std::uint32_t>(buffer, layout.idHi, values.idHi);
    storeAt<std::uint32_t>(buffer, layout.idLo, values.idLo);
    if (layout.hasState) {
        storeAt<std::uint8_t>(buffer, layout.state, values.state);
    }
    storeAt<std::uint32_t>(buffer, layout.sizeHi, values.sizeHi);
    storeAt<std::uint32_t>(buffer, layout.sizeLo, values.sizeLo);
    storeAt<std::uint8_t>(buffer, layout.compression, values.compression);
    storeAt<std::uint8_t>(buffer, layout.encryption, values.encryption);
}

void writeListedObject(void* buffer, ObjectKind kind, const ListedObject& object) {
    const ObjectLayout& layout = objectLayout(kind);
    writeWideField(buffer, layout.hl, layout.hlCapacity, object.hl);
    writeWideField(buffer, layout.ll, layout.llCapacity, object.ll);
    writeObjectValues(buffer, kind, object.values);
}

}  // namespace hvnsim
