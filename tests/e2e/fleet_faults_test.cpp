// nimbrel-fleet where something is in the way: standard output closed or
// full, odd files in the output folder, a node list without end, a node name
// that is not UTF-8, a baseline or a journal that is no file, links planted
// where the scratch files and the lock go, control characters meant to
// steer a terminal, the password left where other users could read it, and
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
#include "support/waits.h"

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
                            "filespace name=/C type=API:C\n"
                            // 東京, as the node's process widens its UTF-8 bytes
                            "node name=\"\\u00E6\\u009D\\u00B1\\u00E4\\u00BA\\u00AC\"\n"
                            "filespace name=/T type=API:T\n";

const std::string kLedgerRow =
    "ledger\tok\t\t1\t1\t0\tnimbrel_report_ledger.txt\t1\t0\t0\t0\t0" + kRan + "\t0\t0\tno\t1\n";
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
    const std::string stateBytes = backup < 0 ? kNoStateBytes : "\t0\t0\tno\t1";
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
            "ERROR: Unable to open file nimbrel_bkup_detail_ledger.txt for output, Symbolic link, "
            "followed only to a character device",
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

// A node whose library set-up fails in its own process: its row, and its
// member of the document, carry the set-up's message and return code.
TEST(FleetOutputFolderTest, ASetUpThatFailsInANodeIsItsFailure) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const RunResult run =
        runProgram(kBrief, {.inventory = kServer + "fail op=hvnSetUp call=1 rc=406\n",
                            .workDir = dir.path(),
                            .environment = {kPasswordSetting},
                            .program = kFleetProgram,
                            .traced = false});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(maskedNodeSummary(readFile(dir.path() / kNodeSummaryFile)),
              kNodeHeader +
                  "ledger\tfailed\tError in hvnSetUp rcMsg=HVNSIM: return code 406\t\t\t\t"
                  "nimbrel_report_ledger.txt\t\t\t\t\t" +
                  kRan + "406" + kNoStateBytes + "\n");
    const std::string document = readFile(dir.path() / "out/nimbrel_fleet.json");
    EXPECT_NE(document.find("\"message\": \"Error in hvnSetUp rcMsg=HVNSIM: return code 406\""),
              std::string::npos)
        << document;
    EXPECT_NE(document.find("\"rc\": 406"), std::string::npos) << document;
}

// A report file longer than the new report, left by someone (a folder
// without a journal, so nothing removes it first): it holds only this
// run's bytes afterwards.
TEST(FleetOutputFolderTest, ALongerReportLeftThereHoldsOnlyThisRunsBytes) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    fs::create_directory(dir.path() / "out");
    const std::string old(200000, 'x');
    writeFile(dir.path() / "out/nimbrel_report_ledger.txt", old);
    const RunResult run = runProgram(kBrief, {.inventory = kServer,
                                              .workDir = dir.path(),
                                              .environment = {kPasswordSetting},
                                              .program = kFleetProgram,
                                              .traced = false});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, kLedgerTable);
    const std::string report = readFile(dir.path() / "out/nimbrel_report_ledger.txt");
    EXPECT_LT(report.size(), 4096U);
    EXPECT_EQ(report.find('x'), std::string::npos);
    EXPECT_TRUE(report.ends_with("\r\n")) << report;
}

// A node whose report cannot take its file space rows, under a file-size
// limit of 32 KiB that the summaries fit in (forty file spaces of long
// names, which the report shows thrice and every summary once, make a
// report of some 41 KiB and a document of some 25 KiB): the node fails
// with the reason.
TEST(FleetOutputFolderTest, AReportPastTheFileSizeLimitFailsTheNode) {
    std::string server = "admin id=ops password=" + kPassword + "\nnode name=ledger\n";
    for (int i = 1; i <= 40; ++i) {
        server += "filespace name=/fs" + std::to_string(i) + "/" + std::string(190, 'a') +
                  " type=API:X\n";
    }
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const RunResult run = runProgram(kBrief, {.inventory = server,
                                              .workDir = dir.path(),
                                              .environment = {kPasswordSetting},
                                              .program = kFleetProgram,
                                              .traced = false,
                                              .beforeExec = [] {
                                                  const rlimit limit{32768, 32768};
                                                  ::setrlimit(RLIMIT_FSIZE, &limit);
                                              }});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "ledger  failed                 40              0               0           0 B\n"
              "TOTAL   1 failed               40              0               0           0 B\n"
              "\n"
              "ledger: cannot write nimbrel_report_ledger.txt: File too large\n" +
                  kSummariesInOut);
    EXPECT_EQ(maskedNodeSummary(readFile(dir.path() / kNodeSummaryFile)),
              kNodeHeader +
                  "ledger\tfailed\tcannot write nimbrel_report_ledger.txt: File too large\t40\t0"
                  "\t0\tnimbrel_report_ledger.txt\t0\t0\t0\t0\t0" +
                  kRan + "\t0\t0\tno\t0\n");
}

// Whether the process `pid`, a child not yet waited for, has ended.
bool ended(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || stat.compare(close, 3, ") Z") == 0;
}

// Watches a run that must not wait on the FIFO `fifo`: should it wait all
// the same, after ten seconds the test opens the FIFO for writing and
// closes it again, so that the run goes on (and fails the test) instead of
// hanging. `waited` tells whether it had to.
std::function<void(pid_t)> freeingFifo(const fs::path& fifo, bool& waited) {
    return [fifo, &waited](pid_t pid) {
        if (!within(std::chrono::seconds(10), [pid] { return ended(pid); })) {
            waited = true;
            const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0) {
                ::close(writer);
            }
        }
    };
}

// Should a device be read to its end all the same, the run ends for want
// of memory, not after the whole of the machine's: the sanitizer's
// allocator stops at this size where the plain build's address space
// limit does.
void boundMemory(RunOptions& options) {
    options.environment.push_back("ASAN_OPTIONS=malloc_limit_mb=300");
    options.beforeExec = [] {
#if !defined(__SANITIZE_ADDRESS__)
        const rlimit limit{300000L * 1024, 300000L * 1024};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
    };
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
                          "Symbolic link, followed only to a character device\r\n"),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("FILE SPACE NAME\tHL NAME"), std::string::npos) << report;
    EXPECT_TRUE(
        report.ends_with("Detailed archive object information written to: "
                         "nimbrel_arch_detail_ledger.txt\r\n"))
        << report;
}

// A symbolic link that someone put in the output folder under the name of a
// node's file: nothing is written or created through it, unless it leads to
// a character device (/dev/null), which holds nothing to lose.
TEST(FleetOutputFolderTest, WritesNothingThroughALinkItDidNotMake) {
    const std::string kRefused = "a symbolic link, followed only to a character device";
    const std::string kRowsRefused =
        ": Unable to open file FILE for output, Symbolic link, followed only to a character device";
    struct Case {
        const char* name;
        bool verbose;
        const char* file;     // the name in the output folder
        const char* target;   // where its link leads
        std::string message;  // the node's, in the table; empty: the node is ok
    };
    const std::vector<Case> cases = {
        {"report to a file outside", false, "nimbrel_report_ledger.txt", "../outside.txt",
         "cannot write nimbrel_report_ledger.txt: " + kRefused},
        {"report to no file", false, "nimbrel_report_ledger.txt", "../made.txt",
         "cannot write nimbrel_report_ledger.txt: " + kRefused},
        {"backup rows to a file outside", true, "nimbrel_bkup_detail_ledger.txt", "../outside.txt",
         "ERROR" + kRowsRefused},
        {"archive rows to no file", true, "nimbrel_arch_detail_ledger.txt", "../made.txt",
         "ERROR" + kRowsRefused},
        {"report to /dev/null", false, "nimbrel_report_ledger.txt", "/dev/null", ""},
        {"backup rows to /dev/null", true, "nimbrel_bkup_detail_ledger.txt", "/dev/null", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", "ledger\n");
        writeFile(dir.path() / "outside.txt", "not the fleet's\n");
        fs::create_directory(dir.path() / "out");
        fs::create_symlink(c.target, dir.path() / "out" / c.file);
        const RunResult run =
            runProgram(c.verbose ? kVerbose : kBrief, {.inventory = kServer,
                                                       .workDir = dir.path(),
                                                       .environment = {kPasswordSetting},
                                                       .program = kFleetProgram,
                                                       .traced = false});
        std::string message = c.message;
        if (const std::size_t at = message.find("FILE"); at != std::string::npos) {
            message.replace(at, 4, c.file);
        }
        EXPECT_EQ(run.status, message.empty() ? 0 : 1) << run.out;
        EXPECT_EQ(run.err, "");
        if (!message.empty()) {
            EXPECT_NE(run.out.find("\nledger: " + message + "\n"), std::string::npos) << run.out;
        }
        EXPECT_EQ(readFile(dir.path() / "outside.txt"), "not the fleet's\n");
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "made.txt")));
        EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir.path() / "out" / c.file)));
    }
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
    RunOptions options{.inventory = kServer,
                       .workDir = dir.path(),
                       .environment = {kPasswordSetting},
                       .program = kFleetProgram};
    boundMemory(options);
    const RunResult run = runProgram({"-o", "out", "ops", "*", "/dev/zero"}, options);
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

// A node list refused before the library is asked anything.
RunCase refusedList(std::string name, const std::string& list, std::string err) {
    RunCase c = refused(std::move(name), {"-o", "out", "ops", "*", "nodes.txt"}, std::move(err));
    c.prepare = [list](const fs::path& dir) { writeFile(dir / "nodes.txt", list); };
    c.folder = Listing{{"nodes.txt", file(list)}};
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
        // One operand too many is as many too many: the node list is not
        // read from standard input instead.
        refused("four_operands", {"-o", "out", "ops", "*", "nodes.txt", "more"},
                "nimbrel-fleet: extra operand 'more'\n" + kUsageHint),
        refused("admin_id_of_65_bytes", {"-o", "out", std::string(65, 'a'), "*", "nodes.txt"},
                "nimbrel-fleet: the admin ID cannot exceed 64 characters\n" + kUsageHint),
        // Both would be "caf\u00e9" in every output, one node in a comparison.
        refusedList("two_spellings_of_one_name", "caf\xE9\ncaf\xC3\xA9\n",
                    "nimbrel-fleet: nodes.txt:2: the node name is written \"caf\xC3\xA9\" in the "
                    "outputs, as the other spelling on line 1 is\n")),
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
                "\t0\t0\tno\t0\n",
            "caf\xC3\xA9\t/C\tAPI:C\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n"),
        // A UTF-8 byte order mark before the first name is dropped: the
        // node is the server's "ledger", not an unknown one.
        named("byte_order_mark", "\xEF\xBB\xBFledger\r\n", kLedgerTable, kLedgerRow,
              kLedgerFileSpace),
        // Wide characters take two columns each: the rows line up under
        // the headings.
        named("wide_characters", "\xE6\x9D\xB1\xE4\xBA\xAC\nledger\n",
              "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "\xE6\x9D\xB1\xE4\xBA\xAC    ok                      1              0               0"
              "           0 B\n"
              "ledger  ok                      1              1               0           0 B\n"
              "TOTAL   2 ok                    2              1               0           0 B\n"
              "\n" +
                  kSummariesInOut,
              "\xE6\x9D\xB1\xE4\xBA\xAC\tok\t\t1\t0\t0\tnimbrel_report_\xE6\x9D\xB1\xE4\xBA\xAC.txt"
              "\t0\t0\t0\t0\t0" +
                  kRan + "\t0\t0\tno\t0\n" + kLedgerRow,
              "\xE6\x9D\xB1\xE4\xBA\xAC\t/T\tAPI:T\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n" +
                  kLedgerFileSpace),
        named(
            "backslash", "back\\slash\n",
            "NODE         STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
            "back\\\\slash  ok                      1              0               0           0 "
            "B\n"
            "TOTAL        1 ok                    1              0               0           0 B\n"
            "\n" +
                kSummariesInOut,
            "back\\\\slash\tok\t\t1\t0\t0\tnimbrel_report_back\\\\slash.txt\t0\t0\t0\t0\t0" + kRan +
                "\t0\t0\tno\t0\n",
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
                  kRan + "\t0\t0\tno\t0\n" + kLedgerRow,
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

RunOptions fleetOptions(const fs::path& dir) {
    return {.inventory = kServer,
            .workDir = dir,
            .environment = {kPasswordSetting},
            .program = kFleetProgram,
            .traced = false};
}

// ---------------------------------------------------------------------------
// A baseline's summary or the journal that is not a regular file is refused
// at once: no wait on a FIFO (with the output folder locked), no read of a
// device without end.

TEST(FleetReadsOnlyFilesTest, ABaselineFifoIsRefusedAtOnce) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    fs::create_directory(dir.path() / "base");
    const fs::path fifo = dir.path() / "base" / "nimbrel_fleet_nodes.tsv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    bool waited = false;
    RunOptions options = fleetOptions(dir.path());
    options.whileRunning = freeingFifo(fifo, waited);
    const RunResult run =
        runProgram({"--compare=base", "-o", "out", "ops", "*", "nodes.txt"}, options);
    EXPECT_FALSE(waited) << "the fleet waited for a writer of the baseline";
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv: not a regular "
              "file\n");
    // Refused before the output folder was made.
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST(FleetReadsOnlyFilesTest, ABaselineLinkedToADeviceIsNotRead) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    fs::create_directory(dir.path() / "base");
    writeFile(
        dir.path() / "base" / "nimbrel_fleet_nodes.tsv",
        kNodeHeader +
            "ledger\tok\t\t1\t1\t0\tnimbrel_report_ledger.txt\t1\t0\t0\t0\t0\t\t\t\t0\t0\tno\t1\n");
    fs::create_symlink("/dev/zero", dir.path() / "base" / "nimbrel_fleet_filespaces.tsv");
    RunOptions options = fleetOptions(dir.path());
    boundMemory(options);
    const RunResult run =
        runProgram({"--compare=base", "-o", "out", "ops", "*", "nodes.txt"}, options);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "nimbrel-fleet: cannot compare with base/nimbrel_fleet_filespaces.tsv: not a regular "
              "file\n");
}

// The journal that --resume reads: refused at once with a message, the run
// refused before any node starts and nothing in the folder touched.
TEST(FleetReadsOnlyFilesTest, AJournalFifoIsRefusedAtOnce) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    fs::create_directory(dir.path() / "out");
    const fs::path fifo = dir.path() / "out" / "nimbrel_fleet_journal.tsv";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    bool waited = false;
    RunOptions options = fleetOptions(dir.path());
    options.whileRunning = freeingFifo(fifo, waited);
    const RunResult run = runProgram({"--resume", "-o", "out", "ops", "*", "nodes.txt"}, options);
    EXPECT_FALSE(waited) << "the fleet waited for a writer of the journal";
    EXPECT_EQ(run.err,
              "nimbrel-fleet: cannot read out/nimbrel_fleet_journal.tsv: not a regular file; "
              "nothing was removed: move the journal away to run afresh\n");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
}

TEST(FleetReadsOnlyFilesTest, AJournalLinkedToADeviceIsNotRead) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    fs::create_directory(dir.path() / "out");
    fs::create_symlink("/dev/zero", dir.path() / "out" / "nimbrel_fleet_journal.tsv");
    RunOptions options = fleetOptions(dir.path());
    boundMemory(options);
    const RunResult run = runProgram({"--resume", "-o", "out", "ops", "*", "nodes.txt"}, options);
    EXPECT_EQ(run.err,
              "nimbrel-fleet: cannot read out/nimbrel_fleet_journal.tsv: not a regular file; "
              "nothing was removed: move the journal away to run afresh\n");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
}

// ---------------------------------------------------------------------------
// Links planted where the fleet's scratch files go are not followed: the
// file outside the folder keeps its bytes, the summaries and the journal
// are files of their own, and no scratch file is left.

TEST(FleetScratchFilesTest, APlantedLinkIsNotFollowed) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    writeFile(dir.path() / "outside.txt", "the user's own\n");
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    const std::vector<std::string> names = {"nimbrel_fleet_nodes.tsv",
                                            "nimbrel_fleet_filespaces.tsv", "nimbrel_fleet.json",
                                            "nimbrel_fleet_journal.tsv"};
    for (const std::string& name : names) {
        fs::create_symlink("../outside.txt", out / (name + ".new"));
    }
    const RunResult run =
        runProgram({"-o", "out", "ops", "*", "nodes.txt"}, fleetOptions(dir.path()));
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kLedgerTable);
    EXPECT_EQ(readFile(dir.path() / "outside.txt"), "the user's own\n");
    for (const std::string& name : names) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(out / name))) << name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(out / (name + ".new")))) << name;
    }
    EXPECT_EQ(maskedNodeSummary(readFile(out / "nimbrel_fleet_nodes.tsv")),
              kNodeHeader + kLedgerRow);
    EXPECT_EQ(readFile(out / "nimbrel_fleet_filespaces.tsv"), kFileSpaceHeader + kLedgerFileSpace);
}

// The folder's lock file is not opened through a link either: a link
// there refuses the run, and what it points at is not made.
TEST(FleetScratchFilesTest, ALinkInPlaceOfTheLockRefusesTheRun) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    fs::create_directory(dir.path() / "out");
    fs::create_symlink("../made-through-the-link", dir.path() / "out" / ".nimbrel-fleet.lock");
    const RunResult run =
        runProgram({"-o", "out", "ops", "*", "nodes.txt"}, fleetOptions(dir.path()));
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "nimbrel-fleet: cannot use the output folder out: Too many levels of symbolic "
              "links\n");
    EXPECT_FALSE(fs::exists(dir.path() / "made-through-the-link"));
}

// ---------------------------------------------------------------------------
// Control characters meant to steer a terminal reach it escaped: in the
// table, a node's name and the server's text; on standard error, a path.
// The summaries keep their own escaping (TABs and line ends alone).

// The text of an unknown node's refusal, with a sequence that would set the
// terminal window's title.
const std::string kTitleText = "text rc=9010 text=\"unknown \\x1B]0;pwned\\x07node\"\n";

TEST(FleetControlCharactersTest, TheTableShowsThemEscaped) {
    RunCase c = fleetCaseOn(kServer + kTitleText, "table", {"-o", "out", "ops", "*", "nodes.txt"},
                            "ledger\n\x1b[2Jwipe\n");
    c.status = 1;
    c.console =
        "NODE         STATUS          FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
        "ledger       ok                        1              1               0           0 B\n"
        "\\x1B[2Jwipe  failed                                                                  \n"
        "TOTAL        1 ok, 1 failed            1              1               0           0 B\n"
        "\n"
        "\\x1B[2Jwipe: nimbrel error in hvnInitEx. rcMsg=unknown \\x1B]0;pwned\\x07node\n"
        "The totals leave out 1 node whose counts are not complete.\n" +
        kSummariesInOut;
    checkCase(c);
}

TEST(FleetControlCharactersTest, AMessageShowsThemEscaped) {
    RunCase c = fleetCaseOn(
        kServer, "message",
        {"--compare=base\x1b]0;x\x07\x9b", "-o", "out", "ops", "*", "nodes.txt"}, "ledger\n");
    c.status = 255;
    c.console = "";
    c.err =
        "nimbrel-fleet: cannot compare with base\\x1B]0;x\\x07\\x9B/nimbrel_fleet_nodes.tsv: No "
        "such file or directory\n";
    checkCase(c);
}

// ---------------------------------------------------------------------------
// The password: out of the environment once read, and its bytes overwritten
// where /proc/PID/environ shows them, in the fleet and in every node; and
// none of those processes, which hold it, may be dumped (no core file, no
// debugger of the user attaching).

TEST(FleetPasswordEnvironmentTest, IsGoneAndOverwrittenInTheFleetAndEachNode) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n" + kName64 + "\n");
    // The fleet's first call comes after the password was read; each node's
    // sign-on is its first call of hvnInitEx.
    const std::string server = kServer +
                               "environ op=hvnGetLibraryVersion call=1 name=NIMBREL_PASSWORD\n"
                               "environ op=hvnInitEx call=1 name=NIMBREL_PASSWORD\n"
                               "dumpable op=hvnGetLibraryVersion call=1\n"
                               "dumpable op=hvnInitEx call=1\n";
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
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), "dumpable no"), 3);
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), "dumpable yes"), 0);
}

// ---------------------------------------------------------------------------
// --password-file: the first line of a file that only its owner may read or
// write; anything else is refused before the library is asked anything.

const std::string kPasswordFileUse = "--password-file=pw";

// The first line, without its CR LF, is the password, and NIMBREL_PASSWORD,
// wrong here, is not used but is gone from every process all the same.
TEST(FleetPasswordFileTest, TheFirstLineIsThePassword) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    writeFile(dir.path() / "pw", kPassword + "\r\nnot-the-password\n");
    fs::permissions(dir.path() / "pw", fs::perms::owner_read | fs::perms::owner_write);
    const RunResult run =
        runProgram({kPasswordFileUse, "-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = kServer + "environ op=hvnInitEx call=1 name=NIMBREL_PASSWORD\n",
                    .workDir = dir.path(),
                    .environment = {"NIMBREL_PASSWORD=wrong"},
                    .program = kFleetProgram});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kLedgerTable);
    EXPECT_NE(std::find(run.trace.begin(), run.trace.end(),
                        "environ name=NIMBREL_PASSWORD env=(null) proc=xxxxx"),
              run.trace.end());
}

// Through a symbolic link to a file of the owner alone, a file without a
// line end and one of the longest password: taken.
TEST(FleetPasswordFileTest, TakesALinkAndALastLineWithoutItsEnd) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string adminid;
        bool linked;
    };
    const Case cases[] = {
        {"through a link", kPassword + "\n", "ops", true},
        {"no line end", kPassword, "ops", false},
        {"64 bytes and CR LF", kPassword64 + "\r\n", "long", false},
        // A byte order mark, as some editors write one, is no part of it.
        {"a byte order mark", "\xEF\xBB\xBF" + kPassword + "\r\n", "ops", false},
        {"a mark before 64 bytes", "\xEF\xBB\xBF" + kPassword64 + "\n", "long", false},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", "ledger\n");
        const fs::path file = dir.path() / (c.linked ? "real" : "pw");
        writeFile(file, c.bytes);
        fs::permissions(file, fs::perms::owner_read);
        if (c.linked) {
            fs::create_symlink("real", dir.path() / "pw");
        }
        const RunResult run = runProgram(
            {kPasswordFileUse, "-o", "out", c.adminid, "*", "nodes.txt"}, {.inventory = kServer,
                                                                           .workDir = dir.path(),
                                                                           .program = kFleetProgram,
                                                                           .traced = false});
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
    }
}

TEST(FleetPasswordFileTest, RefusesAFileOthersMayReachOrThatIsNoFile) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;  // makes pw in the folder
        std::string err;
    };
    const auto withMode = [](fs::perms mode) {
        return [mode](const fs::path& dir) {
            writeFile(dir / "pw", kPassword + "\n");
            fs::permissions(dir / "pw", mode);
        };
    };
    using P = fs::perms;
    const std::string loose =
        "nimbrel-fleet: the password file pw may be read or written by "
        "group or others (mode ";
    const std::string fix = "): allow its owner alone (chmod 600)\n";
    const Case cases[] = {
        {"read by group", withMode(P::owner_read | P::owner_write | P::group_read),
         loose + "0640" + fix},
        {"written by group", withMode(P::owner_read | P::group_write), loose + "0420" + fix},
        {"read by others", withMode(P::owner_read | P::others_read), loose + "0404" + fix},
        {"written by others", withMode(P::owner_read | P::others_write), loose + "0402" + fix},
        {"a folder", [](const fs::path& dir) { fs::create_directory(dir / "pw"); },
         "nimbrel-fleet: the password file pw is not a regular file\n"},
        // A FIFO that nobody writes does not hold the run.
        {"a FIFO", [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "pw").c_str(), 0600), 0); },
         "nimbrel-fleet: the password file pw is not a regular file\n"},
        {"a device", [](const fs::path& dir) { fs::create_symlink("/dev/zero", dir / "pw"); },
         "nimbrel-fleet: the password file pw is not a regular file\n"},
        {"missing", [](const fs::path&) {},
         "nimbrel-fleet: cannot read the password file pw: No such file or directory\n"},
        {"an empty first line",
         [](const fs::path& dir) {
             writeFile(dir / "pw", "\n" + kPassword + "\n");
             fs::permissions(dir / "pw", P::owner_read);
         },
         "nimbrel-fleet: the admin password may not be empty: the first line of the password "
         "file pw is empty\n"},
        {"65 bytes",
         [](const fs::path& dir) {
             writeFile(dir / "pw", kPassword64 + "p\n");
             fs::permissions(dir / "pw", P::owner_read);
         },
         "nimbrel-fleet: the admin password cannot exceed 64 characters\n"},
        // The library would stop at the NUL and sign on with less.
        {"a NUL in the first line",
         [](const fs::path& dir) {
             writeFile(dir / "pw", kPassword + std::string(1, '\0') + "junk\n");
             fs::permissions(dir / "pw", P::owner_read);
         },
         "nimbrel-fleet: the first line of the password file pw holds a NUL byte\n"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", "ledger\n");
        c.make(dir.path());
        const RunResult run = runProgram({kPasswordFileUse, "-o", "out", "ops", "*", "nodes.txt"},
                                         {.inventory = kServer,
                                          .workDir = dir.path(),
                                          .environment = {kPasswordSetting},
                                          .program = kFleetProgram});
        EXPECT_EQ(run.status, 255) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.trace, std::vector<std::string>{}) << c.name;
        EXPECT_FALSE(fs::exists(dir.path() / "out")) << c.name;
    }
}

}  // namespace
}  // namespace nimbrel::testing
