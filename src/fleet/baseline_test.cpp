#include "fleet/baseline.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace nimbrel {
namespace {

namespace fs = std::filesystem;

// A folder of its own holding a baseline's two summaries.
class BaselineTest : public ::testing::Test {
  protected:
    BaselineTest() {
        std::string pattern = (fs::temp_directory_path() / "nimbrel-baseline-XXXXXX").string();
        folder_ = ::mkdtemp(pattern.data()) != nullptr ? pattern : "";
    }
    ~BaselineTest() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    BaselineTest(const BaselineTest&) = delete;
    BaselineTest& operator=(const BaselineTest&) = delete;

    void write(const std::string& nodes, const std::string& fileSpaces) {
        std::ofstream(folder_ + "/nimbrel_fleet_nodes.tsv") << nodes;
        std::ofstream(folder_ + "/nimbrel_fleet_filespaces.tsv") << fileSpaces;
    }

    std::string folder_;
};

// Columns are found by name wherever they stand, and columns the reader
// does not know are left alone; a summary without the bytes' columns (one
// written before they were counted) gives counts without bytes.
TEST_F(BaselineTest, ColumnsAreFoundByNameInAnyOrder) {
    ASSERT_FALSE(folder_.empty());
    write(
        "des56_archive\textra\tnode\tdes56_backup\n"
        "2\tx\tledger\t5\n"
        "\t\tpay\\troll\t\n",
        "surveyed\tdes56_backup\tfile_space\tnode\tdes56_archive\tdes56_backup_bytes"
        "\tdes56_archive_bytes\n"
        "yes\t5\t/S\tledger\t2\t100\t28\n"
        "no\t\t/nfs\tledger\t\t\t\n"
        "yes\t\t/P\tpay\\troll\t1\t\t4\n");
    Baseline baseline;
    std::string complaint;
    ASSERT_TRUE(readBaseline(folder_, baseline, complaint)) << complaint;
    ASSERT_EQ(baseline.nodes.size(), 2u);
    const BaselineNode& ledger = baseline.nodes[0];
    EXPECT_EQ(ledger.name, "ledger");
    EXPECT_EQ(ledger.counts.backup, 5);
    EXPECT_EQ(ledger.counts.archive, 2);
    EXPECT_FALSE(ledger.counts.bytesKnown);
    ASSERT_EQ(ledger.fileSpaces.size(), 1u);  // the one passed over has no counts
    EXPECT_EQ(ledger.fileSpaces[0].name, "/S");
    EXPECT_EQ(ledger.fileSpaces[0].counts.backup, 5);
    EXPECT_TRUE(ledger.fileSpaces[0].counts.bytesKnown);
    EXPECT_EQ(ledger.fileSpaces[0].counts.bytes, 128u);
    const BaselineNode& payroll = baseline.nodes[1];
    EXPECT_EQ(payroll.name, "pay\troll");
    EXPECT_EQ(payroll.counts.backup, -1);
    ASSERT_EQ(payroll.fileSpaces.size(), 1u);
    EXPECT_EQ(payroll.fileSpaces[0].counts.backup, -1);
    EXPECT_EQ(payroll.fileSpaces[0].counts.archive, 1);
    EXPECT_FALSE(payroll.fileSpaces[0].counts.bytesKnown);
}

// A value that is not one of its column's, or a file space of a node the
// node summary does not list, is refused with the file and the line.
TEST_F(BaselineTest, ValuesNotOfTheirColumnsAreRefused) {
    ASSERT_FALSE(folder_.empty());
    const std::string nodes = "node\tdes56_backup\tdes56_archive\nledger\t1\t0\n";
    const std::string head = "node\tfile_space\tdes56_backup\tdes56_archive\tsurveyed\n";
    const struct {
        std::string fileSpaces;
        std::string complaint;
    } cases[] = {
        {head + "ledger\t/S\t1\t0\tmaybe\n",
         "_filespaces.tsv, line 2: a value of surveyed that is not one"},
        {head + "ledger\t/S\t1\t-1\tyes\n", "_filespaces.tsv, line 2: a count that is not one"},
        {head + "ghost\t/S\t1\t0\tyes\n",
         "_filespaces.tsv: a file space of a node the node summary does not list"},
        {"node\tdes56_backup\tdes56_archive\n", "_filespaces.tsv, line 1: no column file_space"},
    };
    for (const auto& c : cases) {
        write(nodes, c.fileSpaces);
        Baseline baseline;
        std::string complaint;
        EXPECT_FALSE(readBaseline(folder_, baseline, complaint)) << c.complaint;
        EXPECT_EQ(complaint, "cannot compare with " + folder_ + "/nimbrel_fleet" + c.complaint);
    }
}

// The objects each node's survey scanned, where the summary keeps them: an
// empty field or a summary without the column leaves them not known, and
// fewer than the DES-56 objects counted are refused.
TEST_F(BaselineTest, ObjectsScannedAreReadWhereKept) {
    ASSERT_FALSE(folder_.empty());
    const std::string fileSpaces = "node\tfile_space\tdes56_backup\tdes56_archive\tsurveyed\n";
    write(
        "node\tdes56_backup\tdes56_archive\tobjects_scanned\n"
        "ledger\t2\t1\t40\n"
        "payroll\t0\t0\t0\n"
        "mail\t\t\t\n",
        fileSpaces);
    Baseline baseline;
    std::string complaint;
    ASSERT_TRUE(readBaseline(folder_, baseline, complaint)) << complaint;
    ASSERT_EQ(baseline.nodes.size(), 3u);
    EXPECT_EQ(baseline.nodes[0].objectsScanned, 40);
    EXPECT_EQ(baseline.nodes[1].objectsScanned, 0);
    EXPECT_EQ(baseline.nodes[2].objectsScanned, -1);

    write("node\tdes56_backup\tdes56_archive\nledger\t2\t1\n", fileSpaces);
    ASSERT_TRUE(readBaseline(folder_, baseline, complaint)) << complaint;
    EXPECT_EQ(baseline.nodes.back().objectsScanned, -1);

    for (const char* row : {"ledger\t2\t1\t2\n", "ledger\t\t1\t5\n"}) {
        write(std::string("node\tdes56_backup\tdes56_archive\tobjects_scanned\n") + row,
              fileSpaces);
        EXPECT_FALSE(readBaseline(folder_, baseline, complaint)) << row;
        EXPECT_EQ(complaint, "cannot compare with " + folder_ +
                                 "/nimbrel_fleet_nodes.tsv, line 2: DES-56 counts out of range")
            << row;
    }
}

}  // namespace
}  // namespace nimbrel
