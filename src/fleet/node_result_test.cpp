#include "fleet/node_result.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "system/descriptor_io.h"

namespace nimbrel {
namespace {

// The record of `result` as the fleet reads it from the pipe.
std::string recordOf(const NodeResult& result) {
    int ends[2];
    EXPECT_EQ(::pipe(std::data(ends)), 0);
    EXPECT_TRUE(sendNodeResult(ends[1], result));
    ::close(ends[1]);
    std::string bytes;
    EXPECT_TRUE(readWhole(ends[0], bytes));
    ::close(ends[0]);
    return bytes;
}

const NodeResult kFailed{NodeStatus::Failed,
                         2,
                         17,
                         -1,
                         "cannot write nimbrel_report_a.txt",
                         {9, 8, 0xFFFF'FFFF'0000'0001, 0},
                         3};

TEST(NodeResultTest, AWholeRecordComesBackAsSent) {
    NodeResult decoded;
    ASSERT_TRUE(decodeNodeResult(recordOf(kFailed), decoded));
    EXPECT_EQ(decoded.status, NodeStatus::Failed);
    EXPECT_EQ(decoded.fileSpaces, 2);
    EXPECT_EQ(decoded.backup, 17);
    EXPECT_EQ(decoded.archive, -1);
    EXPECT_EQ(decoded.message, kFailed.message);
    EXPECT_EQ(decoded.volume.backupActive, 9);
    EXPECT_EQ(decoded.volume.backupInactive, 8);
    EXPECT_EQ(decoded.volume.backupBytes, 0xFFFF'FFFF'0000'0001U);
    EXPECT_EQ(decoded.volume.archiveBytes, 0U);
    EXPECT_EQ(decoded.fileSpacesSkipped, 3);
}

// A process that ended in the middle of its record, or wrote more than one,
// is not taken at its word: the message's size in the header must match the
// bytes that came, and nothing is read past them (the sanitizers watch).
TEST(NodeResultTest, ARecordOfAnotherSizeThanItSaysIsRefused) {
    const std::string whole = recordOf(kFailed);
    const std::string header = recordOf(NodeResult{NodeStatus::Ok, 0, 0, 0, "", {}, 0});
    // The message's size in the header: where the records of a one-byte and
    // of a two-byte message differ. Set there to the largest size it holds.
    const std::string one = recordOf(NodeResult{NodeStatus::Ok, 0, 0, 0, "a", {}, 0});
    const std::string two = recordOf(NodeResult{NodeStatus::Ok, 0, 0, 0, "ab", {}, 0});
    std::size_t size = 0;
    while (size < header.size() && one[size] == two[size]) {
        ++size;
    }
    ASSERT_LE(size + 4, header.size());
    std::string huge = header;
    huge.replace(size, 4, 4, '\xff');
    std::string badStatus = whole;
    badStatus[0] = '\x09';
    struct Case {
        const char* name;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"empty", ""},
        {"header cut short", header.substr(0, header.size() - 1)},
        {"message cut short by one byte", whole.substr(0, whole.size() - 1)},
        {"header alone, message announced", whole.substr(0, header.size())},
        {"message of the largest size announced", huge + "abc"},
        {"one byte too many", whole + "x"},
        {"two records", whole + whole},
        {"status beyond the last", badStatus},
    };
    for (const auto& c : cases) {
        NodeResult decoded;
        decoded.message = "untouched";
        EXPECT_FALSE(decodeNodeResult(c.bytes, decoded)) << c.name;
        EXPECT_EQ(decoded.message, "untouched") << c.name;
    }
}

}  // namespace
}  // namespace nimbrel
