// Where replies land in the caller's buffer, the NUL rule of name fields and
// what the library leaves alone. Offsets are written out by hand.
#include <gtest/gtest.h>

#include "sim_client.h"
#include "sim_control.h"
#include "support/case_name.h"
#include "utf.h"

namespace {

using simtest::valueAt;
using simtest::wideAt;

// Fill byte for reply buffers: a byte that still holds it after a call was not written by the
// library.
constexpr unsigned char kUntouched = 0xAB;

// Builds an inventory with one file space and one backup and one archive in it, with the four
// names given by the caller. Every number has its own byte values, so reading a field at the wrong
// offset, or with its two halves swapped, gives a value no field holds.
std::string inventoryWithNames(const std::u16string& fsName, const std::u16string& fsType,
                               const std::u16string& hl, const std::u16string& ll) {
    // The names are converted from UTF-16 to UTF-8 and quoted, so names of any length or character
    // set survive the inventory text.
    const auto text = [](const std::u16string& s) { return hvnsim::utf16ToUtf8(s); };
    return "admin id=admin password=xxxxxx\nnode name=quillmere\n"
           "filespace name=\"" +
           text(fsName) + "\" type=\"" + text(fsType) +
           "\" unicode=7\n"
           "backup hl=\"" +
           text(hl) + "\" ll=\"" + text(ll) +
           "\" idhi=0x01020304 idlo=0x05060708 state=0x0A sizehi=0x11121314 sizelo=0x15161718 "
           "comp=0x1B enc=0x1C\n"
           "archive hl=\"" +
           text(hl) + "\" ll=\"" + text(ll) +
           "\" idhi=0x21222324 idlo=0x25262728 sizehi=0x31323334 sizelo=0x35363738 "
           "comp=0x3B enc=0x3C\n";
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning
// void. A failed sign-on therefore shows up as a handle of 0 in later checks.
hvnHandle startWith(const std::string& inventory) {
    hvnsim::resetSimulator(inventory);
    EXPECT_EQ(simtest::setUpLibrary(), 0);
    return simtest::signOn();
}

// Runs one GetNextQObj of an open query into a buffer prefilled with kUntouched.
template <class Reply>
Reply oneReply(hvnHandle handle, std::uint16_t version) {
    // The buffer is filled before the version is written, because the fill would otherwise
    // overwrite the version at offset 0.
    Reply reply;
    std::memset(&reply, kUntouched, sizeof reply);
    simtest::putValue<std::uint16_t>(&reply, 0, version);
    hvnReplyBlock block = simtest::blockFor(reply);
    // 2200 is the code for a reply lying in the buffer; any other code means the query produced no
    // reply.
    EXPECT_EQ(hvnGetNextQObj(handle, &block), 2200);
    return reply;
}

// Checks the half-open byte range [from, to), so a range with from equal to to is always
// untouched.
bool untouched(const void* record, std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (valueAt<unsigned char>(record, i) != kUntouched) {
            return false;
        }
    }
    return true;
}

// File space reply layout: the version (2 bytes), the name (1025 characters, 2 to 2052), the type
// (303 characters, 2052 to 2658), then the 32-bit unicode flag (2658 to 2662) and 4 unused bytes,
// 2666 in all. After a short name only one NUL is written and the rest of the field keeps the
// fill.
TEST(Reply, FileSpaceFieldsAndUntouchedBytes) {
    const hvnHandle h = startWith(inventoryWithNames(u"/fs", u"API:X", u"/h", u"/l"));
    simtest::FileSpaceQuery query(u"*");
    ASSERT_EQ(hvnBeginQuery(h, 3, &query.record), 0);
    const auto reply = oneReply<hvnFileSpaceReply>(h, 4);
    EXPECT_EQ(valueAt<std::uint16_t>(&reply, 0), 4);
    EXPECT_EQ(wideAt(&reply, 2, 4), u"/fs");
    EXPECT_EQ(valueAt<char16_t>(&reply, 2 + 2 * 3), 0);
    // "/fs" takes bytes 2 to 8 and its NUL 8 to 10, so the first byte the library must leave is 2
    // + 2 * 4 = 10.
    EXPECT_TRUE(untouched(&reply, 2 + 2 * 4, 2052));
    EXPECT_EQ(wideAt(&reply, 2052, 6), u"API:X");
    EXPECT_EQ(valueAt<char16_t>(&reply, 2052 + 2 * 5), 0);
    EXPECT_TRUE(untouched(&reply, 2052 + 2 * 6, 2658));
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 2658), 7u);
    EXPECT_TRUE(untouched(&reply, 2662, 2666));
}

// Backup reply: the file space name field (2 to 2052) is left entirely alone. hl starts at 2052
// and ll at 4102, each followed by one NUL. The numbers lie at odd offsets (4815 and 4819 for the
// ID), and the reply is 5442 bytes long with the encryption byte last at 5441.
TEST(Reply, BackupFieldsAndUntouchedBytes) {
    const hvnHandle h = startWith(inventoryWithNames(u"/fs", u"T", u"/h", u"/l"));
    simtest::ObjectQuery query(u"/fs");
    ASSERT_EQ(hvnBeginQuery(h, 1, &query.backup), 0);
    const auto reply = oneReply<hvnBackupReply>(h, 6);
    EXPECT_EQ(valueAt<std::uint16_t>(&reply, 0), 6);
    // The reply does not fill in the file space name, even though the query named "/fs".
    EXPECT_TRUE(untouched(&reply, 2, 2052));
    EXPECT_EQ(wideAt(&reply, 2052, 3), u"/h");
    EXPECT_EQ(valueAt<char16_t>(&reply, 2056), 0);
    EXPECT_TRUE(untouched(&reply, 2058, 4102));
    EXPECT_EQ(wideAt(&reply, 4102, 3), u"/l");
    EXPECT_EQ(valueAt<char16_t>(&reply, 4106), 0);
    EXPECT_TRUE(untouched(&reply, 4108, 4815));
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 4815), 0x01020304u);
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 4819), 0x05060708u);
    EXPECT_TRUE(untouched(&reply, 4823, 4832));
    EXPECT_EQ(valueAt<std::uint8_t>(&reply, 4832), 0x0A);
    EXPECT_TRUE(untouched(&reply, 4833, 5124));
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 5124), 0x11121314u);
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 5128), 0x15161718u);
    EXPECT_TRUE(untouched(&reply, 5132, 5421));
    EXPECT_EQ(valueAt<std::uint8_t>(&reply, 5421), 0x1B);
    EXPECT_TRUE(untouched(&reply, 5422, 5441));
    EXPECT_EQ(valueAt<std::uint8_t>(&reply, 5441), 0x1C);
}

// Archive reply: same names and ID as a backup, but with no state byte. The size is at 5635 and
// 5639, compression at 5643 and encryption at 5646, 5647 bytes in all.
TEST(Reply, ArchiveFieldsAndUntouchedBytes) {
    const hvnHandle h = startWith(inventoryWithNames(u"/fs", u"T", u"/h", u"/l"));
    simtest::ObjectQuery query(u"/fs");
    ASSERT_EQ(hvnBeginQuery(h, 0, &query.archive), 0);
    const auto reply = oneReply<hvnArchiveReply>(h, 5);
    EXPECT_EQ(valueAt<std::uint16_t>(&reply, 0), 5);
    EXPECT_TRUE(untouched(&reply, 2, 2052));
    EXPECT_EQ(wideAt(&reply, 2052, 3), u"/h");
    EXPECT_EQ(wideAt(&reply, 4102, 3), u"/l");
    EXPECT_TRUE(untouched(&reply, 4108, 4815));
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 4815), 0x21222324u);
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 4819), 0x25262728u);
    EXPECT_TRUE(untouched(&reply, 4823, 5635));
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 5635), 0x31323334u);
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 5639), 0x35363738u);
    EXPECT_EQ(valueAt<std::uint8_t>(&reply, 5643), 0x3B);
    EXPECT_TRUE(untouched(&reply, 5644, 5646));
    EXPECT_EQ(valueAt<std::uint8_t>(&reply, 5646), 0x3C);
}

// A name shorter than its field ends with a NUL; one as long as the field or
// longer fills it exactly, and nothing past the field is written.
struct NameCase {
    const char* name;
    int query;               // 3 file space, 1 backup, 0 archive
    std::size_t offset;      // of the field, in bytes
    std::size_t capacity;    // in characters
    std::size_t length;      // of the name in the inventory
    std::size_t nextOffset;  // first byte after the field
    unsigned char nextByte;  // what must be there afterwards
};

// After the file space name comes the type "T"; after the type, the unicode
// flag 7; after hl, ll "/l"; after ll, a byte the library must not touch.
constexpr unsigned char kAfterFsName = 'T';
// The first byte of the 32-bit flag at 2658, which holds 7 as the flag is laid out on a
// little-endian host.
constexpr unsigned char kAfterFsType = 7;
// The first byte of the ll field at 4102, where "/l" begins.
constexpr unsigned char kAfterHl = '/';
constexpr unsigned char kAfterLl = kUntouched;

// Each case ends one character short, exactly at the capacity, or past it. For example, in
// fs_name_one_short 1024 characters plus the NUL end at 2 + 2 * 1025 = 2052. In fs_name_longer
// only 1025 of the 1100 characters are written, and byte 2052 must still hold the type's 'T'.
const NameCase kNameCases[] = {
    {"fs_name_one_short", 3, 2, 1025, 1024, 2052, kAfterFsName},
    {"fs_name_exact", 3, 2, 1025, 1025, 2052, kAfterFsName},
    {"fs_name_longer", 3, 2, 1025, 1100, 2052, kAfterFsName},
    {"fs_type_one_short", 3, 2052, 303, 302, 2658, kAfterFsType},
    {"fs_type_exact", 3, 2052, 303, 303, 2658, kAfterFsType},
    {"fs_type_longer", 3, 2052, 303, 400, 2658, kAfterFsType},
    {"backup_hl_one_short", 1, 2052, 1025, 1024, 4102, kAfterHl},
    {"backup_hl_exact", 1, 2052, 1025, 1025, 4102, kAfterHl},
    {"backup_ll_one_short", 1, 4102, 356, 355, 4814, kAfterLl},
    {"backup_ll_exact", 1, 4102, 356, 356, 4814, kAfterLl},
    {"backup_ll_longer", 1, 4102, 356, 500, 4814, kAfterLl},
    {"archive_hl_longer", 0, 2052, 1025, 2000, 4102, kAfterHl},
    {"archive_ll_exact", 0, 4102, 356, 356, 4814, kAfterLl},
};

class NameRule : public ::testing::TestWithParam<NameCase> {};

// The bytes of the first reply of a query, into a buffer prefilled with kUntouched.
std::vector<unsigned char> firstReply(hvnHandle h, int type, std::u16string_view fs) {
    const auto bytesOf = [](const auto& reply) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&reply);
        return std::vector<unsigned char>(bytes, bytes + sizeof reply);
    };
    if (type == 3) {
        simtest::FileSpaceQuery query(u"*");
        EXPECT_EQ(hvnBeginQuery(h, 3, &query.record), 0);
        return bytesOf(oneReply<hvnFileSpaceReply>(h, 4));
    }
    // Constructed only for the object queries; it stays in scope until the reply has been read.
    simtest::ObjectQuery query(fs);
    if (type == 1) {
        EXPECT_EQ(hvnBeginQuery(h, 1, &query.backup), 0);
        return bytesOf(oneReply<hvnBackupReply>(h, 6));
    }
    EXPECT_EQ(hvnBeginQuery(h, 0, &query.archive), 0);
    return bytesOf(oneReply<hvnArchiveReply>(h, 5));
}

// The name is "/" followed by 'n's and ends with 'e', so the last slot of the field shows whether
// the name was cut. With length 1100 and capacity 1025, slot 1024 holds 'n'; with length 1025 it
// holds 'e'.
TEST_P(NameRule, NulOnlyWhenShorter) {
    const NameCase& c = GetParam();
    std::u16string name(c.length, u'n');
    name[0] = u'/';
    name[c.length - 1] = u'e';
    // Only the field the case is about gets the long name; the other three keep short defaults, so
    // the neighbouring field still has its known first byte.
    const bool fsName = c.query == 3 && c.offset == 2;
    const bool fsType = c.query == 3 && c.offset == 2052;
    const bool hl = c.query != 3 && c.offset == 2052;
    const bool ll = c.query != 3 && c.offset == 4102;
    const hvnHandle h = startWith(inventoryWithNames(fsName ? name : u"/fs", fsType ? name : u"T",
                                                     hl ? name : u"/h", ll ? name : u"/l"));
    const std::vector<unsigned char> reply = firstReply(h, c.query, u"/fs");
    const std::size_t written = std::min(c.length, c.capacity);
    // wideAt stops at a NUL or at the capacity, so for exact and longer names it reads the whole
    // field, which must match the first min(length, capacity) characters.
    EXPECT_EQ(wideAt(reply.data(), c.offset, c.capacity), name.substr(0, written));
    if (c.length < c.capacity) {
        EXPECT_EQ(valueAt<char16_t>(reply.data(), c.offset + 2 * c.length), 0);
    } else {
        // Last character of the field: the name's own last one only when it fits exactly.
        EXPECT_EQ(valueAt<char16_t>(reply.data(), c.offset + 2 * (c.capacity - 1)),
                  c.length == c.capacity ? u'e' : u'n');
    }
    // An unchanged byte right after the field shows that the write did not run past it.
    EXPECT_EQ(valueAt<unsigned char>(reply.data(), c.nextOffset), c.nextByte);
}

INSTANTIATE_TEST_SUITE_P(Fields, NameRule, ::testing::ValuesIn(kNameCases),
                         nimbrel::testing::CaseName());

// The buffer is zeroed once and then reused. The second reply writes "/s" and one NUL over the
// first three characters of "/longname", leaving "ngname" at byte 8. "T" and its NUL likewise
// leave "NGTYPE" at 2052 + 4, and the unicode flag 0 replaces 1.
TEST(Reply, FileSpaceBufferIsWrittenOverNotCleared) {
    const hvnHandle session = startWith(
        "admin id=admin password=xxxxxx\nnode name=quillmere\n"
        "filespace name=/longname type=LONGTYPE unicode=1\n"
        "filespace name=/s type=T unicode=0\n");
    hvnFileSpaceReply reply{};
    reply.stVersion = 4;
    hvnReplyBlock block = simtest::blockFor(reply);
    simtest::FileSpaceQuery query(u"*");
    ASSERT_EQ(hvnBeginQuery(session, 3, &query.record), 0);
    ASSERT_EQ(hvnGetNextQObj(session, &block), 2200);
    ASSERT_EQ(hvnGetNextQObj(session, &block), 2200);
    // "/s", NUL, then what is left of "/longname" after its first three characters.
    EXPECT_EQ(wideAt(&reply, 2, 2), u"/s");
    EXPECT_EQ(valueAt<char16_t>(&reply, 6), 0);
    EXPECT_EQ(wideAt(&reply, 8, 20), u"ngname");
    EXPECT_EQ(wideAt(&reply, 2052 + 4, 20), u"NGTYPE");
    EXPECT_EQ(valueAt<std::uint32_t>(&reply, 2658), 0u);
    // After the last file space each further call returns 121 again rather than another code.
    EXPECT_EQ(hvnGetNextQObj(session, &block), 121);
    EXPECT_EQ(hvnGetNextQObj(session, &block), 121);
}

// fsEnd is appended to the node line of the inventory, and expected is the code of every call
// after the last reply.
struct EndCase {
    const char* name;
    const char* fsEnd;
    std::int16_t expected;
};

const EndCase kEndCases[] = {
    {"default", "", 121},           {"zero", " fs-end=0", 0},
    {"two", " fs-end=2", 2},        {"failure", " fs-end=9999", 9999},
    {"negative", " fs-end=-5", -5},
};

class EndCode : public ::testing::TestWithParam<EndCase> {};

// The pattern "/g" matches one of the two file spaces, so one reply comes first. The end code then
// repeats on three further calls, even when it is 0 or 2, and only hvnEndQuery closes the query,
// after which the call returns 9015.
TEST_P(EndCode, EveryCallAfterTheLastReplyUntilEndQuery) {
    const EndCase& c = GetParam();
    hvnsim::resetSimulator(std::string("admin id=a password=p\nnode name=n") + c.fsEnd +
                           "\nfilespace name=/f\nfilespace name=/g\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn(u"n", u"a", u"p");
    hvnFileSpaceReply reply{};
    reply.stVersion = 4;
    hvnReplyBlock block = simtest::blockFor(reply);
    simtest::FileSpaceQuery query(u"/g");
    ASSERT_EQ(hvnBeginQuery(h, 3, &query.record), 0);
    EXPECT_EQ(hvnGetNextQObj(h, &block), 2200);
    EXPECT_EQ(wideAt(&reply, 2, 10), u"/g");
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(hvnGetNextQObj(h, &block), c.expected);
    }
    EXPECT_EQ(hvnEndQuery(h), 0);
    EXPECT_EQ(hvnGetNextQObj(h, &block), 9015);
}

INSTANTIATE_TEST_SUITE_P(Codes, EndCode, ::testing::ValuesIn(kEndCases),
                         nimbrel::testing::CaseName());

// backup-end and archive-end on the file space line set the end codes of the object queries,
// independently of each other and of the file space query's own end code.
TEST(Reply, ObjectEndCodesOfTheFileSpace) {
    hvnsim::resetSimulator(
        "admin id=a password=p\nnode name=n\n"
        "filespace name=/f backup-end=2 archive-end=0\nbackup\narchive\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn(u"n", u"a", u"p");
    const auto backups = simtest::listBackups(h, u"/f");
    EXPECT_EQ(backups.rows.size(), 1u);
    EXPECT_EQ(backups.end, 2);
    const auto archives = simtest::listArchives(h, u"/f");
    EXPECT_EQ(archives.rows.size(), 1u);
    EXPECT_EQ(archives.end, 0);
}

}  // namespace
