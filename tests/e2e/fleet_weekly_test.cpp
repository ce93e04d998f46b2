// nimbrel-fleet run week after week: in one output folder, the journal
// that survives a fleet killed outright, --resume surveying only what is
// left, and a run without it clearing away what the run before wrote and
// nothing else; from one week to the next, --compare. The expected rows,
// tables and messages are written out here by hand.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/fleet_expected.h"
#include "support/node_summary.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kPassword = "Rs-9Wq!moor";
const std::string kPasswordSetting = "NIMBREL_PASSWORD=" + kPassword;
const std::string kAdmin = "admin id=ops password=" + kPassword + "\n";
const std::string kLedger =
    "node name=ledger\n"
    "filespace name=/S type=API:S\n"
    "backup hl=/a ll=/b idlo=1 sizelo=100 enc=4\n";

// The first week: "broken" fails its enumeration and "bulk" never ends.
const std::string kFirstWeek = kAdmin + kLedger +
                               "node name=broken fs-end=9999\n"
                               "filespace name=/OLD type=API:OLD\n"
                               "node name=bulk\n"
                               "filespace name=/big type=API:BIG\n"
                               "bulk kind=backup count=4000000000 des=1/2\n";
// The next: every node of the list answers, "payroll" among them.
const std::string kNextWeek = kAdmin + kLedger +
                              "node name=broken\n"
                              "filespace name=/OLD type=API:OLD\n"
                              "node name=bulk\n"
                              "filespace name=/big type=API:BIG\n"
                              "backup hl=/a ll=/b idlo=2 enc=4\n"
                              "node name=payroll\n"
                              "filespace name=/P type=API:P\n"
                              "archive hl=/p ll=/q idlo=3 sizelo=2048 enc=4\n";
const std::string kList = "ledger\nbroken\nbulk\npayroll\n";

const std::string kLedgerRow =
    "ledger\tok\t\t1\t1\t0\tnimbrel_report_ledger.txt\t1\t0\t100\t0\t0" + kRan + "\n";

// A journal with each node line's two times (seconds since the epoch, the
// 14th and 15th fields) replaced by kTime once they are found to be such.
std::string maskedJournal(const std::string& journal) {
    std::string out;
    std::size_t start = 0;
    while (start < journal.size()) {
        const std::size_t end = journal.find('\n', start);
        std::string line = journal.substr(start, end - start);
        start = end == std::string::npos ? journal.size() : end + 1;
        if (line.starts_with("node\t")) {
            std::vector<std::string> fields;
            for (std::size_t at = 0;;) {
                const std::size_t tab = line.find('\t', at);
                fields.push_back(line.substr(at, tab - at));
                if (tab == std::string::npos) {
                    break;
                }
                at = tab + 1;
            }
            for (const std::size_t time : {13U, 14U}) {
                if (fields.size() > time && !fields[time].empty() &&
                    fields[time].find_first_not_of("0123456789") == std::string::npos) {
                    fields[time] = kTime;
                }
            }
            line.clear();
            for (std::size_t i = 0; i < fields.size(); ++i) {
                line += (i == 0 ? "" : "\t") + fields[i];
            }
        }
        out += line + "\n";
    }
    return out;
}

std::size_t linesOf(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The names of the nodes that signed on, in the order of the trace.
std::vector<std::string> signOns(const std::vector<std::string>& trace) {
    std::vector<std::string> nodes;
    for (const std::string& line : trace) {
        if (line.starts_with("hvnInitEx node=")) {
            const std::size_t start = std::string("hvnInitEx node=").size();
            nodes.push_back(line.substr(start, line.find(' ', start) - start));
        }
    }
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// Waits until no process holds the output folder's lock any more: the
// nodes of a fleet killed outright sign off on their own, holding it.
bool folderFreed(const fs::path& out) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        const int fd = ::open((out / ".nimbrel-fleet.lock").c_str(), O_RDWR | O_CLOEXEC);
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        const bool free = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
        if (fd >= 0) {
            ::close(fd);
        }
        if (free) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

RunResult runFleet(const fs::path& dir, const std::string& server, std::vector<std::string> options,
                   std::function<void(pid_t)> whileRunning = {}) {
    options.insert(options.end(), {"-o", "out", "ops", "*", "nodes.txt"});
    return runProgram(options, {.inventory = server,
                                .workDir = dir,
                                .environment = {kPasswordSetting},
                                .program = kFleetProgram,
                                .whileRunning = std::move(whileRunning)});
}

// A fleet killed with SIGKILL while "bulk" runs: what the journal holds
// of the two nodes that had ended survives; --resume then keeps "ledger",
// which ended ok, with its report file as it was, and surveys the rest;
// the summaries cover the whole list.
TEST(FleetResumeTest, AKilledRunIsResumedFromItsJournal) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", kList);
    const fs::path out = dir.path() / "out";
    const RunResult killed = runFleet(dir.path(), kFirstWeek, {"-j", "1"}, [&](pid_t fleet) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (linesOf(readFile(out / "nimbrel_fleet_journal.tsv")) < 3 &&
               Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(fleet, SIGKILL);
    });
    ASSERT_EQ(killed.signal, SIGKILL);
    ASSERT_TRUE(folderFreed(out));
    EXPECT_EQ(
        maskedJournal(readFile(out / "nimbrel_fleet_journal.tsv")),
        "nimbrel-fleet journal\t1\t*\tbrief\talone\n"
        "node\tledger\tok\t\t1\t1\t0\t1\t0\t100\t0\t0\tnimbrel_report_ledger.txt" +
            kRan + "\t1\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\n" +
            "node\tbroken\tfailed\tnimbrel error in hvnBeginQueryFS. rcMsg=HVNSIM: return code "
            "9999\t\t\t\t\t\t\t\t\tnimbrel_report_broken.txt" +
            kRan + "9999\t1\t/OLD\tAPI:OLD\tYES\t\t\t\t\t\t\tyes\n");
    EXPECT_FALSE(fs::exists(out / "nimbrel_fleet_nodes.tsv"));
    const std::string ledgerReport = readFile(out / "nimbrel_report_ledger.txt");
    ASSERT_NE(ledgerReport, "");
    // The report file the next run must not touch: changed here, so that
    // a survey of "ledger" again would show.
    writeFile(out / "nimbrel_report_ledger.txt", ledgerReport + "kept\n");

    const RunResult resumed = runFleet(dir.path(), kNextWeek, {"--resume"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.err, "");
    EXPECT_EQ(signOns(resumed.trace), (std::vector<std::string>{"broken", "bulk", "payroll"}));
    EXPECT_EQ(resumed.out,
              "NODE     STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "ledger   ok                      1              1               0         100 B\n"
              "broken   ok                      1              0               0           0 B\n"
              "bulk     ok                      1              1               0           0 B\n"
              "payroll  ok                      1              0               1       2.0 KiB\n"
              "TOTAL    4 ok                    4              2               1       2.1 KiB\n"
              "\n" +
                  kSummariesInOut);
    EXPECT_EQ(maskedNodeSummary(readFile(out / "nimbrel_fleet_nodes.tsv")),
              kNodeHeader + kLedgerRow +
                  "broken\tok\t\t1\t0\t0\tnimbrel_report_broken.txt\t0\t0\t0\t0\t0" + kRan +
                  "\nbulk\tok\t\t1\t1\t0\tnimbrel_report_bulk.txt\t1\t0\t0\t0\t0" + kRan +
                  "\npayroll\tok\t\t1\t0\t1\tnimbrel_report_payroll.txt\t0\t0\t0\t2048\t0" + kRan +
                  "\n");
    EXPECT_EQ(readFile(out / "nimbrel_fleet_filespaces.tsv"),
              kFileSpaceHeader + "ledger\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\n" +
                  "broken\t/OLD\tAPI:OLD\tYES\t0\t0\t0\t0\t0\t0\tyes\n"
                  "bulk\t/big\tAPI:BIG\tYES\t1\t0\t1\t0\t0\t0\tyes\n"
                  "payroll\t/P\tAPI:P\tYES\t0\t1\t0\t0\t0\t2048\tyes\n");
    EXPECT_EQ(readFile(out / "nimbrel_report_ledger.txt"), ledgerReport + "kept\n");
    // The resumed run's journal holds every node, the kept one first, so
    // that it can be resumed in turn.
    const std::string journal = readFile(out / "nimbrel_fleet_journal.tsv");
    EXPECT_EQ(linesOf(journal), 5U);
    EXPECT_TRUE(
        journal.starts_with("nimbrel-fleet journal\t1\t*\tbrief\talone\nnode\tledger\tok\t"))
        << journal;
}

// A run without --resume clears away the files that the run before wrote
// (the reports and detail files of its nodes, its summaries and its changes
// since a baseline), those of a node no longer in the list included, and
// no other file.
TEST(FleetResumeTest, ARunAfreshClearsTheFilesOfTheRunBefore) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\n");
    const fs::path out = dir.path() / "out";
    ASSERT_EQ(runFleet(dir.path(), kNextWeek, {}).status, 0);
    fs::rename(out, dir.path() / "base");
    const RunResult first = runFleet(dir.path(), kNextWeek, {"-v", "--compare", "base"});
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_TRUE(fs::exists(out / "nimbrel_bkup_detail_payroll.txt"));
    ASSERT_TRUE(fs::exists(out / "nimbrel_fleet_changes.tsv"));
    writeFile(out / "notes.txt", "mine\n");
    writeFile(out / "nimbrel_report_other.txt", "not the fleet's\n");

    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const RunResult second = runFleet(dir.path(), kNextWeek, {});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out,
              "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "ledger  ok                      1              1               0         100 B\n"
              "TOTAL   1 ok                    1              1               0         100 B\n"
              "\n" +
                  kSummariesInOut);
    Listing left = listFolder(out);
    // Made anew by this run: whose bytes other tests hold.
    for (const char* made :
         {"nimbrel_report_ledger.txt", "nimbrel_fleet.json", "nimbrel_fleet.html"}) {
        ASSERT_EQ(left.count(made), 1U) << made;
        left.erase(made);
    }
    // With times of this run in them, compared with the times masked.
    EXPECT_EQ(maskedNodeSummary(readFile(out / "nimbrel_fleet_nodes.tsv")),
              kNodeHeader + kLedgerRow);
    EXPECT_EQ(maskedJournal(readFile(out / "nimbrel_fleet_journal.tsv")),
              "nimbrel-fleet journal\t1\t*\tbrief\talone\n"
              "node\tledger\tok\t\t1\t1\t0\t1\t0\t100\t0\t0\tnimbrel_report_ledger.txt" +
                  kRan + "\t1\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\n");
    left.erase("nimbrel_fleet_nodes.tsv");
    left.erase("nimbrel_fleet_journal.tsv");
    EXPECT_EQ(left,
              (Listing{
                  {"notes.txt", file("mine\n")},
                  {"nimbrel_report_other.txt", file("not the fleet's\n")},
                  {"nimbrel_fleet_filespaces.tsv",
                   file(kFileSpaceHeader + "ledger\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\n")},
              }));
}

// Rows of another survey would answer another question: a run recorded
// with another pattern or mode is not resumed, and nothing is touched.
TEST(FleetResumeTest, AnotherSurveyIsNotResumed) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const fs::path out = dir.path() / "out";
    ASSERT_EQ(runFleet(dir.path(), kNextWeek, {}).status, 0);
    const Listing before = listFolder(out);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--resume", "-o", "out", "ops", "/S", "nodes.txt"},
         "nimbrel-fleet: cannot resume the run in out: it surveyed the file spaces '*' in brief "
         "mode; run again without --resume, or as it ran\n"},
        {{"--resume", "-v", "-o", "out", "ops", "*", "nodes.txt"},
         "nimbrel-fleet: cannot resume the run in out: it surveyed the file spaces '*' in brief "
         "mode; run again without --resume, or as it ran\n"},
    };
    for (const auto& c : cases) {
        const RunResult run = runProgram(c.args, {.inventory = kNextWeek,
                                                  .workDir = dir.path(),
                                                  .environment = {kPasswordSetting},
                                                  .program = kFleetProgram});
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(signOns(run.trace), std::vector<std::string>{});
        EXPECT_EQ(listFolder(out), before);
    }
}

// ---------------------------------------------------------------------------
// --compare: the week before as the baseline.

// The week after kNextWeek: ledger's DES-56 object has gone, "broken" is
// no longer listed and "bulk" is new.
const std::string kWeekAfter = kAdmin +
                               "node name=ledger\n"
                               "filespace name=/S type=API:S\n"
                               "backup hl=/a ll=/b idlo=1 sizelo=100 enc=8\n"
                               "node name=payroll\n"
                               "filespace name=/P type=API:P\n"
                               "archive hl=/p ll=/q idlo=3 sizelo=2048 enc=4\n"
                               "node name=bulk\n"
                               "filespace name=/big type=API:BIG\n"
                               "backup hl=/a ll=/b idlo=2 enc=4\n";

RunResult compareRun(const fs::path& dir, const std::string& baseline) {
    return runProgram({"--compare", baseline, "-o", "after", "ops", "*", "nodes.txt"},
                      {.inventory = kWeekAfter,
                       .workDir = dir,
                       .environment = {kPasswordSetting},
                       .program = kFleetProgram});
}

// The change of each node in objects and bytes, "new" for a node the
// baseline did not have, the total with the gone node's counts taken away;
// the changes file per node and file space.
TEST(FleetCompareTest, ChangesSinceTheBaselineAreShownAndListed) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\nbroken\n");
    ASSERT_EQ(runFleet(dir.path(), kNextWeek, {}).status, 0);
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\nbulk\n");
    const RunResult run = compareRun(dir.path(), "out");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out,
              "NODE     STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES"
              "       CHANGE\n"
              "ledger   ok                      1              0               0           0 B"
              "  -1 / -100 B\n"
              "payroll  ok                      1              0               1       2.0 KiB"
              "      0 / 0 B\n"
              "bulk     ok                      1              1               0           0 B"
              "          new\n"
              "TOTAL    3 ok                    3              1               1       2.0 KiB"
              "   0 / -100 B\n"
              "\n"
              "1 node of the baseline is not in this run: see the changes file.\n"
              "Summaries in after: nimbrel_fleet_nodes.tsv, nimbrel_fleet_filespaces.tsv, "
              "nimbrel_fleet.json, nimbrel_fleet_changes.tsv, nimbrel_fleet.html\n");
    EXPECT_EQ(readFile(dir.path() / "after/nimbrel_fleet_changes.tsv"),
              "node\tfile_space\tpresence\tdes56_backup_before\tdes56_backup_after"
              "\tdes56_backup_change\tdes56_archive_before\tdes56_archive_after"
              "\tdes56_archive_change\tdes56_bytes_before\tdes56_bytes_after\tdes56_bytes_change\n"
              "ledger\t\tboth\t1\t0\t-1\t0\t0\t0\t100\t0\t-100\n"
              "ledger\t/S\tboth\t1\t0\t-1\t0\t0\t0\t100\t0\t-100\n"
              "payroll\t\tboth\t0\t0\t0\t1\t1\t0\t2048\t2048\t0\n"
              "payroll\t/P\tboth\t0\t0\t0\t1\t1\t0\t2048\t2048\t0\n"
              "bulk\t\tnew\t\t1\t\t\t0\t\t\t0\t\n"
              "bulk\t/big\tnew\t\t1\t\t\t0\t\t\t0\t\n"
              "broken\t\tgone\t0\t\t\t0\t\t\t0\t\t\n"
              "broken\t/OLD\tgone\t0\t\t\t0\t\t\t0\t\t\n");
}

// A baseline that cannot be read refuses the run before any node starts
// and before the output folder is made.
TEST(FleetCompareTest, ABaselineThatCannotBeReadIsRefusedFirst) {
    const struct {
        const char* name;
        std::string nodes;  // the baseline's node summary; empty: none
        std::string err;
    } cases[] = {
        {"missing", "",
         "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv: No such file or "
         "directory\n"},
        {"not_a_count", kNodeHeader + "ledger\tok\t\t1\tmany\t0\tr\t1\t0\t100\t0\t0\t\t\t\n",
         "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv, line 2: a count that "
         "is not one\n"},
        {"short_row", kNodeHeader + "ledger\tok\n",
         "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv, line 2: not a row of "
         "the summary\n"},
        {"another_file", "node\tstatus\tdes56_backup\n",
         "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv, line 1: no column "
         "des56_archive\n"},
        {"cut_short", kNodeHeader + "ledger\tok",
         "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv: not a whole summary "
         "file\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", "ledger\n");
        fs::create_directory(dir.path() / "base");
        if (!c.nodes.empty()) {
            writeFile(dir.path() / "base/nimbrel_fleet_nodes.tsv", c.nodes);
            writeFile(dir.path() / "base/nimbrel_fleet_filespaces.tsv", kFileSpaceHeader);
        }
        const RunResult run = compareRun(dir.path(), "base");
        EXPECT_EQ(run.status, 255);
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(signOns(run.trace), std::vector<std::string>{});
        EXPECT_FALSE(fs::exists(dir.path() / "after"));
    }
}

}  // namespace
}  // namespace nimbrel::testing
