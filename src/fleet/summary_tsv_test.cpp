#include "fleet/summary_tsv.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbrel {
namespace {

TEST(SummaryTsvTest, ValuesAreEscaped) {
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

// Both summaries of one run record: a count of -1 is left empty, text is
// escaped, each node's file spaces follow in the node's order.
TEST(SummaryTsvTest, RunRecordBecomesBothSummaries) {
    RunRecord run;
    run.nodes = {
        {"node1",
         NodeStatus::Ok,
         "",
         2,
         3,
         0,
         "nimbrel_report_node1.txt",
         {{"/fs\\1", "API:ONE", true, 3, 0}, {"/fs2", "API:TWO", false, 5, -1}}},
        {"a/b",
         NodeStatus::Failed,
         "nimbrel error in hvnInitEx. rcMsg=x\ty",
         0,
         -1,
         -1,
         "nimbrel_report_a%2Fb.txt",
         {}},
        {"n3", NodeStatus::Interrupted, "", -1, -1, -1, "nimbrel_report_n3.txt", {}},
        {"n4",
         NodeStatus::Crashed,
         "ended by signal 11",
         -1,
         -1,
         -1,
         "r",
         {{"tab\there", "T", false, -1, -1}}},
    };
    EXPECT_EQ(
        nodeSummaryTsv(run),
        "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport\n"
        "node1\tok\t\t2\t3\t0\tnimbrel_report_node1.txt\n"
        "a/b\tfailed\tnimbrel error in hvnInitEx. rcMsg=x\\ty\t0\t\t\tnimbrel_report_a%2Fb.txt\n"
        "n3\tinterrupted\t\t\t\t\tnimbrel_report_n3.txt\n"
        "n4\tcrashed\tended by signal 11\t\t\t\tr\n");
    EXPECT_EQ(fileSpaceSummaryTsv(run),
              "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive\n"
              "node1\t/fs\\\\1\tAPI:ONE\tYES\t3\t0\n"
              "node1\t/fs2\tAPI:TWO\tNO\t5\t\n"
              "n4\ttab\\there\tT\tNO\t\t\n");
}

TEST(SummaryTsvTest, AnEmptyRunIsItsHeaders) {
    const RunRecord run;
    EXPECT_EQ(nodeSummaryTsv(run),
              "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport\n");
    EXPECT_EQ(fileSpaceSummaryTsv(run),
              "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive\n");
}

}  // namespace
}  // namespace nimbrel
