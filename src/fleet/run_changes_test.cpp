#include "fleet/run_changes.h"

#include <gtest/gtest.h>

#include <string>

#include "support/outcome_volume.h"

namespace nimbrel {
namespace {

using testing::Volume;

FileSpaceOutcome fileSpace(std::string name, std::int64_t backup, std::int64_t archive,
                           Volume volume, bool surveyed = true) {
    FileSpaceOutcome fs;
    fs.name = std::move(name);
    fs.type = "API:X";
    fs.backup = backup;
    fs.archive = archive;
    volume.setIn(fs);
    fs.surveyed = surveyed;
    return fs;
}

NodeOutcome node(std::string name, std::int64_t backup, std::int64_t archive, Volume volume,
                 std::vector<FileSpaceOutcome> fileSpaces = {}) {
    NodeOutcome record;
    record.name = std::move(name);
    record.status = backup >= 0 ? NodeStatus::Ok : NodeStatus::Failed;
    record.backup = backup;
    record.archive = archive;
    volume.setIn(record);
    record.fileSpaces = std::move(fileSpaces);
    return record;
}

// "a" in both runs, one file space in both, one new, one gone and one
// passed over for its type; "b" new; "d" in both, its counts now not
// known; "c" gone. The rows and the texts written out by hand.
struct RunChangesTest : ::testing::Test {
    RunChangesTest() {
        run.nodes = {node("a", 2, 1, {2, 0, 1000, 24},
                          {fileSpace("/x", 2, 1, {2, 0, 1000, 24}), fileSpace("/y", 0, 0, {}),
                           fileSpace("/n", -1, -1, {}, false)}),
                     node("b", 1, 0, {1, 0, 10, 0}), node("d", -1, -1, {})};
        baseline.nodes = {
            {"a", {5, 1, 3072, true}, {{"/x", {5, 1, 3072, true}}, {"/z", {1, 0, 0, false}}}},
            {"c", {2, 2, 100, true}, {{"/c1", {2, 2, 100, true}}}},
            {"d", {7, 0, 5, true}, {}}};
        changes = compareRuns(run, baseline);
    }
    RunRecord run;
    Baseline baseline;
    RunChanges changes;
};

TEST_F(RunChangesTest, TheChangesFileListsEveryNodeAndFileSpaceOfEitherRun) {
    EXPECT_EQ(changesTsv(changes),
              "node\tfile_space\tpresence\tdes56_backup_before\tdes56_backup_after"
              "\tdes56_backup_change\tdes56_archive_before\tdes56_archive_after"
              "\tdes56_archive_change\tdes56_bytes_before\tdes56_bytes_after\tdes56_bytes_change\n"
              "a\t\tboth\t5\t2\t-3\t1\t1\t0\t3072\t1024\t-2048\n"
              "a\t/x\tboth\t5\t2\t-3\t1\t1\t0\t3072\t1024\t-2048\n"
              "a\t/y\tnew\t\t0\t\t\t0\t\t\t0\t\n"
              "a\t/z\tgone\t1\t\t\t0\t\t\t\t\t\n"
              "b\t\tnew\t\t1\t\t\t0\t\t\t10\t\n"
              "d\t\tboth\t7\t\t\t0\t\t\t5\t\t\n"
              "c\t\tgone\t2\t\t\t2\t\t\t100\t\t\n"
              "c\t/c1\tgone\t2\t\t\t2\t\t\t100\t\t\n");
    EXPECT_EQ(changes.goneNodes, 1U);
}

// Objects, then bytes; "new" for a node new to this run; nothing where one
// run does not know the counts. The total adds the new node's counts and
// takes away the gone one's.
TEST_F(RunChangesTest, TheTableShowsTheChangeOfEachNodeAndOfAll) {
    ASSERT_EQ(changes.nodeRow.size(), 3U);
    EXPECT_EQ(changeText(changes.rows[changes.nodeRow[0]]), "-3 / -2.0 KiB");
    EXPECT_EQ(changeText(changes.rows[changes.nodeRow[1]]), "new");
    EXPECT_EQ(changeText(changes.rows[changes.nodeRow[2]]), "");
    EXPECT_EQ(totalChangeText(changes), "-6 / -2.1 KiB");
}

}  // namespace
}  // namespace nimbrel
