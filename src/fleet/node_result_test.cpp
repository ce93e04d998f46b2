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
    EXPECT_EQ(readAll(ends[0], bytes), 0);
    ::close(ends[0]);
    return bytes;
}

const NodeResult kFailed{NodeStatus::Failed,
                         2,
                         17,
                         -1,
                         "cannot write nimbrel_report_a.txt",
                         {9, 8, 0xFFFF'FFFF'0000'0001, 0},
                         3,
                         {},
                         "",
                         false,
                         -1,
                         -1};

// A sign-on refused, after the byte that a sign-on that succeeded sends.
const NodeResult kRefused{NodeStatus::Failed,
                          -1,
                          -1,
                          -1,
                          "nimbrel error in hvnInitEx. rcMsg=wrong password",
                          {},
                          -1,
                          -32768,
                          "wrong password",
                          true,
                          -1,
                          -1};

// A clean node's record with `message`.
NodeResult okWith(std::string message) {
    NodeResult result;
    result.status = NodeStatus::Ok;
    result.fileSpaces = 0;
    result.backup = 0;
    result.archive = 0;
    result.message = std::move(message);
    result.fileSpacesSkipped = 0;
    return result;
}

// The byte of a sign-on that succeeded, as the fleet reads it from the pipe.
std::string signedOnByte() {
    int ends[2];
    EXPECT_EQ(::pipe(std::data(ends)), 0);
    EXPECT_TRUE(sendSignedOn(ends[1]));
    ::close(ends[1]);
    std::string bytes;
    EXPECT_EQ(readAll(ends[0], bytes), 0);
    ::close(ends[0]);
    return bytes;
}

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
    EXPECT_EQ(decoded.rc, std::nullopt);
    EXPECT_EQ(decoded.rcText, "");
    EXPECT_FALSE(decoded.signOnRefused);
}

// The failed call's return code, its text and whether it was the sign-on
// come back as sent, with or without the sign-on's byte before the record;
// that byte is told apart from the first byte of any record.
TEST(NodeResultTest, TheFailedCallComesBackAfterTheSignOnByteOrWithout) {
    const std::string signedOn = signedOnByte();
    ASSERT_EQ(signedOn.size(), 1u);
    EXPECT_TRUE(tellsSignedOn(signedOn));
    EXPECT_TRUE(tellsSignedOn(signedOn + recordOf(kFailed)));
    EXPECT_FALSE(tellsSignedOn(""));
    for (NodeStatus status :
         {NodeStatus::Ok, NodeStatus::Failed, NodeStatus::Interrupted, NodeStatus::Crashed}) {
        NodeResult result = kRefused;
        result.status = status;
        EXPECT_FALSE(tellsSignedOn(recordOf(result))) << statusWord(status);
    }
    for (const std::string& before : {std::string(), signedOn}) {
        NodeResult decoded;
        ASSERT_TRUE(decodeNodeResult(before + recordOf(kRefused), decoded)) << before.size();
        EXPECT_EQ(decoded.status, NodeStatus::Failed);
        EXPECT_EQ(decoded.message, kRefused.message);
        EXPECT_EQ(decoded.rc, std::optional<std::int16_t>(-32768));
        EXPECT_EQ(decoded.rcText, "wrong password");
        EXPECT_TRUE(decoded.signOnRefused);
    }
}

// A process that ended in the middle of its record, or wrote more than one,
// is not taken at its word: the message's size in the header must match the
// bytes that came, and nothing is read past them (the sanitizers watch).
TEST(NodeResultTest, ARecordOfAnotherSizeThanItSaysIsRefused) {
    const std::string whole = recordOf(kFailed);
    const std::string header = recordOf(okWith(""));
    // The message's size in the header: where the records of a one-byte and
    // of a two-byte message differ. Set there to the largest size it holds.
    const std::string one = recordOf(okWith("a"));
    const std::string two = recordOf(okWith("ab"));
    std::size_t size = 0;
    while (size < header.size() && one[size] == two[size]) {
        ++size;
    }
    ASSERT_LE(size + 4, header.size());
    std::string huge = header;
    huge.replace(size, 4, 4, '\xff');
    std::string badStatus = whole;
    badStatus[0] = '\x09';
    // The statuses that only the fleet gives a node.
    std::string notStarted = whole;
    notStarted[0] = static_cast<char>(NodeStatus::NotStarted);
    std::string timedOut = whole;
    timedOut[0] = static_cast<char>(NodeStatus::TimedOut);
    const std::string withText = recordOf(kRefused);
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
        {"not started", notStarted},
        {"timed out", timedOut},
        {"sign-on byte alone", signedOnByte()},
        {"sign-on byte twice", signedOnByte() + signedOnByte() + whole},
        {"return code's text cut short", withText.substr(0, withText.size() - 1)},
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
