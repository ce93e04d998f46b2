/*
 * Pins the fleet's summary, table and progress texts to exact expected bytes: escaping of values,
 * the node and file space summary rows, the aligned table for standard output, and the progress
 * line with the order in which it drops parts to fit a terminal. Each test appends to one string,
 * so the expected text also fixes the row order and the line ends.
 */
#include "report/fleet_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

// A backslash is escaped too, so a value holding a backslash and a t comes out as two backslashes
// and a t and cannot be read as an escaped TAB; UTF-8 bytes and the empty value pass unchanged.
TEST(FleetSummaryTest, ValuesAreEscaped) {
    struct Case {
        std::string value;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"a\nb", "a\\nb"},
        {"a\r\nb", "a\\r\\nb"},
        {"back\\slash", "back\\\\slash"},
        {"\\t", "\\\\t"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
    };
    for (const Case& c : cases) {
        std::string row;
        appendEscaped(row, c.value);
        EXPECT_EQ(row, c.expected) << c.value;
    }
}

TEST(FleetSummaryTest, Rows) {
    std::string out(nodeSummaryHeader());
    appendNodeRow(out, {"node1", NodeStatus::Ok, "", 2, 3, 0, "nimbrel_report_node1.txt"});
    // A count of 0 is written as 0 while -1 leaves its field empty, and the TAB in the message is
    // escaped so the row keeps its seven fields.
    appendNodeRow(out, {"a/b", NodeStatus::Failed, "nimbrel error in hvnInitEx. rcMsg=x\ty", 0, -1,
                        -1, "nimbrel_report_a%2Fb.txt"});
    appendNodeRow(out, {"n3", NodeStatus::Interrupted, "", -1, -1, -1, "nimbrel_report_n3.txt"});
    appendNodeRow(out, {"n4", NodeStatus::Crashed, "ended by signal 11", -1, -1, -1, "r"});
    EXPECT_EQ(
        out,
        "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport\n"
        "node1\tok\t\t2\t3\t0\tnimbrel_report_node1.txt\n"
        "a/b\tfailed\tnimbrel error in hvnInitEx. rcMsg=x\\ty\t0\t\t\tnimbrel_report_a%2Fb.txt\n"
        "n3\tinterrupted\t\t\t\t\tnimbrel_report_n3.txt\n"
        "n4\tcrashed\tended by signal 11\t\t\t\tr\n");

    std::string fs(fileSpaceSummaryHeader());
    appendFileSpaceRow(fs, "node1", "/fs\\1", "API:ONE", true, 3, 0);
    appendFileSpaceRow(fs, "node1", "/fs2", "API:TWO", false, 5, -1);
    EXPECT_EQ(fs,
              "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive\n"
              "node1\t/fs\\\\1\tAPI:ONE\tYES\t3\t0\n"
              "node1\t/fs2\tAPI:TWO\tNO\t5\t\n");
}

TEST(FleetSummaryTest, Table) {
    std::string out;
    appendTableHead(out, 6);
    appendTableRow(out, 6, {"node1", NodeStatus::Ok, "", 2, 3, 1234567, "r"});
    // This name is 6 bytes but 5 characters, and the expected row pads it with three blanks (one
    // to reach width 6, then the two-blank gap), so the column is measured in characters, not
    // bytes.
    appendTableRow(out, 6,
                   {"n\xc3\xb6"
                    "de2",
                    NodeStatus::Failed, "m", 0, -1, -1, "r"});
    // An 11-character name in a 6-wide column is not cut; it keeps its two blanks and moves the
    // rest of the row 5 characters right.
    appendTableRow(out, 6, {"a-long-node", NodeStatus::Interrupted, "", -1, -1, -1, "r"});
    appendTableTotals(out, 6, 2, 2, 3, 1234567);
    // Node column 6 wide and two blanks; status 12 wide and two blanks; the
    // counts right-aligned under their headings (11, 13 and 14 wide, two
    // blanks between); an unknown count is blanks.
    const std::string blank11(11, ' ');
    const std::string blank13(13, ' ');
    const std::string blank14(14, ' ');
    EXPECT_EQ(out,
              "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE\n"
              "node1   ok            " +
                  std::string(10, ' ') + "2  " + std::string(12, ' ') + "3  " +
                  std::string(7, ' ') +
                  "1234567\n"
                  "n\xc3\xb6"
                  "de2   failed        " +
                  std::string(10, ' ') + "0  " + blank13 + "  " + blank14 +
                  "\n"
                  "a-long-node  interrupted   " +
                  blank11 + "  " + blank13 + "  " + blank14 +
                  "\n"
                  "TOTAL   2 failed      " +
                  std::string(10, ' ') + "2  " + std::string(12, ' ') + "3  " +
                  std::string(7, ' ') + "1234567\n");
}

TEST(FleetSummaryTest, ProgressLine) {
    EXPECT_EQ(progressLine({0, 10, 4, 0, 0, 0}),
              "nimbrel-fleet: 0 of 10 nodes done, 4 running, 0 failed, 0 objects scanned, "
              "00:00:00 elapsed");
    // 3725 seconds is 01:02:05; with 4 of 10 nodes done the estimate matches 3725 × 6 / 4 = 5587
    // seconds, which is 01:33:07. With no node done, or with all done, no estimate is shown.
    EXPECT_EQ(progressLine({4, 10, 4, 1, 1234567, 3725}),
              "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects "
              "scanned, 01:02:05 elapsed, about 01:33:07 left");
    EXPECT_EQ(progressLine({10, 10, 0, 0, 999, 59}),
              "nimbrel-fleet: 10 of 10 nodes done, 0 running, 0 failed, 999 objects scanned, "
              "00:00:59 elapsed");
}

// On a narrow terminal the parts that say least go first, and the line
// takes one column less than the terminal has, so that it never wraps.
TEST(FleetSummaryTest, ProgressLineFitsTheTerminal) {
    const Progress progress{4, 10, 4, 1, 1234567, 3725};
    struct WidthCase {
        std::size_t width;
        std::string line;
    };
    // The full line is 120 characters. At 120 columns the limit is 119, so the name goes (105
    // left); at 80 the objects go (78 left); at 78 the running part goes (67 left); then the
    // estimate goes at 60, the elapsed time at 40 and the failed part at 20; at 12 the nodes-done
    // part is cut to 11 characters, and at 1 to nothing.
    const std::vector<WidthCase> cases = {
        {0,
         "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects "
         "scanned, 01:02:05 elapsed, about 01:33:07 left"},
        {200,
         "nimbrel-fleet: 4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects "
         "scanned, 01:02:05 elapsed, about 01:33:07 left"},
        {120,
         "4 of 10 nodes done, 4 running, 1 failed, 1,234,567 objects scanned, 01:02:05 "
         "elapsed, about 01:33:07 left"},
        {80, "4 of 10 nodes done, 4 running, 1 failed, 01:02:05 elapsed, about 01:33:07 left"},
        {78, "4 of 10 nodes done, 1 failed, 01:02:05 elapsed, about 01:33:07 left"},
        {60, "4 of 10 nodes done, 1 failed, 01:02:05 elapsed"},
        {40, "4 of 10 nodes done, 1 failed"},
        {20, "4 of 10 nodes done"},
        {12, "4 of 10 nod"},
        {1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(progressLine(progress, c.width), c.line) << c.width << " columns";
    }
}

}  // namespace
}  // namespace nimbrel
