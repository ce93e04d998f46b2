// The backup and archive queries of one file space and the reading of their replies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

#include "client/library_types.h"
#include "text/wide_text.h"

// The one call of the library made from outside client/: the fetch of the
// scan's loop, inline there (see fetchObject). Declared here on its own
// rather than through the library's header, which only client/ includes;
// object_query.cpp sees both, and the compiler refuses a declaration that
// differs from the library's.
extern "C" {
struct hvnReplyBlock;
std::int16_t hvnGetNextQObj(std::uint32_t handle, hvnReplyBlock* reply);
}

namespace nimbrel {

/// Which objects a query asks for.
enum class ObjectKind { Backup, Archive };

/// Bytes of the object name record, of the longest query record and of the longest reply.
inline constexpr std::size_t kObjectNameSize = 4617;
inline constexpr std::size_t kObjectQueryRecordSize = 54;
inline constexpr std::size_t kObjectReplySize = 5647;
/// Characters of the name fields of an object reply.
inline constexpr std::size_t kHighLevelChars = 1025;
inline constexpr std::size_t kLowLevelChars = 356;
/// Characters of the filter text each query points at.
inline constexpr std::size_t kFilterChars = 50;

/// The records of one object query, valid from its begin to its end (or to
/// sign-off when the run fails), and the reply buffer. One is reused for
/// every query of a run: nothing is allocated.
struct ObjectQuery {
    ObjectKind kind = ObjectKind::Backup;
    alignas(8) unsigned char nameRecord[kObjectNameSize];
    char16_t filter[kFilterChars];
    alignas(8) unsigned char queryRecord[kObjectQueryRecordSize];
    alignas(8) unsigned char replyBlock[kReplyBlockSize];
    /// The reply block made in `replyBlock` at the query's begin, as the
    /// library takes it.
    hvnReplyBlock* block = nullptr;
    /// Room for the longest reply and up to a word more, so that it is
    /// cleared in whole words (see fetchObject).
    alignas(8) unsigned char reply[(kObjectReplySize + 7) / 8 * 8];
};

/// The names of one object as the library described it: the reply's own
/// fields, valid until the next fetch.
struct ObjectNames {
    WideField highLevel;
    WideField lowLevel;
};

/// The numbers and bytes of one object as the library described it.
struct ObjectValues {
    std::int32_t objIdHi;
    std::int32_t objIdLo;
    std::int32_t sizeEstimateHi;
    std::int32_t sizeEstimateLo;
    std::uint8_t state;  ///< backup objects only; 0 for archive objects
    std::uint8_t compression;
    std::uint8_t encryptionType;
};

/// Where a reply carries what the program reads, in bytes from its start.
/// Published here so that reading a reply is a few loads in the caller's
/// loop; object_query.cpp holds each against the library's records.
struct ObjectReplyOffsets {
    std::size_t sizeEstimateHi;
    std::size_t sizeEstimateLo;
    std::size_t compression;
    std::size_t encryptionType;
};

/// The same in both kinds of reply.
inline constexpr std::size_t kReplyHighLevelAt = 2052;
inline constexpr std::size_t kReplyLowLevelAt = 4102;
inline constexpr std::size_t kReplyObjIdHiAt = 4815;
inline constexpr std::size_t kReplyObjIdLoAt = 4819;
/// Backup replies only: archive objects have no state.
inline constexpr std::size_t kReplyStateAt = 4832;

inline constexpr ObjectReplyOffsets kBackupReplyOffsets = {5124, 5128, 5421, 5441};
inline constexpr ObjectReplyOffsets kArchiveReplyOffsets = {5635, 5639, 5643, 5646};

constexpr const ObjectReplyOffsets& replyOffsets(ObjectKind kind) {
    return kind == ObjectKind::Backup ? kBackupReplyOffsets : kArchiveReplyOffsets;
}

/// The size of each kind's reply and the structure version its buffer carries.
struct ReplyLayout {
    std::uint32_t size;
    std::uint16_t version;
};

inline constexpr ReplyLayout kBackupLayout = {5442, 6};
inline constexpr ReplyLayout kArchiveLayout = {5647, 5};

/// Begins the query for the objects of `kind` in the file space `fsName`.
std::int16_t beginObjectQuery(Handle handle, ObjectKind kind, std::u16string_view fsName,
                              ObjectQuery& query);

/// Clears the reply buffer of a query of `Kind` and asks for the next reply;
/// kRcMoreData means one lies in it. A scan knows its kind for all its
/// replies, and each kind's buffer is cleared with a constant size. Inline
/// in the scan's loop: the clearing is the largest part of a fetch, and a
/// call around it would cost as much again as what follows it.
template <ObjectKind Kind>
inline std::int16_t fetchObject(Handle handle, ObjectQuery& query) {
    constexpr ReplyLayout layout = Kind == ObjectKind::Backup ? kBackupLayout : kArchiveLayout;
    // Cleared before every call, so that no field of the previous object
    // shows through where the library leaves one unset. Cleared in whole
    // words, the bytes after the reply too: the buffer starts on a word and
    // has room for them, so the clearing is one run of word stores with no
    // odd bytes at either end.
    constexpr std::size_t words = (layout.size + sizeof(std::uint64_t) - 1) / sizeof(std::uint64_t);
    static_assert(words * sizeof(std::uint64_t) <= sizeof query.reply);
    static_assert(offsetof(ObjectQuery, reply) % alignof(std::uint64_t) == 0);
    std::memset(std::assume_aligned<alignof(std::uint64_t)>(std::data(query.reply)), 0,
                words * sizeof(std::uint64_t));
    std::memcpy(std::data(query.reply), &layout.version, sizeof layout.version);
    return hvnGetNextQObj(handle, query.block);
}

/// The encryption-type byte of the reply in the buffer, of a query of
/// `kind`: a scan that knows its kind for all its replies passes it, and
/// each offset is a constant.
inline std::uint8_t replyEncryptionType(const ObjectQuery& query, ObjectKind kind) {
    return query.reply[replyOffsets(kind).encryptionType];
}

/// A number of the reply, from wherever the packed record puts it.
inline std::int32_t replyInt32(const ObjectQuery& query, std::size_t at) {
    std::int32_t value;
    std::memcpy(&value, std::data(query.reply) + at, sizeof value);
    return value;
}

/// The names of the reply in the buffer: where they lie, nothing read yet.
inline ObjectNames readObjectNames(const ObjectQuery& query) {
    const unsigned char* reply = std::data(query.reply);
    return {{reply + kReplyHighLevelAt, kHighLevelChars},
            {reply + kReplyLowLevelAt, kLowLevelChars}};
}

/// Reads the numbers and bytes of the reply in the buffer, of a query of
/// `kind` (see replyEncryptionType). A caller that
/// writes bytes before it uses them reads them after: bytes written through
/// a char pointer might, for all the compiler knows, be the reply's, and
/// values read before them would be held across them.
inline ObjectValues readObjectValues(const ObjectQuery& query, ObjectKind kind) {
    const ObjectReplyOffsets& at = replyOffsets(kind);
    ObjectValues values;
    values.objIdHi = replyInt32(query, kReplyObjIdHiAt);
    values.objIdLo = replyInt32(query, kReplyObjIdLoAt);
    values.sizeEstimateHi = replyInt32(query, at.sizeEstimateHi);
    values.sizeEstimateLo = replyInt32(query, at.sizeEstimateLo);
    values.state = kind == ObjectKind::Backup ? query.reply[kReplyStateAt] : 0;
    values.compression = query.reply[at.compression];
    values.encryptionType = query.reply[at.encryptionType];
    return values;
}

}  // namespace nimbrel
