/*
 * Helpers the tests use to drive the library's C interface through raw records. They write and
 * read UTF-16 text and fixed-offset values, set up the library and sign on with a filled sign-on
 * record. They also build query records in the one form the simulator accepts and drain a query
 * into rows. listFileSpaces and listObjects begin a query and call hvnGetNextQObj until it returns
 * a code other than 2200. They keep that code as the listing's end and, once the query has begun,
 * close it with hvnEndQuery.
 */
#include "sim_client.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

#include "utf.h"

namespace simtest {

namespace {

// Far more calls than any test inventory has objects: a loop that does not
// end by then is a fault of the library under test.
constexpr int kMostCalls = 2'000'000;

}  // namespace

// Copies the units as they are and adds one NUL unit after them, so the field must have room for
// the text's length plus one unit.
void putWide(void* record, std::size_t offset, std::u16string_view text) {
    auto* out = static_cast<unsigned char*>(record) + offset;
    std::memcpy(out, text.data(), text.size() * sizeof(char16_t));
    putValue<char16_t>(out, text.size() * sizeof(char16_t), u'\0');
}

// Reads at most capacity units and stops at the first NUL, so a field filled to the end without a
// NUL yields capacity characters.
std::u16string wideAt(const void* record, std::size_t offset, std::size_t capacity) {
    std::u16string out;
    for (std::size_t i = 0; i < capacity; ++i) {
        const auto c = valueAt<char16_t>(record, offset + 2 * i);
        if (c == 0) {
            break;
        }
        out.push_back(c);
    }
    return out;
}

// The version query's result is ignored. The records are static so that argv and the set-up record
// outlive this call.
std::int16_t setUpLibrary() {
    hvnVersionRecord version{};
    version.stVersion = 2;
    hvnGetLibraryVersion(&version);
    static hvnSetUpRecord setUp{};
    static char program[] = "nimbrel";
    static char* argv[] = {program, nullptr};
    setUp.stVersion = 4;
    setUp.argv = argv;
    return hvnSetUp(1, &setUp);
}

SignOn::SignOn(std::u16string_view nodeName, std::u16string_view adminId,
               std::u16string_view adminPassword)
    : node(nodeName), admin(adminId), password(adminPassword) {
    app.stVersion = 4;
    app.version = 5;
    app.release = 3;
    app.level = 0;
    app.subLevel = 0;
    app.unicode = 1;
    record.stVersion = 4;
    record.appVersion = &app;
    record.nodeName = node.data();
    record.text18 = empty.data();
    record.text26 = empty.data();
    record.adminId = admin.data();
    record.adminPassword = password.data();
    record.appName = appName.data();
    record.text58 = empty.data();
    record.text66 = empty.data();
    record.one76 = 1;
}

hvnHandle signOn(std::u16string_view node, std::u16string_view admin,
                 std::u16string_view password) {
    SignOn call(node, admin, password);
    hvnHandle handle = 0;
    // A failed sign-on returns handle 0, so tests can compare the result with a real handle.
    return hvnInitEx(&handle, &call.record, &call.result) == 0 ? handle : 0;
}

FileSpaceQuery::FileSpaceQuery(std::u16string_view text) : pattern(text) {
    record.stVersion = 1;
    record.pattern = pattern.data();
}

// Builds the only object query the simulator accepts: hl "*", ll "\*", object type 1, an empty
// filter and state selector 0xFF. Range leads 1 and 3 are 0xFFFF, and the other range bytes keep
// their initial values.
ObjectQuery::ObjectQuery(std::u16string_view fs) {
    putWide(&name, offsetof(hvnObjectName, fsName), fs);
    putWide(&name, offsetof(hvnObjectName, hlName), u"*");
    putWide(&name, offsetof(hvnObjectName, llName), u"\\*");
    name.objType = 1;
    backup.stVersion = 2;
    backup.objName = &name;
    backup.filter = filter.data();
    backup.stateSelector = 0xFF;
    archive.stVersion = 1;
    archive.objName = &name;
    archive.filter = filter.data();
    archive.range[1].lead = 0xFFFF;
    archive.range[3].lead = 0xFFFF;
    archive.pattern = pattern.data();
}

Listing<FileSpaceRow> listFileSpaces(hvnHandle handle, std::u16string_view pattern) {
    Listing<FileSpaceRow> out;
    FileSpaceQuery query(pattern);
    out.beginRc = hvnBeginQuery(handle, 3, &query.record);
    if (out.beginRc != 0) {
        return out;
    }
    // The reply is not cleared between calls; because wideAt stops at the NUL, characters left
    // over from a longer earlier name are not read.
    hvnFileSpaceReply reply{};
    reply.stVersion = 4;
    hvnReplyBlock block = blockFor(reply);
    // When the call limit is reached the loop ends without setting end.
    for (int i = 0; i < kMostCalls; ++i) {
        const std::int16_t rc = hvnGetNextQObj(handle, &block);
        if (rc != 2200) {
            out.end = rc;
            break;
        }
        out.rows.push_back({wideAt(&reply, 2, 1025), wideAt(&reply, 2052, 303),
                            valueAt<std::uint32_t>(&reply, 2658)});
    }
    hvnEndQuery(handle);
    return out;
}

namespace {

// The whole reply is cleared before each call, and the version is then written again because the
// clear also wipes it: 6 for backups, 5 for archives.
template <class Reply>
Listing<ObjectRow> listObjects(hvnHandle handle, std::u16string_view fs, bool backup) {
    Listing<ObjectRow> out;
    ObjectQuery query(fs);
    out.beginRc =
        backup ? hvnBeginQuery(handle, 1, &query.backup) : hvnBeginQuery(handle, 0, &query.archive);
    if (out.beginRc != 0) {
        return out;
    }
    Reply reply{};
    hvnReplyBlock block = blockFor(reply);
    for (int i = 0; i < kMostCalls; ++i) {
        std::memset(&reply, 0, sizeof reply);
        reply.stVersion = backup ? 6 : 5;
        const std::int16_t rc = hvnGetNextQObj(handle, &block);
        if (rc != 2200) {
            out.end = rc;
            break;
        }
        ObjectRow row;
        row.hl = wideAt(&reply, 2052, 1025);
        row.ll = wideAt(&reply, 4102, 356);
        row.idHi = valueAt<std::uint32_t>(&reply, 4815);
        row.idLo = valueAt<std::uint32_t>(&reply, 4819);
        if (backup) {
            row.state = valueAt<std::uint8_t>(&reply, 4832);
            row.sizeHi = valueAt<std::uint32_t>(&reply, 5124);
            row.sizeLo = valueAt<std::uint32_t>(&reply, 5128);
            row.compression = valueAt<std::uint8_t>(&reply, 5421);
            row.encryption = valueAt<std::uint8_t>(&reply, 5441);
        } else {
            row.sizeHi = valueAt<std::uint32_t>(&reply, 5635);
            row.sizeLo = valueAt<std::uint32_t>(&reply, 5639);
            row.compression = valueAt<std::uint8_t>(&reply, 5643);
            row.encryption = valueAt<std::uint8_t>(&reply, 5646);
        }
        out.rows.push_back(std::move(row));
    }
    hvnEndQuery(handle);
    return out;
}

}  // namespace

Listing<ObjectRow> listBackups(hvnHandle handle, std::u16string_view fs) {
    return listObjects<hvnBackupReply>(handle, fs, true);
}

Listing<ObjectRow> listArchives(hvnHandle handle, std::u16string_view fs) {
    return listObjects<hvnArchiveReply>(handle, fs, false);
}

std::string codeText(std::int16_t code) {
    // c_str makes the conversion stop at the first NUL, so units after the text are ignored.
    std::u16string buffer(HVN_RC_TEXT_CHARS, u'\0');
    hvnReturnCodeText(0, code, buffer.data());
    return hvnsim::utf16ToUtf8(buffer.c_str());
}

std::string fileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Uses TMPDIR, or /tmp when it is unset or empty. The process ID in the name keeps concurrent runs
// apart, and nothing is created on disk.
std::string scratchPath(std::string_view name) {
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    return dir + "/hvnsim-test-" + std::to_string(::getpid()) + "-" + std::string(name);
}

}  // namespace simtest
