#include "fleet/outcome_record.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fleet/output_columns.h"
#include "fleet/run_record.h"
#include "fleet/tsv_fields.h"
#include "support/outcome_volume.h"
#include "system/descriptor_io.h"

namespace nimbrel {
namespace {

// What the fleet reads from the pipe after `send` has written to it.
template <typename Send>
std::string throughPipe(Send send) {
    int ends[2];
    EXPECT_EQ(::pipe(std::data(ends)), 0);
    EXPECT_TRUE(send(ends[1]));
    ::close(ends[1]);
    std::string bytes;
    EXPECT_EQ(readAll(ends[0], bytes), 0);
    ::close(ends[0]);
    return bytes;
}

std::string recordOf(const NodeOutcome& outcome) {
    return throughPipe([&](int fd) { return sendOutcome(fd, outcome); });
}

std::string signedOnByte() {
    return throughPipe([](int fd) { return sendSignedOn(fd); });
}

// Every member away from its default, text with any bytes in it, the
// largest and smallest numbers, a file space surveyed and one passed over.
NodeOutcome everyField() {
    NodeOutcome node;
    node.name = "the fleet names it";
    node.report = "nimbrel_report_x.txt";
    node.status = NodeStatus::Interrupted;
    node.message = std::string("tab\tnul\0caf\xc3\xa9", 13);
    node.rc = -32768;
    node.rcText = "wrong password";
    node.signOnRefused = true;
    node.matchedNone = true;
    node.objectsScanned = 1234567890200;
    node.started = 1797134706;
    node.finished = 0x7FFF'FFFF'FFFF'FFFF;
    node.fileSpaceCount = 1;
    node.fileSpacesSkipped = 1;
    const auto setCounts = [](auto& row) {
        row.backup = 1234567890123;
        row.archive = 7;
        testing::Volume{5, 6, 0xFFFF'FFFF'FFFF'FFFF, 17, 9, 0x8000'0000'0000'0000}.setIn(row);
    };
    setCounts(node);
    FileSpaceOutcome db;
    db.name = "/db";
    db.type = "API:DB";
    db.unicode = true;
    setCounts(db);
    FileSpaceOutcome nfs;
    nfs.name = std::string("\0", 1);
    nfs.type = "";
    nfs.surveyed = false;
    node.fileSpaces = {db, nfs};
    return node;
}

// Which columns of `row` differ from those of `other`, as the journal
// writes them.
template <typename Row, std::size_t N>
std::vector<std::string_view> columnsApart(const std::array<Column<Row>, N>& table, const Row& row,
                                           const Row& other) {
    std::vector<std::string_view> apart;
    for (const Column<Row>& column : table) {
        std::string a;
        std::string b;
        appendColumn(a, column, row, RowForm::Journal);
        appendColumn(b, column, other, RowForm::Journal);
        if (a != b) {
            apart.push_back(column.name);
        }
    }
    return apart;
}

template <typename Row, std::size_t N>
std::vector<std::string_view> allNames(const std::array<Column<Row>, N>& table) {
    std::vector<std::string_view> names;
    names.reserve(N);
    for (const Column<Row>& column : table) {
        names.push_back(column.name);
    }
    return names;
}

// The fixture below has teeth for every column there is: each of them
// differs from a default outcome's, so a column the record left out
// would show.
TEST(OutcomeRecordTest, TheFixtureSetsEveryColumn) {
    const NodeOutcome node = everyField();
    EXPECT_EQ(columnsApart(kNodeColumns, node, NodeOutcome{}), allNames(kNodeColumns));
    const FileSpaceOutcome plain;
    std::set<std::string_view> apart;
    for (const FileSpaceOutcome& fs : node.fileSpaces) {
        for (std::string_view name : columnsApart(kFileSpaceColumns, fs, plain)) {
            apart.insert(name);
        }
    }
    const std::vector<std::string_view> all = allNames(kFileSpaceColumns);
    EXPECT_EQ(apart, std::set<std::string_view>(all.begin(), all.end()));
}

TEST(OutcomeRecordTest, EveryFieldComesBackAsSent) {
    for (const NodeOutcome& sent : {everyField(), NodeOutcome{}}) {
        NodeOutcome decoded;
        decoded.status = NodeStatus::TimedOut;
        decoded.fileSpaces.resize(3);
        ASSERT_TRUE(decodeOutcome(recordOf(sent), decoded));
        EXPECT_EQ(decoded, sent);
    }
}

// The sign-on's byte comes alone, before the record or without it, and is
// told apart from the first byte of any record.
TEST(OutcomeRecordTest, TheSignOnsByteComesBeforeTheRecordOrNot) {
    const std::string signedOn = signedOnByte();
    ASSERT_EQ(signedOn.size(), 1u);
    EXPECT_TRUE(tellsSignedOn(signedOn));
    EXPECT_FALSE(tellsSignedOn(""));
    for (NodeStatus status :
         {NodeStatus::Ok, NodeStatus::Failed, NodeStatus::Interrupted, NodeStatus::Crashed}) {
        NodeOutcome sent = everyField();
        sent.status = status;
        const std::string record = recordOf(sent);
        EXPECT_FALSE(tellsSignedOn(record)) << statusWord(status);
        EXPECT_TRUE(tellsSignedOn(signedOn + record)) << statusWord(status);
        for (const std::string& bytes : {record, signedOn + record}) {
            NodeOutcome decoded;
            ASSERT_TRUE(decodeOutcome(bytes, decoded)) << bytes.size();
            EXPECT_EQ(decoded, sent);
        }
    }
}

// Where two records first differ past the record's mark and size: the
// place of the value that tells them apart.
std::size_t firstDifference(const std::string& a, const std::string& b) {
    std::size_t at = 9;
    while (at < a.size() && at < b.size() && a[at] == b[at]) {
        ++at;
    }
    return at;
}

// `record` with the bytes at `at` set to `bytes`.
std::string withBytes(std::string record, std::size_t at, const std::string& bytes) {
    record.replace(at, bytes.size(), bytes);
    return record;
}

// A process that ended within its record, wrote more than one, or wrote
// another thing, is not taken at its word: every length is checked against
// the bytes that came, nothing is read past them (the sanitizers watch)
// and nothing is allocated for what a length only claims.
TEST(OutcomeRecordTest, ARecordNotWholeOrNotANodesIsRefused) {
    const std::string whole = recordOf(everyField());
    NodeOutcome plain;
    const std::string empty = recordOf(plain);
    const auto recordWith = [&](auto change) {
        NodeOutcome changed;
        change(changed);
        return recordOf(changed);
    };
    const std::size_t messageSize =
        firstDifference(recordWith([](NodeOutcome& n) { n.message = "a"; }),
                        recordWith([](NodeOutcome& n) { n.message = "ab"; }));
    const std::size_t status =
        firstDifference(empty, recordWith([](NodeOutcome& n) { n.status = NodeStatus::Failed; }));
    const std::size_t signOn =
        firstDifference(empty, recordWith([](NodeOutcome& n) { n.signOnRefused = true; }));
    const std::size_t rcKnown =
        firstDifference(empty, recordWith([](NodeOutcome& n) { n.rc = 0; }));
    const std::string oneFileSpace =
        recordWith([](NodeOutcome& n) { n.fileSpaces.emplace_back().name = "a"; });
    const std::size_t fileSpaces = firstDifference(empty, oneFileSpace);
    const std::size_t nameSize = firstDifference(
        oneFileSpace, recordWith([](NodeOutcome& n) { n.fileSpaces.emplace_back().name = "ab"; }));
    const std::string all8(8, '\xff');
    const std::string all4(4, '\xff');
    std::string sizeOneMore = whole;
    sizeOneMore[1] = static_cast<char>(sizeOneMore[1] + 1);
    std::string sizeOneLess = whole;
    sizeOneLess[1] = static_cast<char>(sizeOneLess[1] - 1);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"sign-on byte alone", signedOnByte()},
        {"sign-on byte twice", signedOnByte() + signedOnByte() + whole},
        {"not a record's mark", withBytes(whole, 0, "S")},
        {"one byte too many", whole + "x"},
        {"two records", whole + whole},
        {"size one more than came", sizeOneMore},
        {"size one less than came", sizeOneLess},
        {"size of the largest", withBytes(whole, 1, all8)},
        {"message's size of the largest", withBytes(empty, messageSize, all4)},
        {"message's size past the end by one",
         withBytes(empty, messageSize, std::string("\x01\0\0\0", 4))},
        {"file spaces of the largest number", withBytes(oneFileSpace, fileSpaces, all8)},
        {"one file space more than came",
         withBytes(oneFileSpace, fileSpaces, std::string("\x02\0\0\0\0\0\0\0", 8))},
        {"a file space's name of the largest size", withBytes(oneFileSpace, nameSize, all4)},
        {"status beyond the last", withBytes(empty, status, "\x09")},
        {"not started, the fleet's own",
         withBytes(empty, status, std::string(1, static_cast<char>(NodeStatus::NotStarted)))},
        {"timed out, the fleet's own",
         withBytes(empty, status, std::string(1, static_cast<char>(NodeStatus::TimedOut)))},
        {"a flag neither 0 nor 1", withBytes(empty, signOn, "\x02")},
        {"a return code neither there nor not", withBytes(empty, rcKnown, "\x02")},
    };
    // Cut anywhere, with the sign-on's byte before it or not.
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
        cases.push_back({"cut short", whole.substr(0, cut)});
        cases.push_back({"cut short after the sign-on", signedOnByte() + whole.substr(0, cut)});
    }
    for (const Case& c : cases) {
        NodeOutcome decoded;
        decoded.message = "untouched";
        EXPECT_FALSE(decodeOutcome(c.bytes, decoded)) << c.name << " " << c.bytes.size();
        EXPECT_EQ(decoded.message, "untouched") << c.name;
        EXPECT_TRUE(decoded.fileSpaces.empty()) << c.name;
    }
}

// A node that ended within its record after telling the size of what it
// did send: the size agrees, so every value's own bound is what stops the
// read. Each piece lies in memory of exactly its size, so that a read one
// byte past it is caught by the sanitizers and not hidden in the bytes of a
// longer string.
TEST(OutcomeRecordTest, ARecordCutWithItsSizeToldIsRefusedWithinItsBytes) {
    const std::string whole = recordOf(everyField());
    const std::string body = whole.substr(9);
    for (std::size_t cut = 0; cut < body.size(); ++cut) {
        std::string record(1, whole[0]);
        const auto size = static_cast<std::uint64_t>(cut);
        record.append(reinterpret_cast<const char*>(&size), sizeof size);
        record += body.substr(0, cut);
        const std::unique_ptr<char[]> exact(new char[record.size()]);
        std::memcpy(exact.get(), record.data(), record.size());
        NodeOutcome decoded;
        decoded.message = "untouched";
        EXPECT_FALSE(decodeOutcome(std::string_view(exact.get(), record.size()), decoded)) << cut;
        EXPECT_EQ(decoded.message, "untouched") << cut;
        EXPECT_TRUE(decoded.fileSpaces.empty()) << cut;
    }
}

}  // namespace
}  // namespace nimbrel
