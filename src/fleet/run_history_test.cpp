#include "fleet/run_history.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace nimbrel {
namespace {

const std::string kHeader =
    "run\tstarted\tfinished\tnodes\tnodes_ok\tnodes_failed\tnodes_timed_out\tnodes_crashed"
    "\tnodes_interrupted\tnodes_not_started\tnodes_incomplete\tfile_spaces\tdes56_backup"
    "\tdes56_archive\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes"
    "\tdes56_archive_bytes\tdes56_backup_active_bytes\tdes56_backup_inactive_bytes\n";

// A node whose active backup objects hold `activeBytes` of its backup bytes.
NodeOutcome node(NodeStatus status, std::int64_t backup, std::int64_t active,
                 std::uint64_t backupBytes, std::uint64_t activeBytes, std::int64_t archive,
                 std::uint64_t archiveBytes) {
    NodeOutcome outcome;
    outcome.status = status;
    outcome.fileSpaceCount = backup < 0 ? -1 : 2;
    outcome.backup = backup;
    outcome.backupActive = active;
    outcome.backupInactive = backup < 0 ? -1 : backup - active;
    outcome.backupBytes = backupBytes;
    outcome.backupActiveBytes = activeBytes;
    outcome.backupInactiveBytes = backupBytes - activeBytes;
    outcome.archive = archive;
    outcome.archiveBytes = archiveBytes;
    return outcome;
}

// A run's row: its nodes by status, and the sums over the nodes whose
// counts are complete, each state and kind on its own.
TEST(RunHistoryTest, ARunsRowSumsItsCompleteNodes) {
    RunRecord run;
    run.nodes = {node(NodeStatus::Ok, 5, 3, 5000, 3000, 1, 700),
                 node(NodeStatus::Ok, 2, 0, 40, 0, 0, 0),
                 node(NodeStatus::Failed, -1, -1, 0, 0, -1, 0),
                 node(NodeStatus::TimedOut, 9, 9, 9, 9, -1, 0)};
    run.totals = totalsOf(run.nodes);
    const RunHistoryRow row =
        historyRow("2026-12-13T154200Z", run, "2026-12-13T15:42:00Z", "2026-12-13T16:01:09Z");
    EXPECT_EQ(historyTsv({row}),
              kHeader +
                  "2026-12-13T154200Z\t2026-12-13T15:42:00Z\t2026-12-13T16:01:09Z\t4\t2\t1\t1\t0"
                  "\t0\t0\t2\t4\t7\t1\t3\t4\t5040\t700\t3000\t2040\n");
}

// Sums follow the one rule of every output: a node of 2^63 - 1 objects
// and one of 1 give 2^63 - 1, the largest count, as the run's table does
// (">=9,223,372,036,854,775,807"), not a sum past it.
TEST(RunHistoryTest, ARowsSumsStopAtTheirLargestValue) {
    RunRecord run;
    run.nodes = {node(NodeStatus::Ok, 9223372036854775807, 9223372036854775807,
                      18446744073709551615ULL, 18446744073709551615ULL, 0, 0),
                 node(NodeStatus::Ok, 1, 1, 10, 10, 0, 0)};
    run.nodes[0].fileSpaceCount = 9223372036854775807;
    run.totals = totalsOf(run.nodes);
    const RunHistoryRow row =
        historyRow("2026-12-13T154200Z", run, "2026-12-13T15:42:00Z", "2026-12-13T16:01:09Z");
    EXPECT_EQ(historyTsv({row}),
              kHeader +
                  "2026-12-13T154200Z\t2026-12-13T15:42:00Z\t2026-12-13T16:01:09Z\t2\t2\t0\t0\t0"
                  "\t0\t0\t0\t9223372036854775807\t9223372036854775807\t0\t9223372036854775807"
                  "\t0\t18446744073709551615\t0\t18446744073709551615\t0\n");
}

// The history read back gives the rows it was written from; a history
// written before a column was added reads that column as not known.
TEST(RunHistoryTest, AHistoryIsReadBackByItsColumnsNames) {
    const std::string written =
        kHeader +
        "2026-12-06T030000Z\t2026-12-06T03:00:00Z\t2026-12-06T03:20:00Z\t3\t3\t0\t0\t0\t0\t0\t0"
        "\t6\t10\t2\t6\t4\t9000\t100\t5000\t4000\n"
        "2026-12-13T030000Z\t2026-12-13T03:00:00Z\t2026-12-13T03:21:00Z\t3\t2\t1\t0\t0\t0\t0\t1"
        "\t4\t8\t2\t5\t3\t7000\t100\t4000\t3000\n";
    std::vector<RunHistoryRow> rows;
    ASSERT_TRUE(readHistory(written, rows));
    ASSERT_EQ(rows.size(), 2U);
    EXPECT_EQ(rows[1].run, "2026-12-13T030000Z");
    EXPECT_EQ(rows[1].backupInactive, 3);
    EXPECT_EQ(rows[1].backupInactiveBytes, 3000U);
    EXPECT_EQ(historyTsv(rows), written);

    std::vector<RunHistoryRow> older;
    ASSERT_TRUE(readHistory("des56_backup\trun\n12\t2026-12-06T030000Z\n", older));
    ASSERT_EQ(older.size(), 1U);
    EXPECT_EQ(older[0].backup, 12);
    EXPECT_EQ(older[0].archive, -1);
}

TEST(RunHistoryTest, WhatIsNotAHistoryIsRefused) {
    for (const char* bytes :
         {"my own notes\n", "run\tnodes\n2026-12-06T030000Z\n",
          "run\tnodes\n2026-12-06T030000Z\tmany\n", "run\tnodes\n2026-12-06T030000Z\t\\q\n"}) {
        std::vector<RunHistoryRow> rows;
        EXPECT_FALSE(readHistory(bytes, rows)) << bytes;
    }
}

// A row goes in the order of the runs' folders, in place of its run's own.
TEST(RunHistoryTest, ARowTakesItsRunsPlace) {
    std::vector<RunHistoryRow> rows;
    for (const char* run : {"2026-12-13T030000Z", "2026-11-29T030000Z", "2026-12-06T030000Z"}) {
        RunHistoryRow row;
        row.run = run;
        addToHistory(rows, row);
    }
    RunHistoryRow again;
    again.run = "2026-12-06T030000Z";
    again.nodes = 7;
    addToHistory(rows, again);
    ASSERT_EQ(rows.size(), 3U);
    EXPECT_EQ(rows[0].run, "2026-11-29T030000Z");
    EXPECT_EQ(rows[1].nodes, 7);
    EXPECT_EQ(rows[2].run, "2026-12-13T030000Z");
}

}  // namespace
}  // namespace nimbrel
