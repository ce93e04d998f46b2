#include "fleet/summary_table.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbrel {
namespace {

// The node column 6 wide and two blanks; the status 12 wide and two
// blanks; the counts right-aligned under their headings, 11, 13 and 14
// wide with two blanks between; an unknown count is blanks. A name wider
// than its column pushes the rest of its row right; a UTF-8 name counts
// its characters, not its bytes.
TEST(SummaryTableTest, RowsLineUpUnderTheHeadings) {
    std::string out;
    appendTableHead(out, 6);
    appendTableRow(out, 6,
                   {"node1", NodeStatus::Ok, "", 2, 3, 1234567, "r", {}, {}, -1, -1, -1, {}});
    appendTableRow(out, 6,
                   {"n\xc3\xb6"
                    "de2",
                    NodeStatus::Failed,
                    "m",
                    0,
                    -1,
                    -1,
                    "r",
                    {},
                    {},
                    -1,
                    -1,
                    -1,
                    {}});
    appendTableRow(
        out, 6,
        {"a-long-node", NodeStatus::Interrupted, "", -1, -1, -1, "r", {}, {}, -1, -1, -1, {}});
    appendTableTotals(out, 6, {2, 2, 3, 1234567});
    EXPECT_EQ(out,
              "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE\n"
              "node1   ok                      2              3         1234567\n"
              "n\xc3\xb6"
              "de2   failed                  0"
              "                               \n"
              "a-long-node  interrupted                                             \n"
              "TOTAL   2 failed                2              3         1234567\n");
}

// The whole table of a run: the node column as wide as the longest name,
// "TOTAL" at least and 40 at most; escaped names count as shown.
TEST(SummaryTableTest, TheNodeColumnFitsTheNames) {
    RunRecord run;
    run.nodes = {{"ab", NodeStatus::Ok, "", 1, 0, 0, "r", {}, {}, -1, -1, -1, {}}};
    run.totals = {0, 1, 0, 0};
    EXPECT_EQ(summaryTable(run),
              "NODE   STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE\n"
              "ab     ok                      1              0               0\n"
              "TOTAL  0 failed                1              0               0\n");

    run.nodes[0].name = "tab\there";  // shown as tab\there: 9 characters
    EXPECT_EQ(summaryTable(run),
              "NODE       STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE\n"
              "tab\\there  ok                      1              0               0\n"
              "TOTAL      0 failed                1              0               0\n");

    run.nodes[0].name = std::string(45, 'x');
    EXPECT_EQ(summaryTable(run),
              "NODE                                      STATUS        FILE SPACES  DES-56 BACKUP  "
              "DES-56 ARCHIVE\n"
              "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx  ok                      1"
              "              0               0\n"
              "TOTAL                                     0 failed                1"
              "              0               0\n");
}

}  // namespace
}  // namespace nimbrel
