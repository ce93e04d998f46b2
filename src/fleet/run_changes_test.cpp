#include "fleet/run_changes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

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

// A row of the changes file from its fields, a TAB between two.
std::string row(std::initializer_list<std::string_view> fields) {
    std::string out;
    for (const std::string_view field : fields) {
        out += (out.empty() ? "" : "\t") + std::string(field);
    }
    return out + "\n";
}

// "a" in both runs, one file space in both, one new, one gone and one
// passed over for its type; "b" new; "d" in both, its counts now not
// known; "e" in both, its baseline counts held at their largest values;
// "c" gone. The rows and the texts written out by hand.
struct RunChangesTest : ::testing::Test {
    RunChangesTest() {
        run.nodes = {node("a", 2, 1, {2, 0, 1000, 24, 1000, 0},
                          {fileSpace("/x", 2, 1, {2, 0, 1000, 24, 1000, 0}),
                           fileSpace("/y", 0, 0, {}), fileSpace("/n", -1, -1, {}, false)}),
                     node("b", 1, 0, {1, 0, 10, 0, 10, 0}), node("d", -1, -1, {}),
                     node("e", 4, 0, {4, 0, 10, 0, 10, 0})};
        baseline.nodes = {
            {"a",
             {5, 1, 3072, true, 2048, 1024, true},
             {{"/x", {5, 1, 3072, true, 2048, 1024, true}}, {"/z", {1, 0, 0, false}}}},
            {"c", {2, 2, 100, true}, {{"/c1", {2, 2, 100, true}}}},
            {"d", {7, 0, 5, true}, {}},
            {"e", {INT64_MAX, 0, UINT64_MAX, true, 0, 0, true}, {}}};
        changes = compareRuns(run, baseline);
    }
    RunRecord run;
    Baseline baseline;
    RunChanges changes;
};

// Each figure before, after and its change; a change only where both runs
// know the figure and neither holds a sum at its largest value.
TEST_F(RunChangesTest, TheChangesFileListsEveryNodeAndFileSpaceOfEitherRun) {
    const std::string aBoth =
        "5\t2\t-3\t1\t1\t0\t3072\t1024\t-2048\t6\t3\t-3\t2048\t1000\t-1048\t1024\t0\t-1024";
    EXPECT_EQ(changesTsv(changes), row({"node",
                                        "file_space",
                                        "presence",
                                        "des56_backup_before",
                                        "des56_backup_after",
                                        "des56_backup_change",
                                        "des56_archive_before",
                                        "des56_archive_after",
                                        "des56_archive_change",
                                        "des56_bytes_before",
                                        "des56_bytes_after",
                                        "des56_bytes_change",
                                        "des56_objects_before",
                                        "des56_objects_after",
                                        "des56_objects_change",
                                        "des56_backup_active_bytes_before",
                                        "des56_backup_active_bytes_after",
                                        "des56_backup_active_bytes_change",
                                        "des56_backup_inactive_bytes_before",
                                        "des56_backup_inactive_bytes_after",
                                        "des56_backup_inactive_bytes_change"}) +
                                       row({"a", "", "both", aBoth}) +
                                       row({"a", "/x", "both", aBoth}) +
                                       row({"a", "/y", "new", "", "0", "",  "", "0", "",  "", "0",
                                            "",  "",   "0",   "", "",  "0", "", "",  "0", ""}) +
                                       row({"a", "/z", "gone", "1", "", "", "0", "", "", "", "",
                                            "",  "1",  "",     "",  "", "", "",  "", "", ""}) +
                                       row({"b", "", "new", "", "1", "",   "", "0", "",  "", "10",
                                            "",  "", "1",   "", "",  "10", "", "",  "0", ""}) +
                                       row({"d", "",  "both", "7", "", "", "0", "", "", "5", "",
                                            "",  "7", "",     "",  "", "", "",  "", "", ""}) +
                                       row({"e",
                                            "",
                                            "both",
                                            "9223372036854775807",
                                            "4",
                                            "",
                                            "0",
                                            "0",
                                            "0",
                                            "18446744073709551615",
                                            "10",
                                            "",
                                            "9223372036854775807",
                                            "4",
                                            "",
                                            "0",
                                            "10",
                                            "10",
                                            "0",
                                            "0",
                                            "0"}) +
                                       row({"c", "",  "gone", "2", "", "", "2", "", "", "100", "",
                                            "",  "4", "",     "",  "", "", "",  "", "", ""}) +
                                       row({"c", "/c1", "gone", "2", "", "", "2", "", "", "100", "",
                                            "",  "4",   "",     "",  "", "", "",  "", "", ""}));
    ASSERT_EQ(changes.newRows.size(), 1U);
    EXPECT_EQ(changes.rows[changes.newRows[0]].node, "b");
    ASSERT_EQ(changes.goneRows.size(), 1U);
    EXPECT_EQ(changes.rows[changes.goneRows[0]].node, "c");
}

// Objects, then bytes; "new" for a node new to this run; nothing where one
// run does not know the counts or holds them at their largest. The total
// covers the nodes of both runs alone, each figure over those whose change
// of it can be told: neither the new node's counts nor the gone one's.
TEST_F(RunChangesTest, TheTotalCoversTheNodesOfBothRuns) {
    ASSERT_EQ(changes.nodeRow.size(), 4U);
    EXPECT_EQ(changeText(changes.rows[changes.nodeRow[0]]), "-3 / -2.0 KiB");
    EXPECT_EQ(changeText(changes.rows[changes.nodeRow[1]]), "new");
    EXPECT_EQ(changeText(changes.rows[changes.nodeRow[2]]), "");
    EXPECT_EQ(changeText(changes.rows[changes.nodeRow[3]]), "");
    EXPECT_EQ(totalChangeText(changes), "-3 / -2.0 KiB");
    EXPECT_EQ(changes.nodesInBoth, 3U);
    EXPECT_EQ(changes.nodesNotTold, 2U);
    const FigureValue active = changes.total[4].net();
    EXPECT_TRUE(active.known);
    EXPECT_TRUE(active.negative);
    EXPECT_EQ(active.amount, 1038U);
}

// Sums of changes that reach the largest value are not told.
TEST(ChangeSumTest, ASumHeldAtItsLargestIsNotTold) {
    ChangeSum sum;
    sum.add({true, false, UINT64_MAX - 1});
    sum.add({true, true, 5});
    EXPECT_TRUE(sum.net().known);
    EXPECT_EQ(sum.net().amount, UINT64_MAX - 6);
    sum.add({true, false, 1});
    EXPECT_FALSE(sum.net().known);
    sum.add({false, false, 0});
    EXPECT_FALSE(sum.net().known);
}

}  // namespace
}  // namespace nimbrel
