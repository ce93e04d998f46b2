/*
 * Builds the file space query's records inside the caller's FileSpaceQuery byte arrays, starts the
 * query, fetches replies into the same buffer and copies the name and type out of the reply last
 * fetched. The static_asserts tie the header's sizes to the library's records, so the arrays the
 * records are placed in fit them exactly. beginFileSpaceQuery must come first: it constructs the
 * reply block that fetchFileSpace hands to the library.
 */
#include "client/file_space_query.h"

#include <cstring>
#include <new>

#include "hvnapi.h"
#include "text/wide_text.h"

namespace nimbrel {

static_assert(sizeof(FileSpaceQuery::queryRecord) == sizeof(hvnFileSpaceQuery));
static_assert(sizeof(FileSpaceQuery::replyBlock) == sizeof(hvnReplyBlock));
static_assert(kFileSpaceReplySize == sizeof(hvnFileSpaceReply));
// Field sizes are in bytes; halving them gives counts of 16-bit characters.
static_assert(kFileSpaceNameChars == sizeof(hvnFileSpaceReply::name) / 2);
static_assert(kFileSpaceTypeChars == sizeof(hvnFileSpaceReply::type) / 2);

std::int16_t beginFileSpaceQuery(Handle handle, const char16_t* pattern, FileSpaceQuery& query) {
    // Value-initialised, so every field not set below is zero. Only the pattern's pointer is
    // stored, so the pattern must outlive the query.
    auto* record = new (std::data(query.queryRecord)) hvnFileSpaceQuery{};
    record->stVersion = 1;
    record->pattern = const_cast<hvnChar*>(pattern);

    auto* block = new (std::data(query.replyBlock)) hvnReplyBlock{};
    block->stVersion = 2;
    // Tells the library how much room `reply` has for one reply record.
    block->bufferLen = kFileSpaceReplySize;
    block->buffer = std::data(query.reply);

    // The reply buffer gets its structure version once: the library writes
    // each reply over the one before it, and the buffer is not cleared between them.
    std::memset(std::data(query.reply), 0, sizeof query.reply);
    const std::uint16_t replyVersion = 4;
    std::memcpy(std::data(query.reply), &replyVersion, sizeof replyVersion);

    return hvnBeginQuery(handle, HVN_QUERY_FILESPACE, record);
}

std::int16_t fetchFileSpace(Handle handle, FileSpaceQuery& query) {
    return hvnGetNextQObj(handle, std::launder(reinterpret_cast<hvnReplyBlock*>(query.replyBlock)));
}

FileSpaceFields readFileSpace(FileSpaceQuery& query) {
    FileSpaceFields fields;
    // The name is copied into query.name, which has one character more than the field. A field
    // filled to all 1025 characters has no NUL and is read whole.
    std::size_t nameLength =
        readWideField(std::data(query.reply) + offsetof(hvnFileSpaceReply, name),
                      kFileSpaceNameChars, std::data(query.name));
    std::size_t typeLength =
        readWideField(std::data(query.reply) + offsetof(hvnFileSpaceReply, type),
                      kFileSpaceTypeChars, std::data(query.type));
    fields.name = std::u16string_view(std::data(query.name), nameLength);
    fields.type = std::u16string_view(std::data(query.type), typeLength);
    std::uint32_t unicode;
    // Copied out byte by byte because the packed reply need not align the flag. Any nonzero byte
    // sets it, even 0x80 in the top byte alone.
    std::memcpy(&unicode, std::data(query.reply) + offsetof(hvnFileSpaceReply, unicode),
                sizeof unicode);
    fields.unicode = unicode != 0;
    return fields;
}

}  // namespace nimbrel
