// nimbrel-fleet run week after week: in one output folder, the journal
// that survives a fleet killed outright, --resume surveying only what is
// left, and a run without it clearing away what the run before wrote and
// nothing else; from one week to the next, --compare. The expected rows,
// tables and messages are written out here by hand.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "support/fleet_expected.h"
#include "support/json_lines.h"
#include "support/node_summary.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

// The changes file's first line: each count and byte sum before, after and
// its change.
constexpr std::string_view kChangesHeader =
    "node\tfile_space\tpresence\tdes56_backup_before\tdes56_backup_after"
    "\tdes56_backup_change\tdes56_archive_before\tdes56_archive_after"
    "\tdes56_archive_change\tdes56_bytes_before\tdes56_bytes_after\tdes56_bytes_change"
    "\tdes56_objects_before\tdes56_objects_after\tdes56_objects_change"
    "\tdes56_backup_active_bytes_before\tdes56_backup_active_bytes_after"
    "\tdes56_backup_active_bytes_change\tdes56_backup_inactive_bytes_before"
    "\tdes56_backup_inactive_bytes_after\tdes56_backup_inactive_bytes_change\n";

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

const std::string kLedgerRow = "ledger\tok\t\t1\t1\t0\tnimbrel_report_ledger.txt\t1\t0\t100\t0\t0" +
                               kRan + "\t100\t0\tno\t1\n";
const std::string kLedgerFileSpace = "ledger\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\t100\t0\n";
// The line under a table whose totals hold ledger's backup bytes.
const std::string kLedgerStateBytes =
    "Of the DES-56 backup bytes in the totals: 100 B of active objects, 0 B of inactive ones.\n";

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
        while (linesOf(readFile(out / "nimbrel_fleet_journal.tsv")) < 5 &&
               Clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(fleet, SIGKILL);
    });
    ASSERT_EQ(killed.signal, SIGKILL);
    ASSERT_TRUE(folderFreed(out));
    EXPECT_EQ(
        maskedJournal(readFile(out / "nimbrel_fleet_journal.tsv")),
        "nimbrel-fleet journal\t3\t*\tbrief\talone\n"
        "file\tnimbrel_report_ledger.txt\n"
        "node\tledger\tok\t\t1\t1\t0\t1\t0\t100\t0\t0\tnimbrel_report_ledger.txt" +
            kRan + "\t100\t0\t1\t1\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\t100\t0\n" +
            "file\tnimbrel_report_broken.txt\n"
            "node\tbroken\tfailed\tnimbrel error in hvnBeginQueryFS. rcMsg=HVNSIM: return code "
            "9999\t\t\t\t\t\t\t\t\tnimbrel_report_broken.txt" +
            kRan + "9999\t\t\t\t1\t/OLD\tAPI:OLD\tYES\t\t\t\t\t\t\tyes\t\t\n");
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
                  kLedgerStateBytes + kSummariesInOut);
    EXPECT_EQ(
        maskedNodeSummary(readFile(out / "nimbrel_fleet_nodes.tsv")),
        kNodeHeader + kLedgerRow +
            "broken\tok\t\t1\t0\t0\tnimbrel_report_broken.txt\t0\t0\t0\t0\t0" + kRan +
            "\t0\t0\tno\t0\nbulk\tok\t\t1\t1\t0\tnimbrel_report_bulk.txt\t1\t0\t0\t0\t0" + kRan +
            "\t0\t0\tno\t1\npayroll\tok\t\t1\t0\t1\tnimbrel_report_payroll.txt\t0\t0\t0\t2048\t0" +
            kRan + "\t0\t0\tno\t1\n");
    EXPECT_EQ(readFile(out / "nimbrel_fleet_filespaces.tsv"),
              kFileSpaceHeader + kLedgerFileSpace +
                  "broken\t/OLD\tAPI:OLD\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n"
                  "bulk\t/big\tAPI:BIG\tYES\t1\t0\t1\t0\t0\t0\tyes\t0\t0\n"
                  "payroll\t/P\tAPI:P\tYES\t0\t1\t0\t0\t0\t2048\tyes\t0\t0\n");
    EXPECT_EQ(readFile(out / "nimbrel_report_ledger.txt"), ledgerReport + "kept\n");
    // The resumed run's journal holds every node, the kept one first after
    // the files the run before wrote, so that it can be resumed in turn; then
    // the three nodes surveyed, each after its report, and the summaries.
    const std::string journal = readFile(out / "nimbrel_fleet_journal.tsv");
    EXPECT_EQ(linesOf(journal), 14U);
    EXPECT_TRUE(
        journal.starts_with("nimbrel-fleet journal\t3\t*\tbrief\talone\n"
                            "file\tnimbrel_report_ledger.txt\n"
                            "file\tnimbrel_report_broken.txt\n"
                            "node\tledger\tok\t"))
        << journal;
    EXPECT_TRUE(
        journal.ends_with("file\tnimbrel_fleet_nodes.tsv\nfile\tnimbrel_fleet_filespaces.tsv\n"
                          "file\tnimbrel_fleet.json\nfile\tnimbrel_fleet.html\n"))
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
                  kLedgerStateBytes + kSummariesInOut);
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
              "nimbrel-fleet journal\t3\t*\tbrief\talone\n"
              "file\tnimbrel_report_ledger.txt\n"
              "node\tledger\tok\t\t1\t1\t0\t1\t0\t100\t0\t0\tnimbrel_report_ledger.txt" +
                  kRan +
                  "\t100\t0\t1\t1\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\t100\t0\n"
                  "file\tnimbrel_fleet_nodes.tsv\nfile\tnimbrel_fleet_filespaces.tsv\n"
                  "file\tnimbrel_fleet.json\nfile\tnimbrel_fleet.html\n");
    left.erase("nimbrel_fleet_nodes.tsv");
    left.erase("nimbrel_fleet_journal.tsv");
    EXPECT_EQ(left, (Listing{
                        {"notes.txt", file("mine\n")},
                        {"nimbrel_report_other.txt", file("not the fleet's\n")},
                        {"nimbrel_fleet_filespaces.tsv", file(kFileSpaceHeader + kLedgerFileSpace)},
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

// The first field of each of the journal's lines that begin with `mark`,
// in its order: the files its runs wrote ("file"), its nodes ("node").
std::vector<std::string> journalNames(const fs::path& out, const std::string& mark) {
    std::vector<std::string> names;
    const std::string journal = readFile(out / "nimbrel_fleet_journal.tsv");
    const std::string head = mark + "\t";
    for (std::size_t start = 0; start < journal.size();) {
        const std::size_t end = journal.find('\n', start);
        const std::string line = journal.substr(start, end - start);
        start = end == std::string::npos ? journal.size() : end + 1;
        if (line.starts_with(head)) {
            names.push_back(line.substr(head.size(), line.find('\t', head.size()) - head.size()));
        }
    }
    return names;
}

std::vector<std::string> journalFiles(const fs::path& out) {
    return journalNames(out, "file");
}

// A run afresh interrupted while it clears away the files of the run
// before: by a file-size limit, so that its journal cannot be written (the
// run is refused and removes nothing), or killed outright through the
// fleet's test hook once its journal is in place, after the first or the
// third file removed, or once all are cleared. The journal left never
// vouches for a node whose files are gone: --resume then surveys again
// each node whose report is gone, and every report the summary names is
// there.
TEST(FleetResumeTest, AnInterruptedClearingNeverVouchesForFilesGone) {
    const std::vector<std::string> all = {"bulk", "ledger", "payroll"};
    const struct {
        const char* name;
        std::string stop;  // the point the hook kills the fleet at; empty: the limit
        std::vector<std::string> surveyedAgain;
    } cases[] = {
        {"file-size limit", "", {}},
        {"journal in place", "journal-in-place", all},
        {"first file removed", "removed-1", all},
        {"third file removed", "removed-3", all},
        {"cleared", "cleared", all},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", "ledger\npayroll\nbulk\n");
        const fs::path out = dir.path() / "out";
        ASSERT_EQ(runFleet(dir.path(), kNextWeek, {"-j", "1"}).status, 0);
        const Listing before = listFolder(out);
        RunResult stopped;
        if (c.stop.empty()) {
            stopped = runProgram({"-o", "out", "ops", "*", "nodes.txt"},
                                 {.inventory = kNextWeek,
                                  .workDir = dir.path(),
                                  .environment = {kPasswordSetting},
                                  .program = kFleetProgram,
                                  .beforeExec = [] {
                                      const rlimit small{100, 100};
                                      ::setrlimit(RLIMIT_FSIZE, &small);
                                  }});
            EXPECT_EQ(stopped.status, 255);
            EXPECT_EQ(
                stopped.err,
                "nimbrel-fleet: cannot write out/nimbrel_fleet_journal.tsv: File too large\n");
            EXPECT_EQ(listFolder(out), before);
        } else {
            stopped =
                runProgram({"-o", "out", "ops", "*", "nodes.txt"},
                           {.inventory = kNextWeek,
                            .workDir = dir.path(),
                            .environment = {kPasswordSetting, "NIMBREL_FLEET_TEST_STOP=" + c.stop},
                            .program = kFleetProgram});
            EXPECT_EQ(stopped.signal, SIGKILL);
        }
        EXPECT_EQ(signOns(stopped.trace), std::vector<std::string>{});
        for (const std::string& node : journalNames(out, "node")) {
            EXPECT_TRUE(fs::exists(out / ("nimbrel_report_" + node + ".txt"))) << node;
        }

        const RunResult resumed = runFleet(dir.path(), kNextWeek, {"--resume"});
        EXPECT_EQ(resumed.status, 0) << resumed.err;
        EXPECT_EQ(resumed.err, "");
        EXPECT_EQ(signOns(resumed.trace), c.surveyedAgain);
        for (const std::string& node : all) {
            EXPECT_TRUE(fs::exists(out / ("nimbrel_report_" + node + ".txt"))) << node;
        }
    }
}

// --resume keeps a node that ended ok only while its files are there: one
// whose report, or in verbose mode a detail file, is gone is surveyed
// again.
TEST(FleetResumeTest, ANodeWhoseFilesAreGoneIsSurveyedAgain) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\nbulk\n");
    const fs::path out = dir.path() / "out";
    ASSERT_EQ(runFleet(dir.path(), kNextWeek, {"-v"}).status, 0);
    fs::remove(out / "nimbrel_report_payroll.txt");
    fs::remove(out / "nimbrel_arch_detail_ledger.txt");
    const RunResult resumed = runFleet(dir.path(), kNextWeek, {"-v", "--resume"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(signOns(resumed.trace), (std::vector<std::string>{"ledger", "payroll"}));
    EXPECT_TRUE(fs::exists(out / "nimbrel_report_payroll.txt"));
    EXPECT_TRUE(fs::exists(out / "nimbrel_arch_detail_ledger.txt"));
}

// The journal names each file as a node's process took it, and the next
// run afresh removes only those, and only while they are regular files:
// not the FIFO a node refused to write into, not the detail files someone
// made for a node whose sign-on was refused (its process never opened
// them), not a link put in place of a file the fleet wrote, nor what it
// leads to outside the folder.
TEST(FleetResumeTest, ARunAfreshRemovesOnlyRegularFilesARunWrote) {
    ScratchDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    ASSERT_EQ(::mkfifo((out / "nimbrel_report_pipe.txt").c_str(), 0644), 0);
    writeFile(dir.path() / "nodes.txt", "ledger\npipe\nstranger\n");
    const RunResult first = runFleet(dir.path(), kNextWeek, {"-v", "-j", "1"});
    EXPECT_EQ(first.status, 1) << first.err;
    EXPECT_EQ(
        journalFiles(out),
        (std::vector<std::string>{"nimbrel_report_ledger.txt", "nimbrel_bkup_detail_ledger.txt",
                                  "nimbrel_arch_detail_ledger.txt", "nimbrel_report_stranger.txt",
                                  "nimbrel_fleet_nodes.tsv", "nimbrel_fleet_filespaces.tsv",
                                  "nimbrel_fleet.json", "nimbrel_fleet.html"}));
    writeFile(out / "nimbrel_bkup_detail_stranger.txt", "made by hand\n");
    writeFile(out / "nimbrel_arch_detail_stranger.txt", "made by hand\n");
    writeFile(dir.path() / "outside.txt", "not in the folder\n");
    fs::remove(out / "nimbrel_arch_detail_ledger.txt");
    fs::create_symlink("../outside.txt", out / "nimbrel_arch_detail_ledger.txt");

    writeFile(dir.path() / "nodes.txt", "payroll\n");
    const RunResult second = runFleet(dir.path(), kNextWeek, {});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    Listing left = listFolder(out);
    for (const char* made :
         {"nimbrel_report_payroll.txt", "nimbrel_fleet_nodes.tsv", "nimbrel_fleet_filespaces.tsv",
          "nimbrel_fleet.json", "nimbrel_fleet.html", "nimbrel_fleet_journal.tsv"}) {
        ASSERT_EQ(left.count(made), 1U) << made;
        left.erase(made);
    }
    EXPECT_EQ(left, (Listing{
                        {"nimbrel_report_pipe.txt", fifo()},
                        {"nimbrel_bkup_detail_stranger.txt", file("made by hand\n")},
                        {"nimbrel_arch_detail_stranger.txt", file("made by hand\n")},
                        {"nimbrel_arch_detail_ledger.txt", link("../outside.txt")},
                    }));
    EXPECT_EQ(readFile(dir.path() / "outside.txt"), "not in the folder\n");
}

// A resumed run carries over the files the run before wrote, though it
// writes no changes since a baseline and lists fewer nodes: the next run
// afresh still clears away the changes file of the compared run and the
// report of the node dropped from the list.
TEST(FleetResumeTest, WhatAResumedRunCarriesOverIsClearedLater) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\n");
    const fs::path out = dir.path() / "out";
    ASSERT_EQ(runFleet(dir.path(), kNextWeek, {}).status, 0);
    fs::rename(out, dir.path() / "base");
    ASSERT_EQ(runFleet(dir.path(), kNextWeek, {"--compare", "base"}).status, 0);
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const RunResult resumed = runFleet(dir.path(), kNextWeek, {"--resume"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(signOns(resumed.trace), std::vector<std::string>{});

    const RunResult afresh = runFleet(dir.path(), kNextWeek, {});
    EXPECT_EQ(afresh.status, 0) << afresh.err;
    EXPECT_EQ(afresh.err, "");
    Listing left = listFolder(out);
    EXPECT_EQ(left.count("nimbrel_fleet_changes.tsv"), 0U);
    EXPECT_EQ(left.count("nimbrel_report_payroll.txt"), 0U);
    EXPECT_EQ(left.count("nimbrel_report_ledger.txt"), 1U);
}

// A file the run before wrote that cannot be removed (here: another user's
// in another user's folder with the sticky bit, the fleet without root's
// powers over them) is named, and the removal goes on past it; it stays in the journal,
// so that a later run removes it.
TEST(FleetResumeTest, AFileThatCannotBeRemovedIsNamedAndTheRestGo) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\n");
    const fs::path out = dir.path() / "out";
    ASSERT_EQ(runFleet(dir.path(), kNextWeek, {"-j", "1"}).status, 0);
    ASSERT_EQ(::chmod(out.c_str(), 01777), 0);
    ASSERT_EQ(::chown(out.c_str(), 65534, 65534), 0);
    for (const char* name : {"nimbrel_report_ledger.txt", "nimbrel_report_payroll.txt"}) {
        ASSERT_EQ(::chown((out / name).c_str(), 65534, 65534), 0);
    }
    writeFile(dir.path() / "nodes.txt", "bulk\n");
    const RunResult run =
        runProgram({"-o", "out", "ops", "*", "nodes.txt"}, {.inventory = kNextWeek,
                                                            .workDir = dir.path(),
                                                            .environment = {kPasswordSetting},
                                                            .program = kFleetProgram,
                                                            .honourPermissions = true});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "nimbrel-fleet: cannot remove out/nimbrel_report_ledger.txt: Operation not "
              "permitted\n"
              "nimbrel-fleet: cannot remove out/nimbrel_report_payroll.txt: Operation not "
              "permitted\n");
    EXPECT_EQ(signOns(run.trace), std::vector<std::string>{"bulk"});
    EXPECT_EQ(journalFiles(out),
              (std::vector<std::string>{"nimbrel_report_ledger.txt", "nimbrel_report_payroll.txt",
                                        "nimbrel_report_bulk.txt", "nimbrel_fleet_nodes.tsv",
                                        "nimbrel_fleet_filespaces.tsv", "nimbrel_fleet.json",
                                        "nimbrel_fleet.html"}));
    const RunResult later = runFleet(dir.path(), kNextWeek, {});
    EXPECT_EQ(later.status, 0) << later.err;
    EXPECT_FALSE(fs::exists(out / "nimbrel_report_ledger.txt"));
    EXPECT_FALSE(fs::exists(out / "nimbrel_report_payroll.txt"));
}

// A journal that is there but is not one this program reads (another
// file, a format to come) refuses the run, afresh or resumed, before any
// node starts, and nothing in the folder is removed.
TEST(FleetResumeTest, AJournalThatCannotBeReadRefusesTheRun) {
    for (const char* journal : {"my notes\n", "nimbrel-fleet journal\t4\t*\tbrief\talone\n"}) {
        for (const bool resume : {false, true}) {
            SCOPED_TRACE(std::string(journal) + (resume ? " resumed" : " afresh"));
            ScratchDir dir;
            writeFile(dir.path() / "nodes.txt", "ledger\n");
            const fs::path out = dir.path() / "out";
            ASSERT_EQ(runFleet(dir.path(), kNextWeek, {}).status, 0);
            writeFile(out / "nimbrel_fleet_journal.tsv", journal);
            const Listing before = listFolder(out);
            const RunResult run = runFleet(
                dir.path(), kNextWeek,
                resume ? std::vector<std::string>{"--resume"} : std::vector<std::string>{});
            EXPECT_EQ(run.status, 255);
            EXPECT_EQ(run.err,
                      "nimbrel-fleet: cannot use out/nimbrel_fleet_journal.tsv: not a journal of "
                      "nimbrel-fleet; nothing was removed: move the journal away to run afresh\n");
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(signOns(run.trace), std::vector<std::string>{});
            EXPECT_EQ(listFolder(out), before);
        }
    }
}

// A folder that a fleet of the journal's first format left, which named
// no files: the run afresh clears away its summaries and the files of its
// nodes, and no other file.
TEST(FleetResumeTest, AJournalOfTheFirstFormatIsStillRead) {
    ScratchDir dir;
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    writeFile(out / "nimbrel_fleet_journal.tsv",
              "nimbrel-fleet journal\t1\t*\tbrief\tcompared\n"
              "node\tledger\tok\t\t1\t1\t0\t1\t0\t100\t0\t0\tnimbrel_report_ledger.txt\t1765598706"
              "\t1765598710\t\t1\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\n");
    for (const char* name : {"nimbrel_report_ledger.txt", "nimbrel_fleet_changes.tsv",
                             "nimbrel_fleet_nodes.tsv", "nimbrel_bkup_detail_ledger.txt"}) {
        writeFile(out / name, "old\n");
    }
    writeFile(dir.path() / "nodes.txt", "payroll\n");
    const RunResult run = runFleet(dir.path(), kNextWeek, {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const Listing left = listFolder(out);
    EXPECT_EQ(left.count("nimbrel_report_ledger.txt"), 0U);
    EXPECT_EQ(left.count("nimbrel_fleet_changes.tsv"), 0U);
    EXPECT_EQ(left.at("nimbrel_bkup_detail_ledger.txt"), file("old\n"));
    EXPECT_NE(left.at("nimbrel_fleet_nodes.tsv"), file("old\n"));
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

// The fields of each line of a TSV file.
std::vector<std::vector<std::string>> rowsOf(const std::string& tsv) {
    std::vector<std::vector<std::string>> rows;
    std::size_t start = 0;
    while (start < tsv.size()) {
        const std::size_t end = tsv.find('\n', start);
        std::vector<std::string>& fields = rows.emplace_back();
        for (std::size_t at = start;;) {
            const std::size_t tab = tsv.find('\t', at);
            if (tab == std::string::npos || tab > end) {
                fields.push_back(tsv.substr(at, end - at));
                break;
            }
            fields.push_back(tsv.substr(at, tab - at));
            at = tab + 1;
        }
        start = end == std::string::npos ? tsv.size() : end + 1;
    }
    return rows;
}

// The sum of `column` over the node rows of a changes file (its file space
// empty), the empty fields left out.
long long sumOfNodeRows(const std::string& tsv, const std::string& column) {
    const auto rows = rowsOf(tsv);
    const auto at = std::find(rows[0].begin(), rows[0].end(), column) - rows[0].begin();
    long long sum = 0;
    for (std::size_t i = 1; i < rows.size(); ++i) {
        if (rows[i][1].empty() && !rows[i][static_cast<std::size_t>(at)].empty()) {
            sum += std::stoll(rows[i][static_cast<std::size_t>(at)]);
        }
    }
    return sum;
}

// The sum of `member` over the node rows of the document's comparison (its
// file space null), the nulls left out.
long long sumOfDocumentNodeRows(const std::string& parsed, const std::string& member) {
    std::map<std::string, std::string> values;
    for (const auto& row : rowsOf(parsed)) {
        const std::size_t eq = row[0].find(" = ");
        if (eq != std::string::npos) {
            values[row[0].substr(0, eq)] = row[0].substr(eq + 3);
        }
    }
    long long sum = 0;
    for (int i = 0; values.contains("comparison.rows[" + std::to_string(i) + "].node"); ++i) {
        const std::string row = "comparison.rows[" + std::to_string(i) + "].";
        if (values[row + "file_space"] == "null" && values[row + member] != "null") {
            sum += std::stoll(values[row + member]);
        }
    }
    return sum;
}

// The total change covers the nodes of both runs alone: "new" in the change
// column of a node the baseline did not have, and the new and gone nodes
// listed apart with their own counts. The changes file and the document
// hold the same figures per node and file space, and adding up their node
// rows gives the table's total.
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
              "  -1 / -100 B\n"
              "\n"
              "The total change covers the 2 nodes of both runs; new and gone nodes are not in "
              "it.\n"
              "New since the baseline: bulk (1 DES-56 object, 0 B)\n"
              "Gone since the baseline: broken (0 DES-56 objects, 0 B)\n"
              "Summaries in after: nimbrel_fleet_nodes.tsv, nimbrel_fleet_filespaces.tsv, "
              "nimbrel_fleet.json, nimbrel_fleet_changes.tsv, nimbrel_fleet.html\n");
    const std::string changes = readFile(dir.path() / "after/nimbrel_fleet_changes.tsv");
    EXPECT_EQ(
        changes,
        std::string(kChangesHeader) +
            "ledger\t\tboth\t1\t0\t-1\t0\t0\t0\t100\t0\t-100\t1\t0\t-1\t100\t0\t-100\t0\t0\t0\n"
            "ledger\t/S\tboth\t1\t0\t-1\t0\t0\t0\t100\t0\t-100\t1\t0\t-1\t100\t0\t-100\t0\t0\t0\n"
            "payroll\t\tboth\t0\t0\t0\t1\t1\t0\t2048\t2048\t0\t1\t1\t0\t0\t0\t0\t0\t0\t0\n"
            "payroll\t/P\tboth\t0\t0\t0\t1\t1\t0\t2048\t2048\t0\t1\t1\t0\t0\t0\t0\t0\t0\t0\n"
            "bulk\t\tnew\t\t1\t\t\t0\t\t\t0\t\t\t1\t\t\t0\t\t\t0\t\n"
            "bulk\t/big\tnew\t\t1\t\t\t0\t\t\t0\t\t\t1\t\t\t0\t\t\t0\t\n"
            "broken\t\tgone\t0\t\t\t0\t\t\t0\t\t\t0\t\t\t0\t\t\t0\t\t\n"
            "broken\t/OLD\tgone\t0\t\t\t0\t\t\t0\t\t\t0\t\t\t0\t\t\t0\t\t\n");
    EXPECT_EQ(sumOfNodeRows(changes, "des56_objects_change"), -1);
    EXPECT_EQ(sumOfNodeRows(changes, "des56_bytes_change"), -100);

    const std::string document = parsedJson(dir.path() / "after/nimbrel_fleet.json");
    for (const char* line :
         {"comparison.baseline = \"out\"\n", "comparison.baseline_nodes = 3\n",
          "comparison.total_change.nodes_in_both = 2\n",
          "comparison.total_change.nodes_not_told = 0\n",
          "comparison.total_change.des56_bytes = -100\n",
          "comparison.total_change.des56_objects = -1\n",
          "comparison.total_change.des56_backup_active_bytes = -100\n",
          "comparison.new_nodes[0] = \"bulk\"\n", "comparison.gone_nodes[0] = \"broken\"\n",
          "comparison.rows[7].node = \"broken\"\n"
          "comparison.rows[7].file_space = \"/OLD\"\n"
          "comparison.rows[7].presence = \"gone\"\n"
          "comparison.rows[7].des56_backup_before = 0\n"
          "comparison.rows[7].des56_backup_after = null\n"
          "comparison.rows[7].des56_backup_change = null\n"}) {
        EXPECT_NE(document.find(line), std::string::npos) << line << document;
    }
    EXPECT_EQ(sumOfDocumentNodeRows(document, "des56_objects_change"), -1);
    EXPECT_EQ(sumOfDocumentNodeRows(document, "des56_bytes_change"), -100);
}

// A journal whose counts were edited by hand so that the node ok in it
// holds no DES-56 object, while its file space still does: the node is not
// kept, the line is named, and --check does not say "done" but surveys the
// node again and finds its object.
TEST(FleetResumeTest, CountsOutOfRangeInTheJournalAreNotTrusted) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const fs::path out = dir.path() / "out";
    ASSERT_EQ(runFleet(dir.path(), kNextWeek, {"--check"}).status, 3);
    std::string journal = readFile(out / "nimbrel_fleet_journal.tsv");
    const std::string counts = "\tok\t\t1\t1\t0\t1\t0\t100\t0\t0\t";
    const std::size_t at = journal.find(counts);
    ASSERT_NE(at, std::string::npos) << journal;
    journal.replace(at, counts.size(), "\tok\t\t1\t0\t0\t0\t0\t0\t0\t0\t");
    writeFile(out / "nimbrel_fleet_journal.tsv", journal);

    const RunResult resumed = runFleet(dir.path(), kNextWeek, {"--resume", "--check"});
    EXPECT_EQ(resumed.status, 3);
    EXPECT_EQ(resumed.err,
              "nimbrel-fleet: out/nimbrel_fleet_journal.tsv, line 3: DES-56 counts out of range, "
              "not kept; the node is surveyed again\n");
    EXPECT_EQ(signOns(resumed.trace), std::vector<std::string>{"ledger"});
    EXPECT_EQ(maskedNodeSummary(readFile(out / "nimbrel_fleet_nodes.tsv")),
              kNodeHeader + kLedgerRow);
}

// Sums of bytes that pass 2^64 - 1 stop there and read "at least": two
// objects of 8 EiB make ">=16.0 EiB" in the table, never "0 B", and the
// largest value in the summaries.
TEST(FleetSumsTest, BytesPastTheLargestValueStopThere) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "huge\n");
    const RunResult run = runFleet(dir.path(),
                                   kAdmin +
                                       "node name=huge\n"
                                       "filespace name=/H type=API:H\n"
                                       "backup hl=/a ll=/1 idlo=1 sizehi=2147483648 enc=4\n"
                                       "backup hl=/a ll=/2 idlo=2 sizehi=2147483648 enc=4\n",
                                   {});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out,
              "NODE   STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "huge   ok                      1              2               0    >=16.0 EiB\n"
              "TOTAL  1 ok                    1              2               0    >=16.0 EiB\n"
              "\n"
              "Of the DES-56 backup bytes in the totals: >=16.0 EiB of active objects, 0 B of "
              "inactive ones.\n" +
                  kSummariesInOut);
    EXPECT_EQ(readFile(dir.path() / "out/nimbrel_fleet_filespaces.tsv"),
              kFileSpaceHeader +
                  "huge\t/H\tAPI:H\tYES\t2\t0\t2\t0\t18446744073709551615\t0\tyes"
                  "\t18446744073709551615\t0\n");
}

// Files written before the backup bytes were counted by state are still
// read: a journal of the first format is resumed, its node kept with the
// bytes by state told (its one DES-56 object is active); summaries without
// those columns are a baseline whose bytes by state are not known, so that
// their changes are left empty.
TEST(FleetResumeTest, FilesOfAnEarlierVersionAreStillRead) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\n");
    const fs::path out = dir.path() / "out";
    fs::create_directory(out);
    writeFile(out / "nimbrel_report_ledger.txt", "kept\n");
    writeFile(out / "nimbrel_fleet_journal.tsv",
              "nimbrel-fleet journal\t1\t*\tbrief\talone\n"
              "node\tledger\tok\t\t1\t1\t0\t1\t0\t100\t0\t0\tnimbrel_report_ledger.txt\t1765598706"
              "\t1765598710\t\t1\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\n");
    const RunResult resumed = runFleet(dir.path(), kNextWeek, {"--resume"});
    EXPECT_EQ(resumed.status, 0) << resumed.err;
    EXPECT_EQ(resumed.err, "");
    EXPECT_EQ(signOns(resumed.trace), std::vector<std::string>{"payroll"});
    EXPECT_EQ(resumed.out,
              "NODE     STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "ledger   ok                      1              1               0         100 B\n"
              "payroll  ok                      1              0               1       2.0 KiB\n"
              "TOTAL    2 ok                    2              1               1       2.1 KiB\n"
              "\n" +
                  kLedgerStateBytes + kSummariesInOut);
    // The kept node's objects scanned are not known: that journal did not
    // keep them.
    EXPECT_EQ(maskedNodeSummary(readFile(out / "nimbrel_fleet_nodes.tsv")),
              kNodeHeader + "ledger\tok\t\t1\t1\t0\tnimbrel_report_ledger.txt\t1\t0\t100\t0\t0" +
                  kRan + "\t100\t0\tno\t\n" +
                  "payroll\tok\t\t1\t0\t1\tnimbrel_report_payroll.txt\t0\t0\t0\t2048\t0" + kRan +
                  "\t0\t0\tno\t1\n");
    EXPECT_EQ(readFile(out / "nimbrel_report_ledger.txt"), "kept\n");

    fs::create_directory(dir.path() / "base");
    writeFile(dir.path() / "base/nimbrel_fleet_nodes.tsv",
              "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport"
              "\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes"
              "\tdes56_archive_bytes\tfile_spaces_skipped\tstarted\tfinished\trc\n"
              "ledger\tok\t\t1\t1\t0\tnimbrel_report_ledger.txt\t1\t0\t100\t0\t0\t\t\t\n");
    writeFile(dir.path() / "base/nimbrel_fleet_filespaces.tsv",
              "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive\tdes56_backup_active"
              "\tdes56_backup_inactive\tdes56_backup_bytes\tdes56_archive_bytes\tsurveyed\n"
              "ledger\t/S\tAPI:S\tYES\t1\t0\t1\t0\t100\t0\tyes\n");
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const RunResult compared = compareRun(dir.path(), "base");
    EXPECT_EQ(compared.status, 0) << compared.err;
    const std::string changes = readFile(dir.path() / "after/nimbrel_fleet_changes.tsv");
    EXPECT_EQ(changes.substr(changes.find('\n') + 1),
              "ledger\t\tboth\t1\t0\t-1\t0\t0\t0\t100\t0\t-100\t1\t0\t-1\t\t0\t\t\t0\t\n"
              "ledger\t/S\tboth\t1\t0\t-1\t0\t0\t0\t100\t0\t-100\t1\t0\t-1\t\t0\t\t\t0\t\n");
}

// A baseline node and file space whose counts are empty (the node failed
// that week): their counts and bytes before stay empty, with no change, and
// they are left out of the total change, objects and bytes alike, which
// then holds only what both runs know.
TEST(FleetCompareTest, CountsTheBaselineDoesNotKnowAreLeftOutOfTheTotal) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\n");
    fs::create_directory(dir.path() / "base");
    writeFile(dir.path() / "base/nimbrel_fleet_nodes.tsv",
              kNodeHeader +
                  "ledger\tfailed\tboom\t\t\t\tnimbrel_report_ledger.txt\t\t\t\t\t\t\t\t9" +
                  kNoStateBytes +
                  "\npayroll\tok\t\t1\t0\t1\tnimbrel_report_payroll.txt\t0\t0\t0\t2048\t0\t\t\t"
                  "\t0\t0\tno\t1\n");
    writeFile(dir.path() / "base/nimbrel_fleet_filespaces.tsv",
              kFileSpaceHeader + "ledger\t/S\tAPI:S\tYES\t\t\t\t\t\t\tyes\t\t\n" +
                  "payroll\t/P\tAPI:P\tYES\t0\t1\t0\t0\t0\t2048\tyes\t0\t0\n");
    const RunResult run = runProgram({"--compare", "base", "-o", "after", "ops", "*", "nodes.txt"},
                                     {.inventory = kNextWeek,
                                      .workDir = dir.path(),
                                      .environment = {kPasswordSetting},
                                      .program = kFleetProgram});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(
        readFile(dir.path() / "after/nimbrel_fleet_changes.tsv"),
        std::string(kChangesHeader) +
            "ledger\t\tboth\t\t1\t\t\t0\t\t\t100\t\t\t1\t\t\t100\t\t\t0\t\n"
            "ledger\t/S\tboth\t\t1\t\t\t0\t\t\t100\t\t\t1\t\t\t100\t\t\t0\t\n"
            "payroll\t\tboth\t0\t0\t0\t1\t1\t0\t2048\t2048\t0\t1\t1\t0\t0\t0\t0\t0\t0\t0\n"
            "payroll\t/P\tboth\t0\t0\t0\t1\t1\t0\t2048\t2048\t0\t1\t1\t0\t0\t0\t0\t0\t0\t0\n");
    // The total's change: payroll's alone, not ledger's 1 object and 100 B.
    const std::size_t total = run.out.find("TOTAL");
    ASSERT_NE(total, std::string::npos) << run.out;
    const std::string totalLine = run.out.substr(total, run.out.find('\n', total) - total);
    EXPECT_TRUE(totalLine.ends_with("  0 / 0 B")) << run.out;
}

// A node whose archive scan failed after its backup scan finished: its
// backup counts and bytes by state still compare, but its DES-56 bytes and
// objects, of which the archive's are not known, have no value after and
// no change, and the total change leaves the node out.
TEST(FleetCompareTest, ANodeWhoseArchiveScanWasCutShortHasNoByteChange) {
    const auto week = [](const std::string& archiveEnd, const std::string& payroll) {
        return kAdmin + "node name=ledger\nfilespace name=/S type=API:S" + archiveEnd +
               "\nbackup hl=/a ll=/b idlo=1 sizelo=100 enc=4\n"
               "archive hl=/a ll=/c idlo=2 sizelo=1000 enc=4\n"
               "node name=payroll\nfilespace name=/P type=API:P\n" +
               payroll;
    };
    const std::string one = "backup hl=/p ll=/q idlo=4 sizelo=4000 enc=4\n";
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\npayroll\n");
    ASSERT_EQ(
        runFleet(dir.path(), week("", one + "backup hl=/p ll=/r idlo=5 sizelo=4000 enc=4\n"), {})
            .status,
        0);
    // The archive query's reply loop ends with "success": a failure.
    const RunResult run = runProgram({"--compare", "out", "-o", "after", "ops", "*", "nodes.txt"},
                                     {.inventory = week(" archive-end=0", one),
                                      .workDir = dir.path(),
                                      .environment = {kPasswordSetting},
                                      .program = kFleetProgram});
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(readFile(dir.path() / "after/nimbrel_fleet_changes.tsv"),
              std::string(kChangesHeader) +
                  "ledger\t\tboth\t1\t1\t0\t1\t\t\t1100\t\t\t2\t\t\t100\t100\t0\t0\t0\t0\n"
                  "ledger\t/S\tboth\t1\t1\t0\t1\t\t\t1100\t\t\t2\t\t\t100\t100\t0\t0\t0\t0\n"
                  "payroll\t\tboth\t2\t1\t-1\t0\t0\t0\t8000\t4000\t-4000\t2\t1\t-1\t8000\t4000"
                  "\t-4000\t0\t0\t0\n"
                  "payroll\t/P\tboth\t2\t1\t-1\t0\t0\t0\t8000\t4000\t-4000\t2\t1\t-1\t8000\t4000"
                  "\t-4000\t0\t0\t0\n");
    const std::string document = parsedJson(dir.path() / "after/nimbrel_fleet.json");
    for (const char* line : {"comparison.total_change.nodes_not_told = 1\n",
                             "comparison.total_change.des56_objects = -1\n",
                             "comparison.total_change.des56_bytes = -4000\n",
                             "comparison.rows[0].des56_bytes_before = 1100\n"
                             "comparison.rows[0].des56_bytes_after = null\n"
                             "comparison.rows[0].des56_bytes_change = null\n"}) {
        EXPECT_NE(document.find(line), std::string::npos) << line << document;
    }
    const std::size_t total = run.out.find("TOTAL");
    ASSERT_NE(total, std::string::npos) << run.out;
    const std::string totalLine = run.out.substr(total, run.out.find('\n', total) - total);
    EXPECT_TRUE(totalLine.ends_with("  -1 / -3.9 KiB")) << run.out;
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
        {"not_a_count",
         kNodeHeader + "ledger\tok\t\t1\tmany\t0\tr\t1\t0\t100\t0\t0\t\t\t\t\t\tno\t\n",
         "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv, line 2: a count that "
         "is not one\n"},
        // More active objects than backup objects.
        {"out_of_range",
         kNodeHeader + "ledger\tok\t\t1\t1\t0\tr\t2\t0\t100\t0\t0\t\t\t\t\t\tno\t\n",
         "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv, line 2: DES-56 "
         "counts out of range\n"},
        // Fewer objects scanned than DES-56 objects counted.
        {"fewer_scanned_than_counted",
         kNodeHeader + "ledger\tok\t\t1\t1\t0\tr\t1\t0\t100\t0\t0\t\t\t\t100\t0\tno\t0\n",
         "nimbrel-fleet: cannot compare with base/nimbrel_fleet_nodes.tsv, line 2: DES-56 "
         "counts out of range\n"},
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
