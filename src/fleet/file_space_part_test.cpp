/*
 * Checks the part format in both directions. Records written with appendFileSpacePart must come
 * back unchanged from decodeFileSpacePart. A part cut short must keep only its whole records.
 */
#include "fleet/file_space_part.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

// Compares every field one by one, volume counts and both flags included, since a decoded record
// must match the written one in full.
bool same(const FileSpaceRecord& a, const FileSpaceRecord& b) {
    return a.name == b.name && a.type == b.type && a.unicode == b.unicode && a.backup == b.backup &&
           a.archive == b.archive && a.volume.backupActive == b.volume.backupActive &&
           a.volume.backupInactive == b.volume.backupInactive &&
           a.volume.backupBytes == b.volume.backupBytes &&
           a.volume.archiveBytes == b.volume.archiveBytes && a.surveyed == b.surveyed;
}

// What a node writes the fleet reads back as it was, text with any bytes
// in it and unknown counts included.
TEST(FileSpacePartTest, RecordsComeBackAsWritten) {
    // The second name holds a NUL, kept because the string constructor is given the length. The
    // third has an empty name and the largest 64-bit byte count. The first has a byte count just
    // above 32 bits.
    const std::vector<FileSpaceRecord> written = {
        {"/fs1", "API:ONE", true, 3, 0, {2, 1, 0x1'0000'0001, 0}, true},
        {std::string("tab\tnul\0end", 11), "", false, -1, -1, {}, true},
        {"", "T", true, 1234567890123, 7, {5, 6, 0xFFFF'FFFF'FFFF'FFFF, 17}, true},
        {"/nfs", "NFS", false, -1, -1, {}, false},
    };
    std::string part;
    for (const FileSpaceRecord& fileSpace : written) {
        appendFileSpacePart(part, fileSpace);
    }
    std::vector<FileSpaceRecord> read;
    ASSERT_TRUE(decodeFileSpacePart(part, read));
    ASSERT_EQ(read.size(), written.size());
    for (std::size_t i = 0; i < read.size(); ++i) {
        EXPECT_TRUE(same(read[i], written[i])) << i;
    }
}

// A part cut anywhere within its last record keeps the records before it.
TEST(FileSpacePartTest, APartCutShortKeepsItsWholeRecords) {
    std::string first;
    appendFileSpacePart(first, {"/fs1", "API:ONE", true, 3, 0, {}, true});
    std::string part = first;
    appendFileSpacePart(part, {"/fs2", "API:TWO", false, 5, 6, {}, true});
    // Cuts start one byte past the first record, because a cut exactly at its end is a whole part
    // that decodes to true. Every shorter length must still yield the first record and report
    // false.
    for (std::size_t cut = first.size() + 1; cut < part.size(); ++cut) {
        std::vector<FileSpaceRecord> read;
        EXPECT_FALSE(decodeFileSpacePart(std::string_view(part).substr(0, cut), read)) << cut;
        ASSERT_EQ(read.size(), 1u) << cut;
        EXPECT_TRUE(same(read[0], {"/fs1", "API:ONE", true, 3, 0, {}, true})) << cut;
    }
    std::vector<FileSpaceRecord> none;
    EXPECT_TRUE(decodeFileSpacePart("", none));
    EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace nimbrel
