// The query for a node's file spaces and the reading of its replies.
#pragma once

#include <cstdint>
#include <string_view>

#include "client/library_types.h"

namespace nimbrel {

/// Bytes of the file space query record.
inline constexpr std::size_t kFileSpaceQueryRecordSize = 10;
/// Bytes of one file space reply record.
inline constexpr std::size_t kFileSpaceReplySize = 2666;
/// Characters of the name and type fields of a file space reply.
inline constexpr std::size_t kFileSpaceNameChars = 1025;
inline constexpr std::size_t kFileSpaceTypeChars = 303;

/// The records of the file space query, valid from its begin to its end,
/// and the texts of the last reply read.
struct FileSpaceQuery {
    alignas(8) unsigned char queryRecord[kFileSpaceQueryRecordSize];
    alignas(8) unsigned char replyBlock[kReplyBlockSize];
    alignas(8) unsigned char reply[kFileSpaceReplySize];
    char16_t name[kFileSpaceNameChars + 1];
    char16_t type[kFileSpaceTypeChars + 1];
};

/// One file space as the library described it.
struct FileSpaceFields {
    std::u16string_view name;
    std::u16string_view type;
    bool unicode;
};

/// Begins the query for the file spaces that match `pattern`, a NUL-terminated wide text.
std::int16_t beginFileSpaceQuery(Handle handle, const char16_t* pattern, FileSpaceQuery& query);

/// Asks for the next reply; kRcMoreData means one lies in the reply buffer.
std::int16_t fetchFileSpace(Handle handle, FileSpaceQuery& query);

/// Reads the reply in the buffer; the texts stay valid until the next read.
FileSpaceFields readFileSpace(FileSpaceQuery& query);

}  // namespace nimbrel
