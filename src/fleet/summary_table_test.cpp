#include "fleet/summary_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/outcome_volume.h"

namespace nimbrel {
namespace {

using testing::Volume;

NodeOutcome node(std::string name, NodeStatus status, std::string message, std::int64_t fileSpaces,
                 std::int64_t backup, std::int64_t archive, Volume volume = {}) {
    NodeOutcome record;
    record.name = std::move(name);
    record.status = status;
    record.message = std::move(message);
    record.fileSpaceCount = fileSpaces;
    record.backup = backup;
    record.archive = archive;
    volume.setIn(record);
    record.report = "r";
    return record;
}

// The node column 6 wide and two blanks; the status 12 wide and two
// blanks; the counts grouped by thousands and right-aligned under their
// headings, 11, 13 and 14 wide, the bytes 12, with two blanks between; an
// unknown count is blanks. A name wider than its column pushes the rest of
// its row right; a UTF-8 name counts the columns it takes, not its bytes.
TEST(SummaryTableTest, RowsLineUpUnderTheHeadings) {
    const TableWidths widths{6, 12, 0};
    std::string out;
    appendTableHead(out, widths);
    appendTableRow(out, widths,
                   node("node1", NodeStatus::Ok, "", 2, 3, 1234567, {-1, -1, 100, 1536}));
    appendTableRow(out, widths,
                   node("n\xc3\xb6"
                        "de2",
                        NodeStatus::Failed, "m", 0, -1, -1));
    appendTableRow(out, widths, node("a-long-node", NodeStatus::Interrupted, "", -1, -1, -1));
    RunTotals totals;
    totals.byStatus = {1, 1, 0, 0, 1, 0};  // ok, failed, interrupted
    totals.fileSpaces = 2;
    totals.backup = 3;
    totals.archive = 1234567;
    totals.bytes = 1636;
    appendTableTotals(out, widths, totals);
    EXPECT_EQ(out,
              "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "node1   ok                      2              3       1,234,567       1.6 KiB\n"
              "n\xc3\xb6"
              "de2   failed                  0                                             \n"
              "a-long-node  interrupted                                                           "
              "\n"
              "TOTAL   1 ok, 1 failed, 1 interrupted            2              3       1,234,567"
              "       1.6 KiB\n");
}

// The whole table of a run: the node column as wide as the longest name,
// "TOTAL" at least and 40 at most, escaped names counting as shown; the
// status column as wide as the TOTAL row's statuses. The totals sum only
// the nodes whose counts are complete, and the lines under the table say
// which nodes failed and why, how many the totals leave out and how many
// file spaces were passed over, then the caller's closing line.
TEST(SummaryTableTest, TheTableFitsItsRunAndSaysWhatItLeavesOut) {
    RunRecord run;
    run.nodes = {node("ab", NodeStatus::Ok, "", 1, 0, 0)};
    run.totals = totalsOf(run.nodes);
    EXPECT_EQ(summaryTable(run, nullptr, ""),
              "NODE   STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "ab     ok                      1              0               0           0 B\n"
              "TOTAL  1 ok                    1              0               0           0 B\n");

    run.nodes[0].name = "tab\there";  // shown as tab\there: 9 characters
    run.nodes[0].fileSpacesSkipped = 1;
    run.totals = totalsOf(run.nodes);
    EXPECT_EQ(summaryTable(run, nullptr, "Summaries in out: a.tsv\n"),
              "NODE       STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "tab\\there  ok                      1              0               0           0 B\n"
              "TOTAL      1 ok                    1              0               0           0 B\n"
              "\n"
              "1 file space was passed over: this survey reaches only file spaces whose type "
              "begins with \"API:\".\n"
              "Summaries in out: a.tsv\n");

    run.nodes = {node(std::string(45, 'x'), NodeStatus::Ok, "", 2, 1500, 2, {1, 0, 1024, 2048}),
                 node("cut", NodeStatus::Failed, "the archive query failed\twith 12", 1, 7, -1),
                 node("gone", NodeStatus::Crashed, "ended by SIGKILL", -1, -1, -1),
                 node("stop", NodeStatus::Interrupted, "", 1, 0, 0)};
    run.nodes[0].fileSpacesSkipped = 2;
    run.nodes[1].fileSpacesSkipped = 1;
    run.totals = totalsOf(run.nodes);
    EXPECT_EQ(
        summaryTable(run, nullptr, "Summaries in the working folder: a.tsv\n"),
        "NODE                                      STATUS                                    "
        "FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
        "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx  ok                                        "
        "          2          1,500               2       3.0 KiB\n"
        "cut                                       failed                                    "
        "          1              7                              \n"
        "gone                                      crashed                                   "
        "                                                        \n"
        "stop                                      interrupted                               "
        "          1              0               0           0 B\n"
        "TOTAL                                     1 ok, 1 failed, 1 crashed, 1 interrupted  "
        "          3          1,500               2       3.0 KiB\n"
        "\n"
        "cut: the archive query failed\\twith 12\n"
        "gone: ended by SIGKILL\n"
        "The totals leave out 2 nodes whose counts are not complete.\n"
        "3 file spaces were passed over: this survey reaches only file spaces whose type "
        "begins with \"API:\".\n"
        "Summaries in the working folder: a.tsv\n");
}

// A name of wide characters (CJK) takes two columns for each: the column
// is as wide as the name shows, and the rows after it line up.
TEST(SummaryTableTest, WideCharactersTakeTwoColumns) {
    RunRecord run;
    run.nodes = {node("\xE6\x9D\xB1\xE4\xBA\xAC-01", NodeStatus::Ok, "", 1, 0, 0),  // 東京-01
                 node("ab", NodeStatus::Ok, "", 1, 0, 0)};
    run.totals = totalsOf(run.nodes);
    EXPECT_EQ(
        summaryTable(run, nullptr, ""),
        "NODE     STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
        "\xE6\x9D\xB1\xE4\xBA\xAC-01  ok                      1              0               0"
        "           0 B\n"
        "ab       ok                      1              0               0           0 B\n"
        "TOTAL    2 ok                    2              0               0           0 B\n");
}

// A sum held at its largest value shows ">=" before it; a node on which
// the pattern matched nothing is named; with a baseline, the total change
// covers the nodes of both runs whose change can be told, and the new and
// gone nodes are listed apart with their own counts.
TEST(SummaryTableTest, TheNotesSayWhatTheTotalsHoldAndLeaveOut) {
    RunRecord run;
    run.nodes = {node("big", NodeStatus::Ok, "", 1, INT64_MAX, 0,
                      {INT64_MAX, 0, UINT64_MAX, 0, UINT64_MAX, 0}),
                 node("none", NodeStatus::Ok, "", 0, 0, 0, {0, 0, 0, 0, 0, 0})};
    run.nodes[1].matchedNone = true;
    run.totals = totalsOf(run.nodes);
    Baseline baseline;
    baseline.nodes = {{"big", {5, 0, 10, true, 10, 0, true}, {}}, {"lost", {}, {}}};
    const RunChanges changes = compareRuns(run, baseline);
    const std::string most = ">=9,223,372,036,854,775,807";
    EXPECT_EQ(summaryTable(run, &changes, ""),
              "NODE   STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES"
              "   CHANGE\n"
              "big    ok                      1  " +
                  most +
                  "               0    >=16.0 EiB         \n"
                  "none   ok                      0              0               0           0 B"
                  "      new\n"
                  "TOTAL  2 ok                    1  " +
                  most +
                  "               0    >=16.0 EiB  0 / 0 B\n"
                  "\n"
                  "Of the DES-56 backup bytes in the totals: >=16.0 EiB of active objects, 0 B of "
                  "inactive ones.\n"
                  "Nothing was surveyed on 1 node, where the pattern matched no file space of type "
                  "\"API:\": none.\n"
                  "The total change covers the 1 node of both runs, but 1 node whose change "
                  "cannot be told; new and gone nodes are not in it.\n"
                  "New since the baseline: none (0 DES-56 objects, 0 B)\n"
                  "Gone since the baseline: lost (counts not known)\n");
}

TEST(SummaryTableTest, TheClosingLineNamesTheSummariesWritten) {
    EXPECT_EQ(summariesLine("out", {"a.tsv", "b.json"}), "Summaries in out: a.tsv, b.json\n");
    EXPECT_EQ(summariesLine(".", {"a.tsv"}), "Summaries in the working folder: a.tsv\n");
    EXPECT_EQ(summariesLine("a\tb", {"a.tsv"}), "Summaries in a\\tb: a.tsv\n");
    EXPECT_EQ(summariesLine("out", {}), "");
}

}  // namespace
}  // namespace nimbrel
