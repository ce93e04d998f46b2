// nimbrel-fleet end to end: many nodes of one stand-in server, some of them
// failing, surveyed in processes of their own. Each node's report must be the
// one nimbrel prints for that node; the summaries, the table, the refusals,
// the progress line and an interrupted run are written out here by hand.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>

#include "support/call_discipline.h"
#include "support/expected.h"
#include "support/fleet_cases.h"
#include "support/fleet_expected.h"
#include "support/messages.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// One server for every run. "broken" ends its enumeration with a fault,
// the archive scan of "halfway"'s second file space ends with one, "a/b"
// needs a tag for its file names, " ledger" differs from "ledger" by its
// leading blank, payroll's file space name holds a TAB and a backslash, and
// "bulk" is long enough to be interrupted, and "tab<TAB>here" is shown
// escaped. "ghost" is listed by some runs
// but unknown to the server.
const std::string kServerNodes =
    "node name=ledger\n"
    "filespace name=/SALES type=API:SALESDB unicode=1\n"
    "backup hl=/2024 ll=/q1.dmp idlo=11 sizelo=1048576 comp=1 enc=0x04\n"
    "backup hl=/2024 ll=/q2.dmp idlo=12 state=2 sizelo=2097152 comp=2 enc=0x0C\n"
    "backup hl=/2024 ll=/q3.dmp idlo=13 sizelo=3145728 comp=1 enc=0x08\n"
    "archive hl=/2023 ll=/year-end.arc idlo=21 sizehi=1 sizelo=0 comp=1 enc=0x04\n"
    "filespace name=/var type=UNIX\n"
    "backup hl=/log ll=/syslog idlo=51 enc=0x04\n"
    "node name=\" ledger\"\n"
    "filespace name=/MIRROR type=API:M\n"
    "backup hl=/m ll=/1 idlo=5 enc=4\n"
    "node name=payroll\n"
    "filespace name=\"/PAY\\tQ\\\\1\" type=API:PAYDB unicode=0\n"
    "backup hl=/2024 ll=/march.dbf idlo=61 sizelo=4096 comp=2 enc=0x04\n"
    "archive hl=/2022 ll=/close.arc idlo=71 sizelo=8192 comp=1 enc=0\n"
    "node name=broken fs-end=9999\n"
    "filespace name=/OLD type=API:OLD\n"
    "node name=halfway\n"
    "filespace name=/one type=API:ONE\n"
    "backup hl=/a ll=/b idlo=1 enc=4\n"
    "archive hl=/a ll=/c idlo=2 enc=4\n"
    "filespace name=/two type=API:TWO archive-end=7\n"
    "backup hl=/a ll=/d idlo=3 enc=4\n"
    "node name=a/b\n"
    "filespace name=/Y type=API:Y\n"
    "archive hl=/y ll=/1 idlo=81 enc=0x04\n"
    "node name=\"tab\\there\"\n"
    "filespace name=/T type=API:T\n"
    "node name=bulk\n"
    "filespace name=/big type=API:BIG\n"
    "bulk kind=backup count=20000000 des=1/2\n";
const std::string kServer = "admin id=ops password=" + kPassword + "\n" + kServerNodes;

// Every node of the server but "bulk", and one it does not know.
const std::vector<std::string> kMixedNodes = {"ledger", "payroll", "broken",
                                              "ghost",  "halfway", "a/b"};
const std::string kMixedList = "ledger\npayroll\nbroken\nghost\nhalfway\na/b\n";

// One active and one inactive DES-56 backup object, one archive object of
// 2^32 bytes, and the UNIX file space passed over.
const std::string kLedgerRow =
    "ledger\tok\t\t1\t2\t1\tnimbrel_report_ledger.txt\t1\t1\t3145728\t4294967296\t1" + kRan +
    "\t1048576\t2097152\tno\t4\n";
const std::string kLedgerFileSpace =
    "ledger\t/SALES\tAPI:SALESDB\tYES\t2\t1\t1\t1\t3145728\t4294967296\tyes\t1048576\t2097152\n"
    "ledger\t/var\tUNIX\tYES\t\t\t\t\t\t\tno\t\t\n";
// The line under a table whose totals hold ledger's backup bytes alone.
const std::string kLedgerStateBytes =
    "Of the DES-56 backup bytes in the totals: 1.0 MiB of active objects, 2.0 MiB of inactive "
    "ones.\n";
const std::string kSlashRow =
    "a/b\tok\t\t1\t0\t1\tnimbrel_report_a%2Fb.txt\t0\t0\t0\t0\t0" + kRan + "\t0\t0\tno\t1\n";
const std::string kSlashFileSpace = "a/b\t/Y\tAPI:Y\tYES\t0\t1\t0\t0\t0\t0\tyes\t0\t0\n";

const std::string kMixedNodeSummary =
    kNodeHeader + kLedgerRow +
    "payroll\tok\t\t1\t1\t0\tnimbrel_report_payroll.txt\t1\t0\t4096\t0\t0" + kRan +
    "\t4096\t0\tno\t2\n" +
    "broken\tfailed\tnimbrel error in hvnBeginQueryFS. rcMsg=HVNSIM: return code "
    "9999\t\t\t\tnimbrel_report_broken.txt\t\t\t\t\t" +
    kRan + "9999" + kNoStateBytes + "\n" +
    "ghost\tfailed\tnimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: unknown node "
    "name\t\t\t\tnimbrel_report_ghost.txt\t\t\t\t\t" +
    kRan + "9010" + kNoStateBytes + "\n" +
    "halfway\tfailed\tnimbrel error from hvnGetNextQObj. rcMsg=HVNSIM: return code "
    "7\t2\t2\t\tnimbrel_report_halfway.txt\t2\t0\t0\t\t0" +
    kRan + "7\t0\t0\tno\t\n" + kSlashRow;
const std::string kMixedFileSpaceSummary =
    kFileSpaceHeader + kLedgerFileSpace +
    "payroll\t/PAY\\tQ\\\\1\tAPI:PAYDB\tNO\t1\t0\t1\t0\t4096\t0\tyes\t4096\t0\n"
    "broken\t/OLD\tAPI:OLD\tYES\t\t\t\t\t\t\tyes\t\t\n"
    "halfway\t/one\tAPI:ONE\tYES\t1\t1\t1\t0\t0\t0\tyes\t0\t0\n"
    "halfway\t/two\tAPI:TWO\tYES\t1\t\t1\t0\t0\t\tyes\t0\t0\n" +
    kSlashFileSpace;
const std::string kMixedTable =
    "NODE     STATUS          FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
    "ledger   ok                        1              2               1       4.0 GiB\n"
    "payroll  ok                        1              1               0       4.0 KiB\n"
    "broken   failed                                                                  \n"
    "ghost    failed                                                                  \n"
    "halfway  failed                    2              2                              \n"
    "a/b      ok                        1              0               1           0 B\n"
    "TOTAL    3 ok, 3 failed            3              3               2       4.0 GiB\n"
    "\n"
    "broken: nimbrel error in hvnBeginQueryFS. rcMsg=HVNSIM: return code 9999\n"
    "ghost: nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: unknown node name\n"
    "halfway: nimbrel error from hvnGetNextQObj. rcMsg=HVNSIM: return code 7\n"
    "Of the DES-56 backup bytes in the totals: 1.0 MiB of active objects, 2.0 MiB of inactive "
    "ones.\n"
    "The totals leave out 3 nodes whose counts are not complete.\n" +
    kOnePassedOver + kSummariesInOut;

// A run of the fleet on the server, with the node list in nodes.txt.
RunCase fleetCase(std::string name, std::vector<std::string> args, const std::string& list) {
    return fleetCaseOn(kServer, std::move(name), std::move(args), list);
}

// A run that ends with the table and both summaries as given.
RunCase surveyed(std::string name, std::vector<std::string> args, const std::string& list,
                 const std::string& table, int status, const std::string& nodeSummary,
                 const std::string& fileSpaceSummary) {
    RunCase c = fleetCase(std::move(name), std::move(args), list);
    c.console = table;
    c.status = status;
    c.files = {{kNodeSummaryFile, nodeSummary}, {kFileSpaceSummaryFile, fileSpaceSummary}};
    return c;
}

RunCase fromStandardInput(RunCase c, const std::string& list) {
    c.input = list;
    return c;
}

class FleetSummaryTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FleetSummaryTest, WritesTheTableAndBothSummaries) {
    checkCase(GetParam());
}

// However many nodes run at a time, the summaries and the table come in the
// order of the list; verbose mode changes neither.
INSTANTIATE_TEST_SUITE_P(
    Runs, FleetSummaryTest,
    ::testing::Values(
        surveyed("one_at_a_time", {"-j", "1", "-o", "out", "ops", "*", "nodes.txt"}, kMixedList,
                 kMixedTable, 1, kMixedNodeSummary, kMixedFileSpaceSummary),
        surveyed("three_at_a_time", {"-j", "3", "-o", "out", "ops", "*", "nodes.txt"}, kMixedList,
                 kMixedTable, 1, kMixedNodeSummary, kMixedFileSpaceSummary),
        surveyed("all_at_once", {"--jobs=8", "--output-dir=out", "ops", "*", "nodes.txt"},
                 kMixedList, kMixedTable, 1, kMixedNodeSummary, kMixedFileSpaceSummary),
        surveyed("verbose", {"-v", "-j", "4", "-o", "out", "ops", "*", "nodes.txt"}, kMixedList,
                 kMixedTable, 1, kMixedNodeSummary, kMixedFileSpaceSummary),
        fromStandardInput(surveyed("list_from_standard_input", {"-j", "2", "-o", "out", "ops", "*"},
                                   "", kMixedTable, 1, kMixedNodeSummary, kMixedFileSpaceSummary),
                          kMixedList),
        fromStandardInput(surveyed("list_from_dash", {"-o", "out", "ops", "*", "-"}, "",
                                   kMixedTable, 1, kMixedNodeSummary, kMixedFileSpaceSummary),
                          kMixedList),
        surveyed("all_clean", {"-o", "out", "ops", "*", "nodes.txt"}, "ledger\na/b\n",
                 "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
                 "ledger  ok                      1              2               1       4.0 GiB\n"
                 "a/b     ok                      1              0               1           0 B\n"
                 "TOTAL   2 ok                    2              2               2       4.0 GiB\n"
                 "\n" +
                     kLedgerStateBytes + kOnePassedOver + kSummariesInOut,
                 0, kNodeHeader + kLedgerRow + kSlashRow,
                 kFileSpaceHeader + kLedgerFileSpace + kSlashFileSpace),
        // Comments, blank lines and a line of blanks are skipped; a CR before
        // the line end goes with it; a leading blank is part of the name.
        surveyed("list_as_typed", {"-j", "2", "-o", "out", "ops", "*", "nodes.txt"},
                 "# ledgers, one with a blank before its name\n"
                 "\n"
                 " ledger\n"
                 "ledger\r\n"
                 "   \n"
                 "# the node with a slash\n"
                 "a/b\n",
                 "NODE     STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
                 " ledger  ok                      1              1               0           0 B\n"
                 "ledger   ok                      1              2               1       4.0 GiB\n"
                 "a/b      ok                      1              0               1           0 B\n"
                 "TOTAL    3 ok                    3              3               2       4.0 GiB\n"
                 "\n" +
                     kLedgerStateBytes + kOnePassedOver + kSummariesInOut,
                 0,
                 kNodeHeader + " ledger\tok\t\t1\t1\t0\tnimbrel_report_ ledger.txt\t1\t0\t0\t0\t0" +
                     kRan + "\t0\t0\tno\t1\n" + kLedgerRow + kSlashRow,
                 kFileSpaceHeader + " ledger\t/MIRROR\tAPI:M\tYES\t1\t0\t1\t0\t0\t0\tyes\t0\t0\n" +
                     kLedgerFileSpace + kSlashFileSpace)),
    CaseName());

// The node column is as wide as the longest name as the table shows it: a
// TAB in a name is shown as two characters.
TEST(FleetTableTest, AlignsANameShownEscaped) {
    checkCase(surveyed(
        "escaped_name", {"-o", "out", "ops", "*", "nodes.txt"}, "tab\there\nledger\n",
        "NODE       STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
        "tab\\there  ok                      1              0               0           0 B\n"
        "ledger     ok                      1              2               1       4.0 GiB\n"
        "TOTAL      2 ok                    2              2               1       4.0 GiB\n"
        "\n" +
            kLedgerStateBytes + kOnePassedOver + kSummariesInOut,
        0,
        kNodeHeader + "tab\\there\tok\t\t1\t0\t0\tnimbrel_report_tab%09here.txt\t0\t0\t0\t0\t0" +
            kRan + "\t0\t0\tno\t0\n" + kLedgerRow,
        kFileSpaceHeader + "tab\\there\t/T\tAPI:T\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n" +
            kLedgerFileSpace));
}

// A pattern that matches no file space (a typo) surveys nothing: each such
// node is marked in the table, both summaries and the document, and with
// --check the run ends with 4, never 0, which would say "no DES-56 object
// left"; DES-56 objects found elsewhere still end it with 3.
INSTANTIATE_TEST_SUITE_P(
    NothingMatched, FleetSummaryTest,
    ::testing::Values(
        surveyed("check_on_a_typo", {"--check", "-o", "out", "ops", "/typo", "nodes.txt"},
                 "ledger\na/b\n",
                 "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
                 "ledger  ok                      0              0               0           0 B\n"
                 "a/b     ok                      0              0               0           0 B\n"
                 "TOTAL   2 ok                    0              0               0           0 B\n"
                 "\n"
                 "Nothing was surveyed on 2 nodes, where the pattern matched no file space of "
                 "type \"API:\": ledger, a/b.\n" +
                     kSummariesInOut,
                 4,
                 kNodeHeader + "ledger\tok\t\t0\t0\t0\tnimbrel_report_ledger.txt\t0\t0\t0\t0\t0" +
                     kRan + "\t0\t0\tyes\t0\n" +
                     "a/b\tok\t\t0\t0\t0\tnimbrel_report_a%2Fb.txt\t0\t0\t0\t0\t0" + kRan +
                     "\t0\t0\tyes\t0\n",
                 kFileSpaceHeader + "ledger\t\t\tNO\t\t\t\t\t\t\tno\t\t\n" +
                     "a/b\t\t\tNO\t\t\t\t\t\t\tno\t\t\n"),
        surveyed("check_with_des56_elsewhere", {"--check", "-o", "out", "ops", "/Y", "nodes.txt"},
                 "ledger\na/b\n",
                 "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
                 "ledger  ok                      0              0               0           0 B\n"
                 "a/b     ok                      1              0               1           0 B\n"
                 "TOTAL   2 ok                    1              0               1           0 B\n"
                 "\n"
                 "Nothing was surveyed on 1 node, where the pattern matched no file space of "
                 "type \"API:\": ledger.\n" +
                     kSummariesInOut,
                 3,
                 kNodeHeader + "ledger\tok\t\t0\t0\t0\tnimbrel_report_ledger.txt\t0\t0\t0\t0\t0" +
                     kRan + "\t0\t0\tyes\t0\n" + kSlashRow,
                 kFileSpaceHeader + "ledger\t\t\tNO\t\t\t\t\t\t\tno\t\t\n" + kSlashFileSpace),
        surveyed("without_check", {"-o", "out", "ops", "/typo", "nodes.txt"}, "ledger\n",
                 "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
                 "ledger  ok                      0              0               0           0 B\n"
                 "TOTAL   1 ok                    0              0               0           0 B\n"
                 "\n"
                 "Nothing was surveyed on 1 node, where the pattern matched no file space of "
                 "type \"API:\": ledger.\n" +
                     kSummariesInOut,
                 0,
                 kNodeHeader + "ledger\tok\t\t0\t0\t0\tnimbrel_report_ledger.txt\t0\t0\t0\t0\t0" +
                     kRan + "\t0\t0\tyes\t0\n",
                 kFileSpaceHeader + "ledger\t\t\tNO\t\t\t\t\t\t\tno\t\t\n")),
    CaseName());

// A run refused before any node: the message, status 255, no library call
// and nothing written.
RunCase refused(std::string name, std::vector<std::string> args, const std::string& list,
                std::string err) {
    RunCase c = fleetCase(std::move(name), std::move(args), list);
    c.traced = true;
    c.console = "";
    c.err = std::move(err);
    c.status = 255;
    c.folder = Listing{{"nodes.txt", file(list)}};
    return c;
}

RunCase withEnvironment(RunCase c, std::vector<std::string> environment) {
    c.environment = std::move(environment);
    return c;
}

const std::string kLongName(65, 'n');

class FleetRefusalTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FleetRefusalTest, RefusesBeforeAnyNode) {
    checkCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FleetRefusalTest,
    ::testing::Values(
        refused("unknown_option", {"--bogus", "-o", "out", "ops", "*", "nodes.txt"}, kMixedList,
                "nimbrel-fleet: unrecognized option '--bogus'\n" + kUsageHint),
        // An abbreviation that two long options begin with names both.
        refused("ambiguous_option", {"--ver", "-o", "out", "ops", "*", "nodes.txt"}, kMixedList,
                "nimbrel-fleet: option '--ver' is ambiguous; possibilities: '--verbose' "
                "'--version'\n" +
                    kUsageHint),
        refused("no_jobs", {"--jobs", "0", "-o", "out", "ops", "*", "nodes.txt"}, kMixedList,
                "nimbrel-fleet: invalid number of jobs: '0' (from 1 to 256)\n" + kUsageHint),
        refused("name_too_long", {"-o", "out", "ops", "*", "nodes.txt"},
                "# the line number counts this line\n\nledger\n" + kLongName + "\n",
                "nimbrel-fleet: nodes.txt:4: the node name cannot exceed 64 characters\n"),
        refused("name_twice", {"-o", "out", "ops", "*", "nodes.txt"},
                "ledger\npayroll\n# again:\nledger\n",
                "nimbrel-fleet: nodes.txt:4: the node name was already given on line 1\n"),
        refused("name_with_nul", {"-o", "out", "ops", "*", "nodes.txt"},
                std::string("ledger\npay\0roll\n", 15),
                "nimbrel-fleet: nodes.txt:2: the node name holds a NUL byte\n"),
        refused("no_name", {"-o", "out", "ops", "*", "nodes.txt"}, "# nothing\n\n",
                "nimbrel-fleet: nodes.txt: no node name in the list\n"),
        withEnvironment(
            refused("no_password", {"-o", "out", "ops", "*", "nodes.txt"}, kMixedList,
                    "nimbrel-fleet: no password: set NIMBREL_PASSWORD, or run from a terminal\n"),
            {}),
        withEnvironment(refused("password_too_long", {"-o", "out", "ops", "*", "nodes.txt"},
                                kMixedList,
                                "nimbrel-fleet: the admin password cannot exceed 64 characters\n"),
                        {"NIMBREL_PASSWORD=" + std::string(65, 'p')}),
        // The node list from standard input leaves no way to ask for it.
        fromStandardInput(
            withEnvironment(refused("no_password_list_from_standard_input",
                                    {"-o", "out", "ops", "*"}, "",
                                    "nimbrel-fleet: no password: set NIMBREL_PASSWORD (the node "
                                    "list is read from standard input, so there is no prompt)\n"),
                            {}),
            kMixedList)),
    CaseName());

// --help and --version: their text on standard output, status 0, nothing
// asked of the library, nothing written.
TEST(FleetHelpTest, HelpAndVersionGoToStandardOutput) {
    const std::string help =
        "Usage: nimbrel-fleet [OPTION]... ADMINID FSPATTERN [NODEFILE]\n"
        "Survey many nodes of a Halvorn server for DES-56 encrypted objects, several\n"
        "at a time, each as nimbrel surveys one node.\n"
        "\n"
        "Node names are read from NODEFILE, or from standard input when NODEFILE is\n"
        "'-' or missing: one per line; blank lines and lines that start with '#' are\n"
        "skipped. The password is taken from the first line of the file that\n"
        "--password-file names, from the environment variable NIMBREL_PASSWORD or,\n"
        "when standard input is not the node list, asked for on the terminal; never\n"
        "from the command line. Nodes are surveyed one at a time until a sign-on\n"
        "succeeds; once two sign-ons are refused for the administrator's credentials,\n"
        "or three in a row for any reason, no further node is started.\n"
        "\n"
        "  -j, --jobs=N          survey N nodes at a time (default 4)\n"
        "  -o, --output-dir=DIR  write the reports and summaries into DIR (default: the\n"
        "                          working folder); created if missing\n"
        "  -v, --verbose         also write each node's two detail files\n"
        "      --timeout=DURATION  stop a node still running after DURATION: a number\n"
        "                            of seconds, or with s, m or h (30s, 90m, 2h)\n"
        "      --check           end with status 3 when every node was surveyed cleanly\n"
        "                          and some hold DES-56 objects, 4 when none do but the\n"
        "                          pattern matched nothing on some\n"
        "      --resume          keep the nodes that the run recorded in DIR surveyed\n"
        "                          cleanly, and survey only the others\n"
        "      --compare=BASE    show and list the changes since the run whose\n"
        "                          summaries are in the folder BASE\n"
        "      --runs=ROOT       write each run into a new folder under ROOT named by\n"
        "                          its start (UTC), compared with the newest complete\n"
        "                          run there; keep ROOT/latest, ROOT/history.tsv and\n"
        "                          ROOT/index.html; with --resume, continue the newest\n"
        "                          run if it did not complete\n"
        "      --keep=N          with --runs, remove the oldest complete runs beyond N\n"
        "      --password-file=FILE  read the password from the first line of FILE, a\n"
        "                            regular file only its owner may read or write\n"
        "      --metrics=FILE    write the run's figures into FILE for Prometheus, as\n"
        "                          node_exporter's textfile collector reads them\n"
        "      --help            display this help and exit\n"
        "      --version         output version information and exit\n"
        "\n"
        "Exit status: 0 if every node was surveyed cleanly, 1 if a node failed or an\n"
        "output could not be written, 3 with --check if every node was surveyed cleanly\n"
        "and some hold DES-56 objects, 4 with --check if none do but on some nodes the\n"
        "pattern matched no file space, 128+N if the run was ended by signal N, 255 if\n"
        "the run was refused before any node ran.\n"
        "See nimbrel-fleet(1) for the files it writes.\n";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"--help"}, help},
        {{"--version"},
         "nimbrel-fleet 1.0.0\n"
         "Copyright (C) 2026 nimbrel maintainers\n"
         "Licensed under the Apache License 2.0 <https://www.apache.org/licenses/LICENSE-2.0>.\n"},
        // Asked for among other options, it is still all that happens.
        {{"-j", "2", "--help", "ops", "*"}, help},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        RunResult run = runProgram(c.args, {.workDir = dir.path(), .program = kFleetProgram});
        EXPECT_EQ(run.status, 0) << c.args[0];
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.trace, std::vector<std::string>{});
        EXPECT_EQ(listFolder(dir.path()), Listing{});
    }
}

// An output folder that another run is using: refused before any node, and
// nothing of the other run's files is touched.
TEST(FleetFolderTest, AFolderAnotherRunHoldsIsRefused) {
    ScratchDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    writeFile(out / "nimbrel_fleet_nodes.tsv", "the other run's summary\n");
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    // The other run: its lock on the folder's lock file.
    const int held = ::open((out / ".nimbrel-fleet.lock").c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(held, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);

    RunResult run =
        runProgram({"-o", "out", "ops", "*", "nodes.txt"}, {.inventory = kServer,
                                                            .workDir = dir.path(),
                                                            .environment = {kPasswordSetting},
                                                            .program = kFleetProgram});
    ::close(held);

    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "nimbrel-fleet: out: in use by another run\n");
    EXPECT_EQ(listFolder(out),
              (Listing{{"nimbrel_fleet_nodes.tsv", file("the other run's summary\n")}}));
    EXPECT_FALSE(fs::exists(out / ".nimbrel-fleet-parts"));
}

// An output folder that cannot be made, a file standing where its parent
// would be: refused before any node, the message naming the output folder.
TEST(FleetFolderTest, AFolderThatCannotBeMadeIsNamedAsTheOutputFolder) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const RunResult run = runProgram({"-o", "nodes.txt/out", "ops", "*", "nodes.txt"},
                                     {.inventory = kServer,
                                      .workDir = dir.path(),
                                      .environment = {kPasswordSetting},
                                      .program = kFleetProgram});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "nimbrel-fleet: cannot use the output folder nodes.txt/out: Not a directory\n");
    EXPECT_EQ(listFolder(dir.path()), (Listing{{"nodes.txt", file("ledger\n")}}));
}

// ---------------------------------------------------------------------------
// Each node's report and detail files are nimbrel's own for that node.

// The report of "a/b" in verbose mode, where its detail files are named
// with its tag rather than its name.
const std::string kSlashVerboseReport =
    kBanner + kTableHead + "/Y                        API:Y                YES\r\n" +
    verboseBlock("/Y", "", 0,
                 "/y              /1              0 81 DES_56BIT    NO     0 0          \r\n", 1) +
    closingSummary("a%2Fb");

class FleetReportTest : public ::testing::TestWithParam<bool> {};

TEST_P(FleetReportTest, EachReportIsWhatNimbrelPrintsForItsNode) {
    const bool verbose = GetParam();
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", kMixedList);
    std::vector<std::string> args = {"-j", verbose ? "1" : "4", "-o", "out", "ops",
                                     "*",  "nodes.txt"};
    if (verbose) {
        args.insert(args.begin(), "-v");
    }
    const RunResult fleet = runProgram(args, {.inventory = kServer,
                                              .workDir = dir.path(),
                                              .environment = {kPasswordSetting},
                                              .program = kFleetProgram});
    EXPECT_EQ(fleet.status, 1);
    EXPECT_EQ(fleet.err, "");

    const fs::path out = dir.path() / "out";
    for (const std::string& node : kMixedNodes) {
        SCOPED_TRACE(node);
        if (verbose && node == "a/b") {
            // nimbrel could not open files named after a name with a '/'.
            EXPECT_EQ(readFile(out / "nimbrel_report_a%2Fb.txt"), kSlashVerboseReport);
            EXPECT_EQ(readFile(out / "nimbrel_bkup_detail_a%2Fb.txt"), kBackupHeader);
            EXPECT_EQ(readFile(out / "nimbrel_arch_detail_a%2Fb.txt"),
                      kArchiveHeader + "/Y\t/y\t/1\t0\t81\tDES_56BIT\tNO\t0\t0\r\n");
            continue;
        }
        ScratchDir alone;
        const RunResult single = runProgram({node, "ops", kPassword, verbose ? "y" : "n", "*"},
                                            {.inventory = kServer, .workDir = alone.path()});
        const std::string tag = node == "a/b" ? "a%2Fb" : node;
        EXPECT_EQ(readFile(out / ("nimbrel_report_" + tag + ".txt")), single.out);
        for (const char* kind : {"bkup", "arch"}) {
            const std::string name = std::string("nimbrel_") + kind + "_detail_" + tag + ".txt";
            EXPECT_EQ(fs::exists(out / name), verbose && fs::exists(alone.path() / name)) << name;
            EXPECT_EQ(readFile(out / name), readFile(alone.path() / name)) << name;
        }
    }

    // One at a time, the shared trace falls into one stretch per node
    // process, each from its set-up to its tear-down, each keeping the
    // order rules of a run of its own.
    if (verbose) {
        const Operations ops = traceOperations(fleet.trace);
        ASSERT_FALSE(ops.empty());
        EXPECT_EQ(ops.front(), "hvnGetLibraryVersion");
        std::vector<Operations> stretches;
        for (auto op = ops.begin() + 1; op != ops.end(); ++op) {
            if (*op == "hvnSetUp") {
                stretches.emplace_back();
            }
            ASSERT_FALSE(stretches.empty()) << *op << " before the first set-up";
            stretches.back().push_back(*op);
        }
        EXPECT_EQ(stretches.size(), kMixedNodes.size());
        for (const Operations& stretch : stretches) {
            expectCallDiscipline(stretch);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, FleetReportTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& mode) {
                             return mode.param ? "verbose" : "brief";
                         });

// ---------------------------------------------------------------------------
// The password: on no command line, in no file, in no trace line.

// Every regular file under `root`, the run's own dot files among them.
std::vector<fs::path> everyFile(const fs::path& root) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// The arguments of a process as /proc shows them, each followed by a NUL.
std::string commandLineOf(pid_t pid) {
    return readFile("/proc/" + std::to_string(pid) + "/cmdline");
}

TEST(FleetPasswordTest, AppearsOnNoCommandLineAndInNoFile) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", kMixedList);
    // The fleet's process writes its command line into the trace at its
    // first call, each node's process at its sign-on.
    const std::string server = kServer +
                               "cmdline op=hvnGetLibraryVersion call=1\n"
                               "cmdline op=hvnInitEx call=1\n";
    const std::vector<std::string> args = {"-v", "-j", "2", "-o", "out", "ops", "*", "nodes.txt"};
    std::string fleetCommandLine;
    const RunResult run =
        runProgram(args, {.inventory = server,
                          .workDir = dir.path(),
                          .environment = {kPasswordSetting},
                          .program = kFleetProgram,
                          .whileRunning = [&fleetCommandLine](pid_t pid) {
                              // Until the exec, /proc shows the test's own.
                              const auto deadline =
                                  std::chrono::steady_clock::now() + std::chrono::seconds(10);
                              while (std::chrono::steady_clock::now() < deadline) {
                                  const std::string line = commandLineOf(pid);
                                  if (line.starts_with(kFleetProgram.string() + '\0')) {
                                      fleetCommandLine = line;
                                      return;
                                  }
                                  std::this_thread::sleep_for(std::chrono::microseconds(200));
                              }
                          }});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out.find(kPassword), std::string::npos);
    EXPECT_EQ(run.err.find(kPassword), std::string::npos);
    const std::vector<fs::path> files = everyFile(dir.path());
    for (const fs::path& path : files) {
        if (path.filename() == ".server.inv") {
            continue;  // the server's own list of administrators
        }
        EXPECT_EQ(readFile(path).find(kPassword), std::string::npos) << path;
    }
    std::string expectedCommandLine = kFleetProgram.string() + '\0';
    for (const std::string& arg : args) {
        expectedCommandLine += arg + '\0';
    }
    EXPECT_EQ(fleetCommandLine, expectedCommandLine);

    const std::string traced =
        "cmdline " + kFleetProgram.string() + " -v -j 2 -o out ops * nodes.txt";
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), traced), 1 + kMixedNodes.size());
    for (const std::string& line : run.trace) {
        if (line.starts_with("cmdline ")) {
            EXPECT_EQ(line, traced);
        }
    }
}

// ---------------------------------------------------------------------------
// The progress line: on a terminal only.

TEST(FleetProgressTest, ShowsItsLineOnATerminalAndClearsIt) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", kMixedList);
    const RunResult run = runProgram({"-j", "2", "-o", "out", "ops", "*", "nodes.txt"},
                                     {.inventory = kServer,
                                      .workDir = dir.path(),
                                      .environment = {kPasswordSetting},
                                      .program = kFleetProgram,
                                      .traced = false,
                                      .stderrTerminal = true});
    EXPECT_EQ(run.out, kMixedTable);
    EXPECT_EQ(run.status, 1);
    // Each line goes back to the start of the line and clears what is left
    // of the one before it; the last one is the run's end, then the line is
    // cleared for good.
    ASSERT_TRUE(run.err.starts_with("\rnimbrel-fleet: ")) << run.err;
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < run.err.size();) {
        const std::size_t next = run.err.find('\r', at + 1);
        lines.push_back(run.err.substr(at, next - at));
        at = next == std::string::npos ? run.err.size() : next;
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines.back(), "\r\x1b[K");
    lines.pop_back();
    for (const std::string& line : lines) {
        EXPECT_NE(line.find(" nodes done, "), std::string::npos) << line;
        EXPECT_TRUE(line.ends_with("\x1b[K")) << line;
        EXPECT_EQ(line.find('\n'), std::string::npos) << line;
    }
    EXPECT_TRUE(lines.back().starts_with(
        "\rnimbrel-fleet: 6 of 6 nodes done, 0 running, 3 failed, 10 objects scanned, "))
        << lines.back();
}

// The progress lines of a run, without the one that clears the line.
std::vector<std::string> progressLines(const std::string& err) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < err.size();) {
        const std::size_t next = err.find('\r', at + 1);
        lines.push_back(err.substr(at, next - at));
        at = next == std::string::npos ? err.size() : next;
    }
    if (!lines.empty() && lines.back() == "\r\x1b[K") {
        lines.pop_back();
    }
    return lines;
}

// With a baseline that knows what the node's survey scanned (twice what it
// scans now), the line estimates the time left once a second has passed;
// without one, it shows none. Every call of the server waits 250 us, so
// that the scan of 8,000 objects takes two seconds at least.
TEST(FleetProgressTest, EstimatesTheTimeLeftFromTheBaselinesObjects) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "big\n");
    fs::create_directory(dir.path() / "base");
    writeFile(dir.path() / "base" / "nimbrel_fleet_nodes.tsv",
              kNodeHeader + "big\tok\t\t1\t0\t0\tr\t0\t0\t0\t0\t0\t\t\t\t0\t0\tno\t16000\n");
    writeFile(dir.path() / "base" / "nimbrel_fleet_filespaces.tsv", kFileSpaceHeader);
    const std::string server = "admin id=ops password=" + kPassword +
                               "\nlatency us=250\nnode name=big\n"
                               "filespace name=/big type=API:BIG\n"
                               "bulk kind=backup count=8000 des=1/2\n";
    const auto run = [&](std::vector<std::string> args) {
        return runProgram(std::move(args), {.inventory = server,
                                            .workDir = dir.path(),
                                            .environment = {kPasswordSetting},
                                            .program = kFleetProgram,
                                            .traced = false,
                                            .stderrTerminal = true});
    };
    const RunResult compared = run({"--compare", "base", "-o", "out", "ops", "*", "nodes.txt"});
    EXPECT_EQ(compared.status, 0) << compared.err;
    const std::vector<std::string> lines = progressLines(compared.err);
    ASSERT_FALSE(lines.empty());
    const auto estimated = [](const std::string& line) {
        return line.find(" elapsed, about ") != std::string::npos && line.ends_with(" left\x1b[K");
    };
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), estimated)) << compared.err;
    EXPECT_TRUE(lines.back().starts_with(
        "\rnimbrel-fleet: 1 of 1 nodes done, 0 running, 0 failed, 8,000 objects scanned, "))
        << lines.back();
    EXPECT_TRUE(estimated(lines.back())) << lines.back();

    const RunResult alone = run({"-o", "out2", "ops", "*", "nodes.txt"});
    EXPECT_EQ(alone.status, 0) << alone.err;
    for (const std::string& line : progressLines(alone.err)) {
        EXPECT_EQ(line.find(" left"), std::string::npos) << line;
    }
    EXPECT_TRUE(
        readFile(dir.path() / "out2" / "nimbrel_fleet_nodes.tsv").ends_with("\tno\t8000\n"));
}

// ---------------------------------------------------------------------------
// An interrupted run.

// The size of a file, 0 while it is missing.
std::uintmax_t sizeOf(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

TEST(FleetInterruptionTest, StopsTheRunningNodeAsNimbrelStopsAndMarksTheRest) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\nbulk\npayroll\n");
    const fs::path out = dir.path() / "out";
    const fs::path bulkBackups = out / "nimbrel_bkup_detail_bulk.txt";
    const RunResult run = runProgram(
        {"-v", "-j", "1", "-o", "out", "ops", "*", "nodes.txt"},
        {.inventory = kServer,
         .workDir = dir.path(),
         .environment = {kPasswordSetting},
         .program = kFleetProgram,
         .traced = false,
         .whileRunning = [&bulkBackups](pid_t pid) {
             // Once the scan of "bulk" has written a good part of its rows.
             const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
             while (sizeOf(bulkBackups) < (1u << 20) &&
                    std::chrono::steady_clock::now() < deadline) {
                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
             }
             ::kill(pid, SIGINT);
         }});
    EXPECT_TRUE(WIFSIGNALED(run.waitStatus) && WTERMSIG(run.waitStatus) == SIGINT)
        << "wait status " << run.waitStatus;
    EXPECT_EQ(run.err, "nimbrel-fleet: interrupted by SIGINT\n");
    EXPECT_EQ(
        run.out,
        "NODE     STATUS               FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
        "ledger   ok                             1              2               1       4.0 GiB\n"
        "bulk     interrupted                    1                                             \n"
        "payroll  interrupted                                                                  \n"
        "TOTAL    1 ok, 2 interrupted            1              2               1       4.0 GiB\n"
        "\n" +
            kLedgerStateBytes + "The totals leave out 2 nodes whose counts are not complete.\n" +
            kOnePassedOver + kSummariesInOut);
    EXPECT_EQ(maskedNodeSummary(readFile(out / "nimbrel_fleet_nodes.tsv")),
              kNodeHeader + kLedgerRow +
                  "bulk\tinterrupted\t\t1\t\t\tnimbrel_report_bulk.txt\t\t\t\t\t0" + kRan +
                  kNoStateBytes + "\n" +
                  "payroll\tinterrupted\t\t\t\t\tnimbrel_report_payroll.txt\t\t\t\t\t" + kNeverRan +
                  kNoStateBytes + "\n");
    EXPECT_EQ(
        readFile(out / "nimbrel_fleet_filespaces.tsv"),
        kFileSpaceHeader + kLedgerFileSpace + "bulk\t/big\tAPI:BIG\tYES\t\t\t\t\t\t\tyes\t\t\n");

    // The node stopped between two rows, with its files whole.
    const std::string backups = readFile(bulkBackups);
    EXPECT_TRUE(backups.starts_with(kBackupHeader));
    ASSERT_TRUE(backups.ends_with("\r\n"));
    const std::size_t lastRow = backups.rfind("\r\n", backups.size() - 3) + 2;
    const std::string row = backups.substr(lastRow);
    EXPECT_TRUE(row.starts_with("/big\t/")) << row;
    EXPECT_EQ(std::count(row.begin(), row.end(), '\t'), 9) << row;
    // Every DES-56 object of the bulk line has an even index: compressed, active.
    EXPECT_NE(row.find("\tDES_56BIT\tYES\t"), std::string::npos) << row;
    EXPECT_TRUE(row.ends_with("\tA\r\n")) << row;
    EXPECT_EQ(readFile(out / "nimbrel_arch_detail_bulk.txt"), kArchiveHeader);
    const std::string report = readFile(out / "nimbrel_report_bulk.txt");
    EXPECT_TRUE(report.starts_with(kBanner + kTableHead +
                                   "/big                      API:BIG              YES\r\n\r\n" +
                                   fileSpaceHeading("/big") + kBackupScanHeading));
    EXPECT_TRUE(report.ends_with(" A\r\n" + closingSummary("bulk")))
        << report.substr(report.size() - std::min<std::size_t>(report.size(), 400));
    EXPECT_FALSE(fs::exists(out / "nimbrel_report_payroll.txt"));
}

// ---------------------------------------------------------------------------
// A thousand nodes in bounded memory.

// A server of `count` small nodes, n0000 and up, each with one DES-56
// backup, and the list of them all.
struct SmallFleet {
    std::string server;
    std::string list;
};

SmallFleet smallFleet(int count) {
    SmallFleet fleet{"admin id=ops password=" + kPassword + "\n", ""};
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(std::data(name), sizeof name, "n%04d", i);
        fleet.server += std::string("node name=") + std::data(name) +
                        "\nfilespace name=/fs type=API:S\nbackup enc=4\n";
        fleet.list += std::string(std::data(name)) + "\n";
    }
    return fleet;
}

// The peak memory of a run over `count` small nodes, whose table must end
// with `totals`.
long fleetPeakKiB(int count, const std::string& totals) {
    ScratchDir dir;
    const SmallFleet fleet = smallFleet(count);
    writeFile(dir.path() / "nodes.txt", fleet.list);
    const RunResult run = runProgram({"-o", "out", "ops", "*", "nodes.txt"},
                                     {.inventory = fleet.server,
                                      .workDir = dir.path(),
                                      .environment = {kPasswordSetting, kMeasuredMemorySetting},
                                      .program = kFleetProgram,
                                      .traced = false});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(run.out.ends_with(totals)) << run.out.substr(run.out.size() - 200);
    return run.peakMemoryKiB;
}

TEST(FleetMemoryTest, AThousandNodesNeedNoMoreThanTen) {
    const long ten = fleetPeakKiB(
        10, "\nTOTAL  10 ok                  10             10               0           0 B\n\n" +
                kSummariesInOut);
    const long thousand = fleetPeakKiB(
        1000,
        "\nTOTAL  1000 ok             1,000          1,000               0           0 B\n\n" +
            kSummariesInOut);
    RecordProperty("peak_kib_ten", std::to_string(ten));
    RecordProperty("peak_kib_thousand", std::to_string(thousand));
    // What the fleet keeps per node (its name, its result, a row of each
    // summary) is some hundred bytes: the plain build grows by about 1 MiB
    // from ten nodes to a thousand. The sanitizer's allocator adds redzones
    // and shadow to each small allocation, about 8 KiB per node.
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kSlackKiB = 16 * 1024;
#else
    constexpr long kSlackKiB = 8 * 1024;
#endif
    EXPECT_LE(thousand, ten + kSlackKiB)
        << "peak memory: " << ten << " KiB over ten nodes, " << thousand << " KiB over a thousand";
}

}  // namespace
}  // namespace nimbrel::testing
