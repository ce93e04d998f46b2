#include "survey/node_outcome.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace nimbrel {
namespace {

// A scanned file space: both scans finished unless a count is -1, and then
// that scan's other counts are as the scan leaves them.
FileSpaceOutcome scanned(std::int64_t backup, std::int64_t archive, std::uint64_t backupBytes,
                         std::uint64_t archiveBytes) {
    FileSpaceOutcome fs;
    fs.backup = backup;
    fs.archive = archive;
    if (backup >= 0) {
        fs.backupActive = backup / 2;
        fs.backupInactive = backup - backup / 2;
        fs.backupBytes = backupBytes;
        fs.backupActiveBytes = backupBytes / 2;
        fs.backupInactiveBytes = backupBytes - backupBytes / 2;
    }
    if (archive >= 0) {
        fs.archiveBytes = archiveBytes;
    }
    return fs;
}

FileSpaceOutcome passedOver() {
    FileSpaceOutcome fs;
    fs.surveyed = false;
    return fs;
}

struct Sums {
    std::int64_t backup, archive, active, inactive;
    std::uint64_t backupBytes, archiveBytes, activeBytes, inactiveBytes;
};

Sums sumsOf(const NodeOutcome& node) {
    return {node.backup,      node.archive,      node.backupActive,      node.backupInactive,
            node.backupBytes, node.archiveBytes, node.backupActiveBytes, node.backupInactiveBytes};
}

// A node's count is known only when the list is whole and every scan of its
// kind finished; a file space passed over counts for nothing; the bytes of
// a kind not known stay 0, and a sum that would pass the largest value
// its number holds stops there rather than wrapping round.
TEST(NodeOutcomeTest, ANodesCountsAreKnownOnlyWhole) {
    struct Case {
        const char* name;
        std::int64_t listed;
        std::vector<FileSpaceOutcome> fileSpaces;
        Sums expected;
    };
    const Case cases[] = {
        {"list not whole", -1, {scanned(3, 1, 10, 20)}, {-1, -1, -1, -1, 0, 0, 0, 0}},
        {"no file space", 0, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"only one passed over", 0, {passedOver()}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"both scans of both",
         2,
         {scanned(3, 1, 10, 20), passedOver(), scanned(4, 0, 5, 0)},
         {7, 1, 3, 4, 15, 20, 7, 8}},
        {"a backup scan cut short",
         2,
         {scanned(3, 1, 10, 20), scanned(-1, 2, 0, 7)},
         {-1, 3, -1, -1, 0, 27, 0, 0}},
        {"an archive scan never ran",
         2,
         {scanned(3, 1, 10, 20), scanned(1, -1, 1, 0)},
         {4, -1, 1, 3, 11, 0, 5, 6}},
        {"bytes past 2^64",
         2,
         {scanned(1, 0, ~0ULL, 0), scanned(1, 0, 2, 0)},
         {2, 0, 0, 2, ~0ULL, 0, 1ULL << 63U, (1ULL << 63U) + 1}},
        {"archive bytes past 2^64",
         2,
         {scanned(0, 1, 0, 1ULL << 63U), scanned(0, 1, 0, 1ULL << 63U)},
         {0, 2, 0, 0, 0, ~0ULL, 0, 0}},
        {"objects past 2^63 - 1",
         2,
         {scanned(INT64_MAX, INT64_MAX, 4, 0), scanned(1, 1, 0, 0)},
         {INT64_MAX, INT64_MAX, INT64_MAX / 2, INT64_MAX / 2 + 2, 4, 0, 2, 2}},
    };
    for (const Case& c : cases) {
        NodeOutcome node;
        node.fileSpaceCount = c.listed;
        node.fileSpaces = c.fileSpaces;
        sumFileSpaces(node);
        const Sums got = sumsOf(node);
        EXPECT_EQ(got.backup, c.expected.backup) << c.name;
        EXPECT_EQ(got.archive, c.expected.archive) << c.name;
        EXPECT_EQ(got.active, c.expected.active) << c.name;
        EXPECT_EQ(got.inactive, c.expected.inactive) << c.name;
        EXPECT_EQ(got.backupBytes, c.expected.backupBytes) << c.name;
        EXPECT_EQ(got.archiveBytes, c.expected.archiveBytes) << c.name;
        EXPECT_EQ(got.activeBytes, c.expected.activeBytes) << c.name;
        EXPECT_EQ(got.inactiveBytes, c.expected.inactiveBytes) << c.name;
        EXPECT_EQ(node.fileSpaces, c.fileSpaces) << c.name;
    }
}

// The first failure is kept, in UTF-8, with its return code, its text and
// whether it was the sign-on; a later one, or a problem after it, changes
// nothing.
TEST(NodeOutcomeTest, TheFirstFailureIsKept) {
    NodeOutcome node;
    noteLibraryFailure(&node, LibraryFailure::SignOn, -50, u"caf\u00e9 \U0001F600");
    EXPECT_EQ(node.message, "nimbrel error in hvnInitEx. rcMsg=caf\xc3\xa9 \xf0\x9f\x98\x80");
    EXPECT_EQ(node.rc, std::optional<std::int16_t>(-50));
    EXPECT_EQ(node.rcText, "caf\xc3\xa9 \xf0\x9f\x98\x80");
    EXPECT_TRUE(node.signOnRefused);
    const NodeOutcome first = node;
    noteLibraryFailure(&node, LibraryFailure::SignOff, 12, u"later");
    noteProblem(node, u"ERROR: a detail file");
    EXPECT_EQ(node, first);
    noteLibraryFailure(nullptr, LibraryFailure::SignOn, 1, u"nobody asked");

    NodeOutcome detail;
    noteProblem(detail, u"");
    EXPECT_EQ(detail, NodeOutcome{});
    noteProblem(detail, u"ERROR: Unable to write file x\u00e9");
    EXPECT_EQ(detail.message, "ERROR: Unable to write file x\xc3\xa9");
    EXPECT_EQ(detail.rc, std::nullopt);
    EXPECT_FALSE(detail.signOnRefused);
}

}  // namespace
}  // namespace nimbrel
