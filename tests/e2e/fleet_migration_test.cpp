// nimbrel-fleet for the administrator who plans a migration: the DES-56
// backup objects by state, the volumes in bytes, and the file spaces that
// the survey passes over, in both summaries and in brief and verbose mode
// alike. The expected rows are written out here by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/fleet_expected.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "Mig-4Rt!dune";

// One node: a backup object of each state (3 counts in the total alone),
// size estimates whose halves have their top bit set (read signed, they
// would be negative), objects that are not DES-56 and count nowhere, and
// two file spaces of other types between the API ones.
const std::string kServer =
    "admin id=ops password=" + kPassword +
    "\n"
    "node name=vault\n"
    "filespace name=/DB type=API:DB\n"
    "backup hl=/a ll=/1 idlo=1 state=1 sizehi=1 sizelo=5 enc=4\n"
    "backup hl=/a ll=/2 idlo=2 state=2 sizehi=2147483648 sizelo=2147483648 enc=0x0C\n"
    "backup hl=/a ll=/3 idlo=3 state=3 sizelo=10 enc=4\n"
    "backup hl=/a ll=/4 idlo=4 state=2 sizelo=999 enc=8\n"
    "archive hl=/b ll=/1 idlo=5 sizehi=2 sizelo=2147483648 enc=4\n"
    "archive hl=/b ll=/2 idlo=6 sizelo=7 enc=0\n"
    "filespace name=/home type=NFS\n"
    "filespace name=/api2 type=API:X\n"
    "filespace name=\"C:\\\\w\" type=WINNT unicode=0\n";

RunCase migrationCase(std::string name, std::vector<std::string> options) {
    std::vector<std::string> args = std::move(options);
    args.insert(args.end(), {"-o", "out", "ops", "*", "nodes.txt"});
    return {.name = std::move(name),
            .server = kServer,
            .args = std::move(args),
            .environment = {"NIMBREL_PASSWORD=" + kPassword},
            .prepare = [](const fs::path& dir) { writeFile(dir / "nodes.txt", "vault\n"); },
            .program = kFleetProgram,
            .traced = false};
}

class FleetVolumeTest : public ::testing::TestWithParam<RunCase> {};

// The counts by state and the byte sums per file space and per node, the
// backup bytes of each state apart (an object of another state in the
// backup bytes alone); the passed-over file spaces listed after the
// surveyed ones, with their type and no counts, and counted on the node's
// row; the table's totals with the bytes by state under them.
TEST_P(FleetVolumeTest, SummariesSplitByStateAndSumTheBytes) {
    RunCase c = GetParam();
    c.console =
        "NODE   STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
        "vault  ok                      2              3               1       8.0 EiB\n"
        "TOTAL  1 ok                    2              3               1       8.0 EiB\n"
        "\n"
        "Of the DES-56 backup bytes in the totals: 4.0 GiB of active objects, 8.0 EiB of inactive "
        "ones.\n"
        "2 file spaces were passed over: this survey reaches only file spaces whose type begins "
        "with \"API:\".\n" +
        kSummariesInOut;
    c.files = {{"out/nimbrel_fleet_nodes.tsv",
                kNodeHeader +
                    "vault\tok\t\t2\t3\t1\tnimbrel_report_vault.txt\t1\t1\t9223372043297226767"
                    "\t10737418240\t2" +
                    kRan + "\t4294967301\t9223372039002259456\tno\t6\n"},
               {"out/nimbrel_fleet_filespaces.tsv",
                kFileSpaceHeader +
                    "vault\t/DB\tAPI:DB\tYES\t3\t1\t1\t1\t9223372043297226767\t10737418240\tyes"
                    "\t4294967301\t9223372039002259456\n"
                    "vault\t/api2\tAPI:X\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n"
                    "vault\t/home\tNFS\tYES\t\t\t\t\t\t\tno\t\t\n"
                    "vault\tC:\\\\w\tWINNT\tNO\t\t\t\t\t\t\tno\t\t\n"}};
    checkCase(c);
}

INSTANTIATE_TEST_SUITE_P(Runs, FleetVolumeTest,
                         ::testing::Values(migrationCase("brief", {}),
                                           migrationCase("verbose", {"-v"})),
                         CaseName());

}  // namespace
}  // namespace nimbrel::testing
