// Generated objects: the DES-56 count rule, the field rules for chosen
// indices, and their place among listed objects.
#include <gtest/gtest.h>

#include "bulk_objects.h"
#include "sim_client.h"
#include "sim_control.h"
#include "support/case_name.h"

namespace {

using simtest::ObjectRow;

// One run of `count` generated backups, sent as des=part/whole; des is how many of them must carry
// encryption type 0x04.
struct DesCase {
    const char* name;
    std::uint32_t count;
    std::uint32_t part;
    std::uint32_t whole;
    std::uint64_t des;  // floor(N/Q)*P + min(N mod Q, P), worked out by hand
};

// Case remainder_above_part: 13 = 1*7 + 6, so 1*3 + min(6, 3) = 6. Case million: 1000000 =
// 142857*7 + 1, so 428571 + 1 = 428572.
const DesCase kDesCases[] = {
    {"empty_run", 0, 1, 2, 0},
    {"one_never", 1, 0, 1, 0},
    {"one_always", 1, 1, 1, 1},
    {"half_even", 10, 1, 2, 5},
    {"half_odd", 11, 1, 2, 6},
    {"remainder_equals_part", 10, 3, 7, 6},
    {"remainder_above_part", 13, 3, 7, 6},
    {"remainder_below_part", 9, 3, 7, 5},
    {"all", 100, 7, 7, 100},
    {"none", 100, 0, 7, 0},
    {"third", 1000, 1, 3, 334},
    {"shorter_than_period", 7, 3, 4, 6},
    {"million", 1000000, 3, 7, 428572},
};

class BulkDes : public ::testing::TestWithParam<DesCase> {};

TEST_P(BulkDes, CountThroughTheInterface) {
    const DesCase& c = GetParam();
    hvnsim::resetSimulator(
        "admin id=admin password=xxxxxx\nnode name=quillmere\n"
        "filespace name=/f\nbulk kind=backup count=" +
        std::to_string(c.count) + " des=" + std::to_string(c.part) + "/" + std::to_string(c.whole) +
        "\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    simtest::ObjectQuery query(u"/f");
    ASSERT_EQ(hvnBeginQuery(h, 1, &query.backup), 0);
    // Counted straight from the buffer: a million rows kept as strings would
    // cost more than the library under test.
    hvnBackupReply reply{};
    hvnReplyBlock block = simtest::blockFor(reply);
    std::uint64_t des = 0;
    std::uint64_t aes = 0;
    std::int16_t rc = 0;
    // A run of count rows takes count calls answered 2200 plus one answered 121, so count + 1
    // calls are allowed and a run that never ends cannot spin forever.
    for (std::uint64_t i = 0; i <= c.count; ++i) {
        // Zeroing before each call means a reply whose encryption field was not written counts as
        // neither 0x04 nor 0x08.
        std::memset(&reply, 0, sizeof reply);
        reply.stVersion = 6;
        rc = hvnGetNextQObj(h, &block);
        if (rc != 2200) {
            break;
        }
        des += reply.encryptionType == 0x04;
        aes += reply.encryptionType == 0x08;
    }
    EXPECT_EQ(rc, 121);
    EXPECT_EQ(des, c.des);
    // With the bound on calls and the check above, this means each of the count rows carried 0x04
    // or 0x08.
    EXPECT_EQ(aes, c.count - c.des);
}

INSTANTIATE_TEST_SUITE_P(Runs, BulkDes, ::testing::ValuesIn(kDesCases),
                         nimbrel::testing::CaseName());

struct GeneratedCase {
    const char* name;
    std::uint64_t index;
    ObjectRow expected;  // state 1 for backups
};

// hl-len=3-5, ll-len=2-4: hl length 3 + (i mod 3), ll length 2 + (7i mod 3).
const GeneratedCase kGenerated[] = {
    {"index_0", 0, {u"/aa", u"/A", 0, 0, 1, 0, 4096, 1, 0x04}},
    {"index_1", 1, {u"/baa", u"/BA", 0, 1, 1, 1, 8192, 2, 0x04}},
    {"index_2", 2, {u"/caaa", u"/CAA", 0, 2, 1, 2, 12288, 1, 0x08}},
    {"index_33", 33, {u"/bb", u"/B", 0, 33, 1, 0, 139264, 2, 0x04}},
    {"index_1001", 1001, {u"/j7aa", u"/J7A", 0, 1001, 1, 2, 8192, 2, 0x08}},
};

class GeneratedObject : public ::testing::TestWithParam<GeneratedCase> {};

// Take index 1001 = 9 + 31*32. Its hl has length 3 + 1001 mod 3 = 5: '/', 'j' for digit 9, '7' for
// digit 31, then 'a' for zero digits. Its ll has length 2 + 7007 mod 3 = 4, giving "/J7A". 1001
// mod 3 = 2 lies outside the first two of each three, so it gets 0x08. The row's 2 and 8192 are
// 1001 mod 3 and 4096 * (1 + 1001 mod 1000).
TEST_P(GeneratedObject, FieldsFollowTheIndex) {
    const GeneratedCase& c = GetParam();
    hvnsim::resetSimulator(
        "admin id=admin password=xxxxxx\nnode name=quillmere\n"
        "filespace name=/f\n"
        "bulk kind=backup count=1002 des=2/3 hl-len=3-5 ll-len=2-4\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const auto listing = simtest::listBackups(simtest::signOn(), u"/f");
    ASSERT_GT(listing.rows.size(), c.index);
    EXPECT_EQ(listing.rows[c.index], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Indices, GeneratedObject, ::testing::ValuesIn(kGenerated),
                         nimbrel::testing::CaseName());

// With no hl-len or ll-len, the names run past their seven digits and the rest is '_' padding;
// des=0/1 makes both objects 0x08.
TEST(Bulk, DefaultLengthsAndPadding) {
    hvnsim::resetSimulator(
        "admin id=admin password=xxxxxx\nnode name=quillmere\n"
        "filespace name=/f\nbulk kind=archive count=2 des=0/1\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const auto rows = simtest::listArchives(simtest::signOn(), u"/f").rows;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].hl, u"/aaaaaaa____________");
    EXPECT_EQ(rows[0].ll, u"/AAAAAAA__");
    EXPECT_EQ(rows[1].hl, u"/baaaaaa_____________");
    EXPECT_EQ(rows[1].ll, u"/BAAAAAA_________");
    EXPECT_EQ(rows[1].encryption, 0x08);
    EXPECT_EQ(rows[1].compression, 2);
}

TEST(Bulk, LongNamesFillTheirFields) {
    hvnsim::resetSimulator(
        "admin id=admin password=xxxxxx\nnode name=quillmere\n"
        "filespace name=/f\n"
        "bulk kind=backup count=1 des=1/1 hl-len=1100-1100 ll-len=356-356\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    simtest::ObjectQuery query(u"/f");
    ASSERT_EQ(hvnBeginQuery(h, 1, &query.backup), 0);
    // The whole reply is filled with 0xAB first, so any byte the library leaves alone still reads
    // 0xAB; only the leading 16-bit version is set, to 6.
    std::vector<unsigned char> reply(sizeof(hvnBackupReply), 0xAB);
    simtest::putValue<std::uint16_t>(reply.data(), 0, 6);
    hvnReplyBlock block{};
    block.stVersion = 2;
    block.bufferLen = static_cast<std::uint32_t>(reply.size());
    block.buffer = reply.data();
    ASSERT_EQ(hvnGetNextQObj(h, &block), 2200);
    // hl: 1,025 characters, the last a padding one, and no NUL; ll likewise.
    EXPECT_EQ(simtest::wideAt(reply.data(), 2052, 1025).size(), 1025u);
    EXPECT_EQ(simtest::valueAt<char16_t>(reply.data(), 2052 + 2 * 1024), u'_');
    // 1100 characters are asked for, but hl fills offsets 2052 to 4101, that is 1025 units of 2
    // bytes; ll starts right after at 4102 with its '/'.
    EXPECT_EQ(simtest::valueAt<char16_t>(reply.data(), 4102), u'/');
    EXPECT_EQ(simtest::valueAt<char16_t>(reply.data(), 4102 + 2 * 355), u'_');
    // ll's 356 units end just before 4102 + 712 = 4814, and the byte there stays 0xAB, so nothing
    // is written past the field.
    EXPECT_EQ(simtest::valueAt<unsigned char>(reply.data(), 4814), 0xAB);
}

// Each bulk line puts its objects, numbered from 0, where the line stands among the listed
// objects. A count=0 run adds nothing, and the archive run numbers from 0 again.
TEST(Bulk, RunTakesThePlaceOfItsLine) {
    hvnsim::resetSimulator(
        "admin id=admin password=xxxxxx\nnode name=quillmere\n"
        "filespace name=/f\n"
        "backup idlo=100\nbulk kind=backup count=2 des=0/1\n"
        "bulk kind=backup count=0 des=0/1\nbackup idlo=200\n"
        "bulk kind=archive count=1 des=1/1\narchive idlo=300\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    std::vector<std::uint32_t> ids;
    for (const ObjectRow& row : simtest::listBackups(h, u"/f").rows) {
        ids.push_back(row.idLo);
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{100, 0, 1, 200}));
    ids.clear();
    for (const ObjectRow& row : simtest::listArchives(h, u"/f").rows) {
        ids.push_back(row.idLo);
    }
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{0, 300}));
}

TEST(Bulk, LargestIndexOfTheLargestRun) {
    // The generator alone: a run of 2^32-1 objects is never walked in a test.
    hvnsim::BulkRun bulk;
    bulk.count = 0xFFFFFFFF;
    bulk.desPart = 1;
    bulk.desWhole = 2;
    // 0xFFFFFFFE is count - 1, the last index such a run has.
    const std::uint64_t last = 0xFFFFFFFE;
    const hvnsim::ObjectValues v = hvnsim::bulkValues(bulk, last);
    EXPECT_EQ(v.idLo, 0xFFFFFFFEu);
    EXPECT_EQ(v.sizeHi, 2u);           // 4294967294 mod 3
    EXPECT_EQ(v.sizeLo, 4096u * 295);  // 1 + 4294967294 mod 1000
    EXPECT_EQ(v.compression, 1);
    // With des=1/2, even indices fall in the first one of each two, so 0xFFFFFFFE gets 0x04.
    EXPECT_EQ(v.encryption, 0x04);
    // Base 32, least significant first: 4294967294 = 30 + 31*32 + ... + 3*32^6.
    const char16_t expected[] = u"/677777d";
    for (std::uint32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(hvnsim::bulkNameChar(hvnsim::NamePart::kHigh, last, k), expected[k]) << k;
    }
    // Seven base-32 digits cover every 32-bit index, as 32^7 = 2^35; position 8 lies past them and
    // gives padding.
    EXPECT_EQ(hvnsim::bulkNameChar(hvnsim::NamePart::kHigh, last, 8), u'_');
}

}  // namespace
