// Calls into the library the way the administrator's program makes them, for
// tests that drive the simulated server through the C interface.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "hvnapi.h"

namespace simtest {

/// Reads a T at a byte offset of a record.
template <class T>
T valueAt(const void* record, std::size_t offset) {
    T value;
    std::memcpy(&value, static_cast<const unsigned char*>(record) + offset, sizeof value);
    return value;
}

/// Writes a T at a byte offset of a record.
template <class T>
void putValue(void* record, std::size_t offset, T value) {
    std::memcpy(static_cast<unsigned char*>(record) + offset, &value, sizeof value);
}

/// Writes text and its NUL at a byte offset of a record.
void putWide(void* record, std::size_t offset, std::u16string_view text);

/// Reads wide text at a byte offset up to its NUL or `capacity` characters.
std::u16string wideAt(const void* record, std::size_t offset, std::size_t capacity);

/// A reply block of structure version 2 whose buffer is `reply`, as the program
/// hands it to hvnGetNextQObj.
template <class Reply>
hvnReplyBlock blockFor(Reply& reply) {
    hvnReplyBlock block{};
    block.stVersion = 2;
    block.bufferLen = sizeof reply;
    block.buffer = &reply;
    return block;
}

/// hvnGetLibraryVersion then hvnSetUp(1, record of version 4); returns hvnSetUp's code.
std::int16_t setUpLibrary();

/// The texts and records of a sign-on as the program builds them; not movable, the record
/// points into it.
struct SignOn {
    SignOn(std::u16string_view node, std::u16string_view admin, std::u16string_view password);
    SignOn(const SignOn&) = delete;
    SignOn& operator=(const SignOn&) = delete;
    std::u16string node;
    std::u16string admin;
    std::u16string password;
    std::u16string appName = u"API Test1";
    std::u16string empty;
    hvnVersionRecord app{};
    hvnSignOnRecord record{};
    hvnSignOnResult result{};
};

/// Signs on as the demo administrator to a node; returns the handle or 0.
hvnHandle signOn(std::u16string_view node = u"quillmere", std::u16string_view admin = u"admin",
                 std::u16string_view password = u"xxxxxx");

/// A file space query record and its pattern.
struct FileSpaceQuery {
    explicit FileSpaceQuery(std::u16string_view pattern);
    FileSpaceQuery(const FileSpaceQuery&) = delete;
    FileSpaceQuery& operator=(const FileSpaceQuery&) = delete;
    std::u16string pattern;
    hvnFileSpaceQuery record{};
};

/// Backup and archive query records for one file space, as the program fills them.
struct ObjectQuery {
    explicit ObjectQuery(std::u16string_view fs);
    ObjectQuery(const ObjectQuery&) = delete;
    ObjectQuery& operator=(const ObjectQuery&) = delete;
    hvnObjectName name{};
    std::u16string filter;
    std::u16string pattern = u"*";
    hvnBackupQuery backup{};
    hvnArchiveQuery archive{};
};

/// One file space reply as read from the buffer.
struct FileSpaceRow {
    std::u16string name;
    std::u16string type;
    std::uint32_t unicode = 0;
    bool operator==(const FileSpaceRow&) const = default;
};

/// One object reply as read from the buffer (state 0 for archives).
struct ObjectRow {
    std::u16string hl;
    std::u16string ll;
    std::uint32_t idHi = 0;
    std::uint32_t idLo = 0;
    std::uint8_t state = 0;
    std::uint32_t sizeHi = 0;
    std::uint32_t sizeLo = 0;
    std::uint8_t compression = 0;
    std::uint8_t encryption = 0;
    bool operator==(const ObjectRow&) const = default;
};

/// Rows of a whole query and the code that ended its loop.
template <class Row>
struct Listing {
    std::vector<Row> rows;
    std::int16_t end = 0;
    std::int16_t beginRc = 0;
};

/// Runs a file space query to its end the way the program does.
Listing<FileSpaceRow> listFileSpaces(hvnHandle handle, std::u16string_view pattern);

/// Runs a backup query of a file space to its end the way the program does.
Listing<ObjectRow> listBackups(hvnHandle handle, std::u16string_view fs);

/// Runs an archive query of a file space to its end the way the program does.
Listing<ObjectRow> listArchives(hvnHandle handle, std::u16string_view fs);

/// The text hvnReturnCodeText gives for a code, as UTF-8.
std::string codeText(std::int16_t code);

/// The whole content of a file.
std::string fileContent(const std::string& path);

/// A path for a scratch file of this test process.
std::string scratchPath(std::string_view name);

}  // namespace simtest
