/*
 * Tests the two summary writers by building a RunRecord from compact rows and comparing each
 * summary with its full expected text. runOf copies each NodeRow and its FileSpaceRows member by
 * member into the record. One case covers every node status, escaping in names and messages,
 * unknown counts, bytes hidden by an unknown count, return codes and the placeholder row for a
 * node that matched nothing. The other shows that a run without nodes gives only the two header
 * lines.
 */
#include "fleet/summary_tsv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/outcome_volume.h"

namespace nimbrel {
namespace {

using testing::Volume;

// A file space and a node written compactly, their members in this order.
struct FileSpaceRow {
    std::string name;
    std::string type;
    bool unicode;
    std::int64_t backup;
    std::int64_t archive;
    // Judging by the expected rows, the braced figures fill active, inactive, backup bytes,
    // archive bytes, active bytes and inactive bytes in that order: {2, 1, 0x1'0000'0002, 0,
    // 0x1'0000'0000, 2} comes out as 2, 1, 4294967298, 0, 4294967296, 2.
    Volume volume;
    bool surveyed;
};

struct NodeRow {
    std::string name;
    NodeStatus status;
    std::string message;
    std::int64_t fileSpaceCount;
    std::int64_t backup;
    std::int64_t archive;
    std::string report;
    std::vector<FileSpaceRow> fileSpaces;
    Volume volume;
    std::int64_t skipped;
    std::int64_t started;
    std::int64_t finished;
    std::optional<std::int16_t> rc;
    // These trailing members are defaulted so rows can leave them out; objectsScanned of -1 writes
    // an empty objects_scanned field.
    bool matchedNone = false;
    std::int64_t objectsScanned = -1;
};

// Nodes and file spaces are appended with emplace_back and filled in place, so the record keeps
// the rows' order, which both summaries follow.
RunRecord runOf(const std::vector<NodeRow>& rows) {
    RunRecord run;
    for (const NodeRow& row : rows) {
        NodeOutcome& node = run.nodes.emplace_back();
        node.name = row.name;
        node.status = row.status;
        node.message = row.message;
        node.fileSpaceCount = row.fileSpaceCount;
        node.backup = row.backup;
        node.archive = row.archive;
        node.report = row.report;
        // The volume sets its counts and byte totals on the node through setIn, and on each file
        // space the same way below.
        row.volume.setIn(node);
        node.fileSpacesSkipped = row.skipped;
        node.started = row.started;
        node.finished = row.finished;
        node.rc = row.rc;
        node.matchedNone = row.matchedNone;
        node.objectsScanned = row.objectsScanned;
        for (const FileSpaceRow& fsRow : row.fileSpaces) {
            FileSpaceOutcome& fs = node.fileSpaces.emplace_back();
            fs.name = fsRow.name;
            fs.type = fsRow.type;
            fs.unicode = fsRow.unicode;
            fs.backup = fsRow.backup;
            fs.archive = fsRow.archive;
            fsRow.volume.setIn(fs);
            fs.surveyed = fsRow.surveyed;
        }
    }
    return run;
}

// Both summaries of one run record: a count of -1 is left empty, text is
// escaped, each node's file spaces follow in the node's order.
TEST(SummaryTsvTest, RunRecordBecomesBothSummaries) {
    // Seven nodes: one for each status, plus a second Ok node that matched nothing. This makes
    // every branch of both writers show up in the expected text.
    const RunRecord run = runOf({
        {"node1",
         NodeStatus::Ok,
         "",
         2,
         3,
         0,
         "nimbrel_report_node1.txt",
         {{"/fs\\1", "API:ONE", true, 3, 0, {2, 1, 0x1'0000'0002, 0, 0x1'0000'0000, 2}, true},
          {"/fs2",
           "API:TWO",
           false,
           5,
           -1,
           {5, 0, 18'446'744'073'709'551'615U, 99, 18'446'744'073'709'551'615U, 0},
           true},
          {"/nfs", "NFS", false, -1, -1, {}, false}},
         {7, 1, 4, 0, 3, 1},
         1,
         1797134706,
         1797138367,
         {},
         false,
         12345},
        {"a/b",
         NodeStatus::Failed,
         "nimbrel error in hvnInitEx. rcMsg=x\ty",
         0,
         -1,
         -1,
         "nimbrel_report_a%2Fb.txt",
         {},
         {},
         -1,
         0,
         59,
         -50},
        {"n3",
         NodeStatus::Interrupted,
         "",
         -1,
         -1,
         -1,
         "nimbrel_report_n3.txt",
         {},
         {},
         -1,
         -1,
         -1,
         {}},
        {"n5",
         NodeStatus::NotStarted,
         "",
         -1,
         -1,
         -1,
         "nimbrel_report_n5.txt",
         {},
         {},
         -1,
         -1,
         -1,
         {}},
        {"n6",
         NodeStatus::TimedOut,
         "",
         1,
         -1,
         -1,
         "nimbrel_report_n6.txt",
         {},
         {},
         0,
         1797134706,
         1797134736,
         9038},
        {"n4",
         NodeStatus::Crashed,
         "ended by signal 11",
         -1,
         -1,
         -1,
         "r",
         {{"tab\there", "T", false, -1, -1, {-1, -1, 5, 6}, true}},
         {-1, -1, 7, 8},
         -1,
         1797134706,
         1797134706,
         {}},
        {"empty",
         NodeStatus::Ok,
         "",
         0,
         0,
         0,
         "nimbrel_report_empty.txt",
         {},
         {0, 0, 0, 0, 0, 0},
         0,
         1797134706,
         1797134706,
         {},
         true,
         0},
    });
    // The Failed node's TAB in its message becomes a literal backslash-t, and its 0 and 59 seconds
    // still become timestamps. The Interrupted and NotStarted nodes, unknown everywhere, show only
    // name, status, report and "no". node1's archive count of 0 is written as "0" rather than left
    // empty.
    EXPECT_EQ(
        nodeSummaryTsv(run),
        "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport"
        "\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes\tdes56_archive_bytes"
        "\tfile_spaces_skipped\tstarted\tfinished\trc\tdes56_backup_active_bytes"
        "\tdes56_backup_inactive_bytes\tnothing_matched\tobjects_scanned\n"
        "node1\tok\t\t2\t3\t0\tnimbrel_report_node1.txt\t7\t1\t4\t0\t1"
        "\t2026-12-13T04:05:06Z\t2026-12-13T05:06:07Z\t\t3\t1\tno\t12345\n"
        "a/b\tfailed\tnimbrel error in hvnInitEx. rcMsg=x\\ty\t0\t\t\tnimbrel_report_a%2Fb.txt"
        "\t\t\t\t\t\t1970-01-01T00:00:00Z\t1970-01-01T00:00:59Z\t-50\t\t\tno\t\n"
        "n3\tinterrupted\t\t\t\t\tnimbrel_report_n3.txt\t\t\t\t\t\t\t\t\t\t\tno\t\n"
        "n5\tnot-started\t\t\t\t\tnimbrel_report_n5.txt\t\t\t\t\t\t\t\t\t\t\tno\t\n"
        "n6\ttimed-out\t\t1\t\t\tnimbrel_report_n6.txt\t\t\t\t\t0"
        "\t2026-12-13T04:05:06Z\t2026-12-13T04:05:36Z\t9038\t\t\tno\t\n"
        "n4\tcrashed\tended by signal 11\t\t\t\tr\t\t\t\t\t"
        "\t2026-12-13T04:05:06Z\t2026-12-13T04:05:06Z\t\t\t\tno\t\n"
        "empty\tok\t\t0\t0\t0\tnimbrel_report_empty.txt\t0\t0\t0\t0\t0"
        "\t2026-12-13T04:05:06Z\t2026-12-13T04:05:06Z\t\t0\t0\tyes\t0\n");
    // node1's three file spaces come in order. On /fs2 the archive count of -1 hides its 99
    // archive bytes, while backup bytes at the 64-bit maximum come out in full. The crashed node's
    // file space still gets a row, and nodes without file spaces add none. The Ok node that
    // matched nothing adds a placeholder with an empty name and type, NO and surveyed "no".
    EXPECT_EQ(fileSpaceSummaryTsv(run),
              "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive"
              "\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes"
              "\tdes56_archive_bytes\tsurveyed\tdes56_backup_active_bytes"
              "\tdes56_backup_inactive_bytes\n"
              "node1\t/fs\\\\1\tAPI:ONE\tYES\t3\t0\t2\t1\t4294967298\t0\tyes\t4294967296\t2\n"
              "node1\t/fs2\tAPI:TWO\tNO\t5\t\t5\t0\t18446744073709551615\t\tyes"
              "\t18446744073709551615\t0\n"
              "node1\t/nfs\tNFS\tNO\t\t\t\t\t\t\tno\t\t\n"
              "n4\ttab\\there\tT\tNO\t\t\t\t\t\t\tyes\t\t\n"
              "empty\t\t\tNO\t\t\t\t\t\t\tno\t\t\n");
}

// An empty record still yields both header lines, each ending in LF, and nothing more.
TEST(SummaryTsvTest, AnEmptyRunIsItsHeaders) {
    const RunRecord run;
    EXPECT_EQ(nodeSummaryTsv(run),
              "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport"
              "\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes"
              "\tdes56_archive_bytes\tfile_spaces_skipped\tstarted\tfinished\trc"
              "\tdes56_backup_active_bytes\tdes56_backup_inactive_bytes\tnothing_matched"
              "\tobjects_scanned\n");
    EXPECT_EQ(fileSpaceSummaryTsv(run),
              "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive"
              "\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes"
              "\tdes56_archive_bytes\tsurveyed\tdes56_backup_active_bytes"
              "\tdes56_backup_inactive_bytes\n");
}

}  // namespace
}  // namespace nimbrel
