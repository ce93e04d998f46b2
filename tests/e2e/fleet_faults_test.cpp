// nimbrel-fleet where something is in the way: standard output closed or
// full, odd files in the output folder, a node list without end, a node name
// that is not UTF-8, the password left where other users could read it, and
// the limits of the command line and the node list. Each case has its own
// small server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "support/fleet_cases.h"
#include "support/fleet_expected.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kName64(64, 'n');
const std::string kName50(50, 'w');
const std::string kPassword64(64, 'p');

// "ledger" has one DES-56 backup; the others an empty file space each.
// "café" is listed with its name in ISO 8859-1, byte 0xE9.
const std::string kServer = "admin id=ops password=" + kPassword +
                            "\n"
                            "admin id=long password=" +
                            kPassword64 +
                            "\n"
                            "node name=ledger\n"
                            "filespace name=/S type=API:S\n"
                            "backup hl=/a ll=/b idlo=11 enc=4\n"
                            "node name=" +
                            kName64 +
                            "\n"
                            "filespace name=/L type=API:L\n"
                            "node name=\"back\\\\slash\"\n"
                            "filespace name=/B type=API:B\n"
                            "node name=" +
                            kName50 +
                            "\n"
                            "filespace name=/W type=API:W\n"
                            "node name=\"caf\\u00E9\"\n"
                            "filespace name=/C type=API:C\n";

const std::string kLedgerRow =
    "ledger\tok\t\t1\t1\t0\tnimbrel_report_ledger.txt\t1\t0\t0\t0\t0" + kRan + "\t0\t0\tno\n";
const std::string kLedgerFileSpace = "ledger\t/S\tAPI:S\tYES\t1\t0\t1\t0\t0\t0\tyes\t0\t0\n";
const std::string kLedgerTable =
    "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
    "ledger  ok                      1              1               0           0 B\n"
    "TOTAL   1 ok                    1              1               0           0 B\n"
    "\n" +
    kSummariesInOut;

// A run of the fleet on the server, with the node list in nodes.txt.
RunCase fleetCase(std::string name, std::vector<std::string> args, const std::string& list) {
    return fleetCaseOn(kServer, std::move(name), std::move(args), list);
}

RunCase withArrangement(RunCase c, std::function<void(const fs::path&)> arrange) {
    c.prepare = [prepare = c.prepare, arrange](const fs::path& dir) {
        prepare(dir);
        fs::create_directory(dir / "out");
        arrange(dir / "out");
    };
    return c;
}

// ---------------------------------------------------------------------------
// Standard output that takes nothing: the run does its work, and then says
// on standard error that the table (or text) was lost, with status 1.

RunCase withStandardOutput(RunCase c, StdoutState state, std::string path, std::string err,
                           int status) {
    c.stdoutState = state;
    c.stdoutPath = std::move(path);
    c.console.reset();
    c.err = std::move(err);
    c.status = status;
    return c;
}

class FleetLostOutputTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FleetLostOutputTest, SaysSoAndFails) {
    checkCase(GetParam());
}

const std::string kClosed = "nimbrel-fleet: cannot write to standard output: Bad file descriptor\n";
const std::string kFull =
    "nimbrel-fleet: cannot write to standard output: No space left on device\n";

RunCase summariesKept(RunCase c) {
    c.files = {{kNodeSummaryFile, kNodeHeader + kLedgerRow},
               {kFileSpaceSummaryFile, kFileSpaceHeader + kLedgerFileSpace}};
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FleetLostOutputTest,
    ::testing::Values(summariesKept(withStandardOutput(
                          fleetCase("closed", {"-o", "out", "ops", "*", "nodes.txt"}, "ledger\n"),
                          StdoutState::Closed, "", kClosed, 1)),
                      summariesKept(withStandardOutput(
                          fleetCase("full", {"-o", "out", "ops", "*", "nodes.txt"}, "ledger\n"),
                          StdoutState::File, "/dev/full", kFull, 1)),
                      withStandardOutput(fleetCase("version_closed", {"--version"}, ""),
                                         StdoutState::Closed, "", kClosed, 1),
                      withStandardOutput(fleetCase("version_full", {"--version"}, ""),
                                         StdoutState::File, "/dev/full", kFull, 1),
                      withStandardOutput(fleetCase("help_closed", {"--help"}, ""),
                                         StdoutState::Closed, "", kClosed, 1)),
    CaseName());

// ---------------------------------------------------------------------------
// Files in the output folder that the node must not use as they are.

// A run of "ledger" alone that ends with the node failed for `message`.
RunCase ledgerFailed(std::string name, std::vector<std::string> args,
                     std::function<void(const fs::path&)> arrange, const std::string& message,
                     int backup, bool fileSpaceRows = true) {
    RunCase c = withArrangement(fleetCase(std::move(name), std::move(args), "ledger\n"),
                                std::move(arrange));
    const std::string counts = backup < 0 ? "\t\t" : "1\t1\t0";
    const std::string volume = backup < 0 ? "\t\t\t\t" : "1\t0\t0\t0\t0";
    const std::string stateBytes = backup < 0 ? kNoStateBytes : "\t0\t0\tno";
    c.status = 1;
    c.files = {
        {kNodeSummaryFile, kNodeHeader + "ledger\tfailed\t" + message + "\t" + counts +
                               "\tnimbrel_report_ledger.txt\t" + volume + kRan + stateBytes + "\n"},
        {kFileSpaceSummaryFile,
         kFileSpaceHeader + (fileSpaceRows ? kLedgerFileSpace : std::string())}};
    // The reason under the table; a node that failed before its counts
    // were complete is left out of the totals.
    c.console =
        backup < 0
            ? "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "ledger  failed                                                                \n"
              "TOTAL   1 failed                0              0               0           0 B\n"
              "\n"
              "ledger: " +
                  message +
                  "\n"
                  "The totals leave out 1 node whose counts are not complete.\n"
            : "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "ledger  failed                  1              1               0           0 B\n"
              "TOTAL   1 failed                1              1               0           0 B\n"
              "\n"
              "ledger: " +
                  message + "\n";
    *c.console += kSummariesInOut;
    return c;
}

const std::vector<std::string> kVerbose = {"-v", "-o", "out", "ops", "*", "nodes.txt"};
const std::vector<std::string> kBrief = {"-o", "out", "ops", "*", "nodes.txt"};

void symlinkTo(const fs::path& target, const fs::path& link) {
    fs::create_symlink(target, link);
}

class FleetOutputFolderTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FleetOutputFolderTest, FailsTheNodeWithItsReason) {
    checkCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FleetOutputFolderTest,
    ::testing::Values(
        // The report would write over the rows, or they over the report.
        ledgerFailed(
            "backup_detail_linked_to_the_report", kVerbose,
            [](const fs::path& out) {
                symlinkTo("nimbrel_report_ledger.txt", out / "nimbrel_bkup_detail_ledger.txt");
            },
            "ERROR: Unable to open file nimbrel_bkup_detail_ledger.txt for output, Same file as "
            "standard output",
            1),
        ledgerFailed(
            "archive_detail_hard_link_of_the_report", kVerbose,
            [](const fs::path& out) {
                writeFile(out / "nimbrel_report_ledger.txt", "an earlier report\n");
                fs::create_hard_link(out / "nimbrel_report_ledger.txt",
                                     out / "nimbrel_arch_detail_ledger.txt");
            },
            "ERROR: Unable to open file nimbrel_arch_detail_ledger.txt for output, Same file as "
            "standard output",
            1),
        // Both refused: the message is the backup file's.
        ledgerFailed(
            "both_detail_names_folders", kVerbose,
            [](const fs::path& out) {
                fs::create_directory(out / "nimbrel_bkup_detail_ledger.txt");
                fs::create_directory(out / "nimbrel_arch_detail_ledger.txt");
            },
            "ERROR: Unable to open file nimbrel_bkup_detail_ledger.txt for output, Permission "
            "denied",
            1),
        ledgerFailed(
            "report_linked_to_dev_full", kBrief,
            [](const fs::path& out) { symlinkTo("/dev/full", out / "nimbrel_report_ledger.txt"); },
            "cannot write nimbrel_report_ledger.txt: No space left on device", 1),
        ledgerFailed(
            "report_a_folder", kBrief,
            [](const fs::path& out) { fs::create_directory(out / "nimbrel_report_ledger.txt"); },
            "cannot write nimbrel_report_ledger.txt: Is a directory", -1, false)),
    CaseName());

// Whether the process `pid`, a child not yet waited for, has ended.
bool ended(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

// A report that is a FIFO nobody reads: the node must not wait for a
// reader. Should it wait all the same, the test becomes the reader after
// ten seconds, so that the run ends (and fails the test) instead of hanging.
TEST(FleetOutputFolderTest, AReportFifoWithoutAReaderIsRefusedAtOnce) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const fs::path fifo = out / "nimbrel_report_ledger.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    bool waited = false;
    const RunResult run = runProgram(
        kBrief, {.inventory = kServer,
                 .workDir = dir.path(),
                 .environment = {kPasswordSetting},
                 .program = kFleetProgram,
                 .traced = false,
                 .whileRunning = [&](pid_t pid) {
                     const auto deadline =
                         std::chrono::steady_clock::now() + std::chrono::seconds(10);
                     while (!ended(pid) && std::chrono::steady_clock::now() < deadline) {
                         std::this_thread::sleep_for(std::chrono::milliseconds(10));
                     }
                     if (!ended(pid)) {
                         waited = true;
                         const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
                         while (!ended(pid)) {
                             char chunk[4096];
                             if (::read(reader, std::data(chunk), sizeof chunk) <= 0) {
                                 std::this_thread::sleep_for(std::chrono::milliseconds(10));
                             }
                         }
                         ::close(reader);
                     }
                 }});
    EXPECT_FALSE(waited) << "the node waited for a reader of its report";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(maskedNodeSummary(readFile(dir.path() / kNodeSummaryFile)),
              kNodeHeader +
                  "ledger\tfailed\tcannot write nimbrel_report_ledger.txt: No such device or "
                  "address\t\t\t\tnimbrel_report_ledger.txt\t\t\t\t\t" +
                  kRan + kNoStateBytes + "\n");
    EXPECT_EQ(readFile(dir.path() / kFileSpaceSummaryFile), kFileSpaceHeader);
}

// A FIFO with a reader is not a file either; the reader is kept open
// for the whole run and gets nothing.
TEST(FleetOutputFolderTest, AReportFifoWithAReaderIsRefused) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const fs::path fifo = out / "nimbrel_report_ledger.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const RunResult run = runProgram(kBrief, {.inventory = kServer,
                                              .workDir = dir.path(),
                                              .environment = {kPasswordSetting},
                                              .program = kFleetProgram,
                                              .traced = false});
    char byte = 0;
    EXPECT_LE(::read(reader, &byte, 1), 0);
    ::close(reader);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(maskedNodeSummary(readFile(dir.path() / kNodeSummaryFile)),
              kNodeHeader +
                  "ledger\tfailed\tcannot write nimbrel_report_ledger.txt: not a regular file or "
                  "a character device\t\t\t\tnimbrel_report_ledger.txt\t\t\t\t\t" +
                  kRan + kNoStateBytes + "\n");
}

// The node's report holds the refusal and is whole, and the detail file
// that was refused is still the report, not rows.
TEST(FleetOutputFolderTest, TheReportStaysWholeBesideALinkedDetailFile) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    symlinkTo("nimbrel_report_ledger.txt", out / "nimbrel_bkup_detail_ledger.txt");
    const RunResult run = runProgram(kVerbose, {.inventory = kServer,
                                                .workDir = dir.path(),
                                                .environment = {kPasswordSetting},
                                                .program = kFleetProgram,
                                                .traced = false});
    EXPECT_EQ(run.status, 1);
    const std::string report = readFile(out / "nimbrel_report_ledger.txt");
    EXPECT_TRUE(report.starts_with(
        "\r\n******************************************************************\r\n"))
        << report;
    EXPECT_NE(report.find("ERROR: Unable to open file nimbrel_bkup_detail_ledger.txt for output, "
                          "Same file as standard output\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("FILE SPACE NAME\tHL NAME"), std::string::npos) << report;
    EXPECT_TRUE(
        report.ends_with("Detailed archive object information written to: "
                         "nimbrel_arch_detail_ledger.txt\r\n"))
        << report;
}

// A umask that makes every file and folder the run creates read-only: the
// node's file spaces travel in its record on the pipe, not in a file of
// its own, so none of its rows is lost and the run ends cleanly.
TEST(FleetOutputFolderTest, AReadOnlyUmaskLosesNoRow) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    fs::create_directory(dir.path() / "out");
    const RunResult run = runProgram(kBrief, {.inventory = kServer,
                                              .workDir = dir.path(),
                                              .environment = {kPasswordSetting},
                                              .program = kFleetProgram,
                                              .honourPermissions = true,
                                              .traced = false,
                                              .beforeExec = [] { ::umask(0222); }});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(maskedNodeSummary(readFile(dir.path() / kNodeSummaryFile)), kNodeHeader + kLedgerRow);
    EXPECT_EQ(readFile(dir.path() / kFileSpaceSummaryFile), kFileSpaceHeader + kLedgerFileSpace);
}

// ---------------------------------------------------------------------------
// The node list: a line too long for a name is refused as it comes.

TEST(FleetNodeListTest, AnEndlessLineIsRefusedAtOnce) {
    ScratchDir dir;
    const RunResult run =
        runProgram({"-o", "out", "ops", "*", "/dev/zero"},
                   {.inventory = kServer,
                    .workDir = dir.path(),
                    // The sanitizer's allocator stops at this size where the plain
                    // build's address space limit does.
                    .environment = {kPasswordSetting, "ASAN_OPTIONS=malloc_limit_mb=300"},
                    .program = kFleetProgram,
                    .beforeExec = [] {
#if !defined(__SANITIZE_ADDRESS__)
                        const rlimit limit{300000L * 1024, 300000L * 1024};
                        ::setrlimit(RLIMIT_AS, &limit);
#endif
                    }});
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "nimbrel-fleet: /dev/zero:1: the node name cannot exceed 64 characters\n");
    EXPECT_EQ(run.trace, std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// The limits of the command line and the node list.

// A run of one node that ends cleanly with `table`.
RunCase accepted(std::string name, std::vector<std::string> args, const std::string& list,
                 const std::string& table) {
    RunCase c = fleetCase(std::move(name), std::move(args), list);
    c.console = table;
    return c;
}

RunCase refused(std::string name, std::vector<std::string> args, std::string err) {
    RunCase c = fleetCase(std::move(name), std::move(args), "ledger\n");
    c.traced = true;
    c.console = "";
    c.err = std::move(err);
    c.status = 255;
    c.folder = Listing{{"nodes.txt", file("ledger\n")}};
    return c;
}

RunCase withPassword(RunCase c, const std::string& password) {
    c.environment = {"NIMBREL_PASSWORD=" + password};
    return c;
}

// The node column stops growing at 40 characters.
const std::string kTableOf64 =
    "NODE                                      STATUS        FILE SPACES  DES-56 BACKUP  "
    "DES-56 ARCHIVE  DES-56 BYTES\n" +
    kName64 +
    "  ok                      1              0               0           0 B\n"
    "TOTAL                                     1 ok                    1              0   "
    "            0           0 B\n"
    "\n" +
    kSummariesInOut;

class FleetLimitsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FleetLimitsTest, TakesWhatFitsAndRefusesWhatDoesNot) {
    checkCase(GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FleetLimitsTest,
    ::testing::Values(
        accepted("tab_alone_is_a_blank_line", {"-o", "out", "ops", "*", "nodes.txt"},
                 "\t\nledger\n", kLedgerTable),
        accepted("name_of_64_bytes", {"-o", "out", "ops", "*", "nodes.txt"}, kName64 + "\n",
                 kTableOf64),
        withPassword(accepted("password_of_64_bytes", {"-o", "out", "long", "*", "nodes.txt"},
                              "ledger\n", kLedgerTable),
                     kPassword64),
        accepted("jobs_256", {"--jobs", "256", "-o", "out", "ops", "*", "nodes.txt"}, "ledger\n",
                 kLedgerTable),
        refused("jobs_with_a_plus", {"--jobs", "+2", "-o", "out", "ops", "*", "nodes.txt"},
                "nimbrel-fleet: invalid number of jobs: '+2' (from 1 to 256)\n" + kUsageHint),
        refused("jobs_257", {"--jobs=257", "-o", "out", "ops", "*", "nodes.txt"},
                "nimbrel-fleet: invalid number of jobs: '257' (from 1 to 256)\n" + kUsageHint),
        refused("extra_operand", {"-o", "out", "ops", "*", "nodes.txt", "more", "again"},
                "nimbrel-fleet: extra operand 'more'\n" + kUsageHint),
        refused("admin_id_of_65_bytes", {"-o", "out", std::string(65, 'a'), "*", "nodes.txt"},
                "nimbrel-fleet: the admin ID cannot exceed 64 characters\n" + kUsageHint)),
    CaseName());

// ---------------------------------------------------------------------------
// The summaries and the table.

class FleetNameFormsTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FleetNameFormsTest, ShowsTheNameInEveryColumn) {
    checkCase(GetParam());
}

RunCase named(std::string name, const std::string& list, std::string table, std::string nodeSummary,
              std::string fileSpaceSummary) {
    RunCase c = fleetCase(std::move(name), {"-o", "out", "ops", "*", "nodes.txt"}, list);
    c.console = std::move(table);
    c.files = {{kNodeSummaryFile, kNodeHeader + nodeSummary},
               {kFileSpaceSummaryFile, kFileSpaceHeader + fileSpaceSummary}};
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Runs, FleetNameFormsTest,
    ::testing::Values(
        // Every field UTF-8: the report file's name as the node's, though
        // the file on disk is named with the byte 0xE9.
        named(
            "not_utf8", "caf\xE9\n",
            "NODE   STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
            "caf\xC3\xA9   ok                      1              0               0           0 B\n"
            "TOTAL  1 ok                    1              0               0           0 B\n"
            "\n" +
                kSummariesInOut,
            "caf\xC3\xA9\tok\t\t1\t0\t0\tnimbrel_report_caf\xC3\xA9.txt\t0\t0\t0\t0\t0" + kRan +
                "\t0\t0\tno\n",
            "caf\xC3\xA9\t/C\tAPI:C\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n"),
        named(
            "backslash", "back\\slash\n",
            "NODE         STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
            "back\\\\slash  ok                      1              0               0           0 "
            "B\n"
            "TOTAL        1 ok                    1              0               0           0 B\n"
            "\n" +
                kSummariesInOut,
            "back\\\\slash\tok\t\t1\t0\t0\tnimbrel_report_back\\\\slash.txt\t0\t0\t0\t0\t0" + kRan +
                "\t0\t0\tno\n",
            "back\\\\slash\t/B\tAPI:B\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n"),
        // Wider than the column's cap of 40: the column stays at 40 and
        // the name is shown whole.
        named("longer_than_the_column", kName50 + "\nledger\n",
              "NODE                                      STATUS        FILE SPACES  DES-56 BACKUP  "
              "DES-56 ARCHIVE  DES-56 BYTES\n" +
                  kName50 +
                  "  ok                      1              0               0           0 B\n"
                  "ledger                                    ok                      1            "
                  "  1               0           0 B\n"
                  "TOTAL                                     2 ok                    2            "
                  "  1               0           0 B\n"
                  "\n" +
                  kSummariesInOut,
              kName50 + "\tok\t\t1\t0\t0\tnimbrel_report_" + kName50 + ".txt\t0\t0\t0\t0\t0" +
                  kRan + "\t0\t0\tno\n" + kLedgerRow,
              kName50 + "\t/W\tAPI:W\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n" + kLedgerFileSpace)),
    CaseName());

// The node's message names its report file in the same form.
TEST(FleetNameFormsTest, AMessageNamesTheReportAsTheSummaryDoes) {
    RunCase c = withArrangement(fleetCase("message", kBrief, "caf\xE9\n"), [](const fs::path& out) {
        fs::create_directory(out / "nimbrel_report_caf\xE9.txt");
    });
    c.status = 1;
    c.files = {
        {kNodeSummaryFile, kNodeHeader +
                               "caf\xC3\xA9\tfailed\tcannot write nimbrel_report_caf\xC3\xA9.txt: "
                               "Is a directory\t\t\t\tnimbrel_report_caf\xC3\xA9.txt\t\t\t\t\t" +
                               kRan + kNoStateBytes + "\n"}};
    checkCase(c);
}

TEST(FleetNameFormsTest, TheReportOfANameNotUtf8IsNamedWithItsBytes) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "caf\xE9\n");
    const RunResult run = runProgram(kBrief, {.inventory = kServer,
                                              .workDir = dir.path(),
                                              .environment = {kPasswordSetting},
                                              .program = kFleetProgram,
                                              .traced = false});
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(fs::exists(dir.path() / "out" / "nimbrel_report_caf\xE9.txt"));
}

// ---------------------------------------------------------------------------
// The password: out of the environment once read, and its bytes overwritten
// where /proc/PID/environ shows them, in the fleet and in every node.

TEST(FleetPasswordEnvironmentTest, IsGoneAndOverwrittenInTheFleetAndEachNode) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n" + kName64 + "\n");
    // The fleet's first call comes after the password was read; each node's
    // sign-on is its first call of hvnInitEx.
    const std::string server = kServer +
                               "environ op=hvnGetLibraryVersion call=1 name=NIMBREL_PASSWORD\n"
                               "environ op=hvnInitEx call=1 name=NIMBREL_PASSWORD\n";
    const RunResult run = runProgram({"-j", "2", "-o", "out", "ops", "*", "nodes.txt"},
                                     {.inventory = server,
                                      .workDir = dir.path(),
                                      .environment = {kPasswordSetting},
                                      .program = kFleetProgram});
    EXPECT_EQ(run.status, 0);
    const std::string hidden =
        "environ name=NIMBREL_PASSWORD env=(null) proc=" + std::string(kPassword.size(), 'x');
    std::vector<std::string> lines;
    std::copy_if(run.trace.begin(), run.trace.end(), std::back_inserter(lines),
                 [](const std::string& line) { return line.starts_with("environ "); });
    EXPECT_EQ(lines, std::vector<std::string>(3, hidden));
}

}  // namespace
}  // namespace nimbrel::testing
