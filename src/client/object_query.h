// The backup and archive queries of one file space and the reading of their replies.
#pragma once

#include <cstdint>
#include <string_view>

#include "client/library_types.h"
#include "text/wide_text.h"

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
    alignas(8) unsigned char reply[kObjectReplySize];
};

/// One object as the library described it. The names are the reply's own
/// fields, valid until the next fetch.
struct ObjectFields {
    WideField highLevel;
    WideField lowLevel;
    std::int32_t objIdHi;
    std::int32_t objIdLo;
    std::int32_t sizeEstimateHi;
    std::int32_t sizeEstimateLo;
    std::uint8_t state;  ///< backup objects only; 0 for archive objects
    std::uint8_t compression;
    std::uint8_t encryptionType;
};

/// Begins the query for the objects of `kind` in the file space `fsName`.
std::int16_t beginObjectQuery(Handle handle, ObjectKind kind, std::u16string_view fsName,
                              ObjectQuery& query);

/// Clears the reply buffer and asks for the next reply; kRcMoreData means one lies in it.
std::int16_t fetchObject(Handle handle, ObjectQuery& query);

/// The encryption-type byte of the reply in the buffer.
std::uint8_t replyEncryptionType(const ObjectQuery& query);

/// Reads the reply in the buffer.
ObjectFields readObject(const ObjectQuery& query);

}  // namespace nimbrel
