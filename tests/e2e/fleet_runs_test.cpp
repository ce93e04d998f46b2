// nimbrel-fleet --runs ROOT week after week: a folder per run named by its
// start, compared with the newest complete run, ROOT/latest moved when a
// run completes, ROOT/history.tsv with a row per complete run, --keep, and
// --resume continuing the run that did not complete. The expected rows are
// written out here by hand.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "support/fleet_expected.h"
#include "support/json_lines.h"
#include "support/node_summary.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kPassword = "Xo-44!brae";
const std::string kAdmin = "admin id=ops password=" + kPassword + "\n";
const std::string kList = "ledger\npayroll\n";

// Two nodes: "ledger" with one active and one inactive backup object and an
// archive one, "payroll" with `payroll` (directives) in its file space.
std::string server(const std::string& payroll) {
    return kAdmin +
           "node name=ledger\n"
           "filespace name=/S type=API:S\n"
           "backup hl=/a ll=/b idlo=1 sizelo=100 enc=4\n"
           "backup hl=/a ll=/c idlo=2 sizelo=50 enc=4 state=2\n"
           "archive hl=/a ll=/d idlo=3 sizelo=1000 enc=4\n"
           "node name=payroll\n"
           "filespace name=/P type=API:P\n" +
           payroll;
}
const std::string kFirstWeek = server(
    "backup hl=/p ll=/q idlo=4 sizelo=4000 enc=4\n"
    "backup hl=/p ll=/r idlo=5 sizelo=4000 enc=4\n");
const std::string kNextWeek = server("backup hl=/p ll=/q idlo=4 sizelo=4000 enc=4\n");

const std::string kHistoryHeader =
    "run\tstarted\tfinished\tnodes\tnodes_ok\tnodes_failed\tnodes_timed_out\tnodes_crashed"
    "\tnodes_interrupted\tnodes_not_started\tnodes_incomplete\tfile_spaces\tdes56_backup"
    "\tdes56_archive\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes"
    "\tdes56_archive_bytes\tdes56_backup_active_bytes\tdes56_backup_inactive_bytes\n";
// The counts of a history row, after its run's name and times.
const std::string kFirstCounts = "\t2\t2\t0\t0\t0\t0\t0\t0\t2\t4\t1\t3\t1\t8150\t1000\t8100\t50\n";
const std::string kNextCounts = "\t2\t2\t0\t0\t0\t0\t0\t0\t2\t3\t1\t2\t1\t4150\t1000\t4100\t50\n";

// Waits for the wall clock's next second, so that a run started after it
// gets a folder of its own.
void nextSecond() {
    const std::time_t now = std::time(nullptr);
    while (std::time(nullptr) == now) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

RunResult runFleet(const fs::path& dir, const std::string& inventory,
                   std::vector<std::string> options, std::function<void(pid_t)> whileRunning = {}) {
    options.insert(options.end(), {"ops", "*", "nodes.txt"});
    return runProgram(options, {.inventory = inventory,
                                .workDir = dir,
                                .environment = {"NIMBREL_PASSWORD=" + kPassword},
                                .program = kFleetProgram,
                                .whileRunning = std::move(whileRunning)});
}

// The folders in the root named as runs, oldest first; none before it is
// made.
std::vector<std::string> runFolders(const fs::path& root) {
    std::vector<std::string> names;
    if (!fs::is_directory(root)) {
        return names;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory() && !entry.is_symlink() && name.size() == 18 && name[10] == 'T') {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A run folder's name as the history writes its start: "2026-12-13T154200Z"
// is "2026-12-13T15:42:00Z".
std::string startOf(const std::string& folder) {
    return folder.substr(0, 13) + ":" + folder.substr(13, 2) + ":" + folder.substr(15);
}

// A history with each row's end, once found to be a time in UTC, as kTime.
std::string maskedHistory(const std::string& history) {
    std::string out;
    std::size_t start = 0;
    while (start < history.size()) {
        const std::size_t end = history.find('\n', start);
        std::string line = history.substr(start, end - start + 1);
        start = end + 1;
        const std::size_t first = line.find('\t');
        const std::size_t second = line.find('\t', first + 1);
        const std::size_t third = line.find('\t', second + 1);
        const std::string finished = line.substr(second + 1, third - second - 1);
        if (finished.size() == 20 && finished[10] == 'T' && finished.back() == 'Z') {
            line.replace(second + 1, finished.size(), kTime);
        }
        out += line;
    }
    return out;
}

std::string historyRow(const std::string& folder, const std::string& counts) {
    return folder + "\t" + startOf(folder) + "\t" + kTime + counts;
}

// Three weeks in one root: each run in a folder of its own, the second
// compared with the first without being told, latest moved each time;
// with --keep 2 the third removes the first's folder, and no folder the
// fleet did not make nor a run that did not complete, while the history
// keeps its row.
TEST(FleetRunsTest, WeekAfterWeekInOneRoot) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", kList);
    const fs::path root = dir.path() / "root";
    // Not the fleet's: a folder with a run's name but no journal, and a file.
    fs::create_directories(root / "2020-01-01T000000Z");
    writeFile(root / "notes.txt", "mine\n");
    // The fleet's, but a run that never completed: neither a baseline nor
    // one that --keep counts or removes.
    fs::create_directories(root / "2020-06-01T000000Z");
    writeFile(root / "2020-06-01T000000Z" / "nimbrel_fleet_journal.tsv",
              "nimbrel-fleet journal\t1\t*\tbrief\talone\n");

    const RunResult first = runFleet(dir.path(), kFirstWeek, {"--runs", "root"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.err, "");
    std::vector<std::string> runs = runFolders(root);
    ASSERT_EQ(runs.size(), 3U);
    const std::string week1 = runs[2];
    EXPECT_EQ(first.out,
              "NODE     STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "ledger   ok                      1              2               1       1.1 KiB\n"
              "payroll  ok                      1              2               0       7.8 KiB\n"
              "TOTAL    2 ok                    2              4               1       8.9 KiB\n"
              "\n"
              "Of the DES-56 backup bytes in the totals: 7.9 KiB of active objects, 50 B of "
              "inactive ones.\n"
              "Summaries in root/" +
                  week1 +
                  ": nimbrel_fleet_nodes.tsv, nimbrel_fleet_filespaces.tsv, "
                  "nimbrel_fleet.json, nimbrel_fleet.html\n");
    EXPECT_EQ(fs::read_symlink(root / "latest"), week1);
    EXPECT_EQ(maskedHistory(readFile(root / "history.tsv")),
              kHistoryHeader + historyRow(week1, kFirstCounts));
    EXPECT_EQ(maskedHistory(readFile(root / week1 / "nimbrel_fleet_run.tsv")),
              kHistoryHeader + historyRow(week1, kFirstCounts));

    nextSecond();
    const RunResult second = runFleet(dir.path(), kNextWeek, {"--runs", "root"});
    ASSERT_EQ(second.status, 0) << second.err;
    runs = runFolders(root);
    ASSERT_EQ(runs.size(), 4U);
    const std::string week2 = runs[3];
    EXPECT_EQ(second.out,
              "NODE     STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES"
              "         CHANGE\n"
              "ledger   ok                      1              2               1       1.1 KiB"
              "        0 / 0 B\n"
              "payroll  ok                      1              1               0       3.9 KiB"
              "  -1 / -3.9 KiB\n"
              "TOTAL    2 ok                    2              3               1       5.0 KiB"
              "  -1 / -3.9 KiB\n"
              "\n"
              "Of the DES-56 backup bytes in the totals: 4.0 KiB of active objects, 50 B of "
              "inactive ones.\n"
              "The total change covers the 2 nodes of both runs; new and gone nodes are not in "
              "it.\n"
              "Summaries in root/" +
                  week2 +
                  ": nimbrel_fleet_nodes.tsv, nimbrel_fleet_filespaces.tsv, "
                  "nimbrel_fleet.json, nimbrel_fleet_changes.tsv, nimbrel_fleet.html\n");
    EXPECT_EQ(fs::read_symlink(root / "latest"), week2);
    EXPECT_EQ(maskedHistory(readFile(root / "history.tsv")),
              kHistoryHeader + historyRow(week1, kFirstCounts) + historyRow(week2, kNextCounts));
    // The run's page: the options as given, the baseline the root chose, a
    // node's row with its values to sort by, and the totals.
    const std::string page = readFile(root / week2 / "nimbrel_fleet.html");
    for (const std::string& fragment :
         {std::string("<tr><th>Options</th><td>--jobs=4 --runs=root</td></tr>\n"),
          "<tr><th>Compared with</th><td>root/" + week1 + "</td></tr>\n",
          std::string("<tr><td>payroll</td><td>ok</td><td class=\"n\" data-v=\"1\">1</td>"
                      "<td class=\"n\" data-v=\"1\">1</td><td class=\"n\" data-v=\"1\">1</td>"
                      "<td class=\"n\" data-v=\"0\">0</td><td class=\"n\" data-v=\"0\">0</td>"
                      "<td class=\"n\" data-v=\"4000\">3.9 KiB</td><td>-1 / -3.9 KiB</td></tr>\n"),
          std::string("<tr><th>Backup, active</th><td class=\"n\" data-v=\"2\">2</td>"
                      "<td class=\"n\" data-v=\"4100\">4.0 KiB</td></tr>\n"),
          std::string("<tr><th>Backup, inactive</th><td class=\"n\" data-v=\"1\">1</td>"
                      "<td class=\"n\" data-v=\"50\">50 B</td></tr>\n"),
          std::string("<tr><th>All</th><td class=\"n\" data-v=\"4\">4</td>"
                      "<td class=\"n\" data-v=\"5150\">5.0 KiB</td></tr>\n")}) {
        EXPECT_NE(page.find(fragment), std::string::npos) << fragment;
    }

    nextSecond();
    const RunResult third = runFleet(dir.path(), kNextWeek, {"--runs", "root", "--keep", "2"});
    ASSERT_EQ(third.status, 0) << third.err;
    runs = runFolders(root);
    ASSERT_EQ(runs.size(), 4U);
    EXPECT_EQ(runs[0], "2020-01-01T000000Z");
    EXPECT_EQ(runs[1], "2020-06-01T000000Z");
    EXPECT_EQ(runs[2], week2);
    const std::string week3 = runs[3];
    EXPECT_EQ(fs::read_symlink(root / "latest"), week3);
    EXPECT_EQ(readFile(root / "notes.txt"), "mine\n");
    // The document holds the root and --keep as given, with the folder and
    // the baseline the root chose.
    const std::string document = parsedJson(root / week3 / "nimbrel_fleet.json");
    for (const std::string& line :
         {"options.output_dir = \"root/" + week3 + "\"\n", std::string("options.resume = false\n"),
          "options.compare = \"root/" + week2 + "\"\n", std::string("options.runs = \"root\"\n"),
          std::string("options.keep = 2\n")}) {
        EXPECT_NE(document.find(line), std::string::npos) << line << document;
    }
    EXPECT_EQ(maskedHistory(readFile(root / "history.tsv")),
              kHistoryHeader + historyRow(week1, kFirstCounts) + historyRow(week2, kNextCounts) +
                  historyRow(week3, kNextCounts));
    // The page links to the runs that are still there, and to no other.
    const std::string index = readFile(root / "index.html");
    EXPECT_NE(index.find("<a href=\"" + week3 + "/nimbrel_fleet.html\">"), std::string::npos);
    EXPECT_NE(index.find("<a href=\"" + week2 + "/nimbrel_fleet.html\">"), std::string::npos);
    EXPECT_EQ(index.find("<a href=\"" + week1), std::string::npos);
    // A point for each run in each of the two charts, the first run's too.
    std::size_t points = 0;
    for (std::size_t at = 0; (at = index.find("<circle class=\"all\"", at)) != std::string::npos;
         ++at) {
        ++points;
    }
    EXPECT_EQ(points, 6U);
    EXPECT_FALSE(fs::exists(root / "latest.new"));
    EXPECT_FALSE(fs::exists(root / "history.tsv.new"));
}

// A run stopped while "bulk" runs does not complete: latest and the
// history stay as they were. --resume continues it in its own folder,
// surveying only the node left, and completes it; a run without --resume
// then starts a folder of its own.
TEST(FleetRunsTest, AnInterruptedRunIsContinuedWithResume) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\nbulk\n");
    const fs::path root = dir.path() / "root";
    const std::string busy = kAdmin +
                             "node name=ledger\n"
                             "filespace name=/S type=API:S\n"
                             "backup hl=/a ll=/b idlo=1 sizelo=100 enc=4\n"
                             "node name=bulk\n"
                             "filespace name=/big type=API:BIG\n"
                             "bulk kind=backup count=4000000000 des=1/2\n";
    const RunResult stopped =
        runFleet(dir.path(), busy, {"--runs", "root", "-j", "1"}, [&](pid_t fleet) {
            const auto deadline = Clock::now() + std::chrono::seconds(20);
            std::string journal;
            while (Clock::now() < deadline) {
                for (const std::string& run : runFolders(root)) {
                    journal = readFile(root / run / "nimbrel_fleet_journal.tsv");
                }
                if (journal.find("\nnode\tledger\t") != std::string::npos) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            ::kill(fleet, SIGTERM);
        });
    ASSERT_EQ(stopped.signal, SIGTERM) << stopped.err;
    std::vector<std::string> runs = runFolders(root);
    ASSERT_EQ(runs.size(), 1U);
    const std::string week1 = runs[0];
    EXPECT_FALSE(fs::exists(root / "latest"));
    EXPECT_FALSE(fs::exists(root / "history.tsv"));
    EXPECT_FALSE(fs::exists(root / week1 / "nimbrel_fleet_run.tsv"));

    nextSecond();
    const std::string quiet = kAdmin +
                              "node name=ledger\n"
                              "filespace name=/S type=API:S\n"
                              "backup hl=/a ll=/b idlo=1 sizelo=100 enc=4\n"
                              "node name=bulk\n"
                              "filespace name=/big type=API:BIG\n";
    const RunResult resumed = runFleet(dir.path(), quiet, {"--runs", "root", "--resume"});
    ASSERT_EQ(resumed.status, 0) << resumed.err;
    std::vector<std::string> signOns;
    for (const std::string& line : resumed.trace) {
        if (line.starts_with("hvnInitEx node=")) {
            signOns.push_back(line.substr(15, line.find(' ', 15) - 15));
        }
    }
    EXPECT_EQ(signOns, std::vector<std::string>{"bulk"});
    EXPECT_EQ(runFolders(root), std::vector<std::string>{week1});
    EXPECT_EQ(fs::read_symlink(root / "latest"), week1);
    EXPECT_EQ(maskedHistory(readFile(root / "history.tsv")),
              kHistoryHeader +
                  historyRow(week1, "\t2\t2\t0\t0\t0\t0\t0\t0\t2\t1\t0\t1\t0\t100\t0\t100\t0\n"));

    // Nothing left to continue: --resume starts a new run, compared with
    // the one before.
    nextSecond();
    const RunResult next = runFleet(dir.path(), quiet, {"--runs", "root", "--resume"});
    ASSERT_EQ(next.status, 0) << next.err;
    runs = runFolders(root);
    ASSERT_EQ(runs.size(), 2U);
    EXPECT_EQ(fs::read_symlink(root / "latest"), runs[1]);
    EXPECT_TRUE(fs::exists(root / runs[1] / "nimbrel_fleet_changes.tsv"));
}

// A signal at any step after the nodes are done (its row written, the
// history written, an old run renamed out of the runs for --keep and about
// to be removed, the page written) ends the run as interrupted, at once;
// the root stays one that the next run brings up to date: the run counts
// as complete and is the next one's baseline, and a removal cut short is
// finished.
TEST(FleetRunsTest, ASignalAtAnyStepOfTheRootEndsTheRun) {
    ScratchDir made;
    writeFile(made.path() / "nodes.txt", kList);
    ASSERT_EQ(runFleet(made.path(), kFirstWeek, {"--runs", "root"}).status, 0);
    nextSecond();
    ASSERT_EQ(runFleet(made.path(), kNextWeek, {"--runs", "root"}).status, 0);
    const std::vector<std::string> before = runFolders(made.path() / "root");
    ASSERT_EQ(before.size(), 2U);
    // A removal an earlier run began and a signal cut short, and a folder
    // of someone else's whose name is only like one.
    fs::create_directories(made.path() / "root/.nimbrel-fleet-removing-2020-01-01T000000Z/x");
    writeFile(made.path() / "root/.nimbrel-fleet-removing-2020-01-01T000000Z/x/y", "rows\n");
    fs::create_directories(made.path() / "root/.nimbrel-fleet-removing-notes");

    const struct {
        const char* point;
        std::size_t runsLeft;  // the runs' folders once it stopped
        bool renamed;          // the oldest run renamed out of them, whole
    } cases[] = {
        {"row-written", 3, false},
        {"history-written", 3, false},
        {"removing-run-1", 2, true},
        {"page-written", 1, false},  // the removals are behind
    };
    for (const auto& c : cases) {
        const std::string point = c.point;
        SCOPED_TRACE(point);
        ScratchDir dir;
        fs::copy(made.path(), dir.path(),
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const fs::path root = dir.path() / "root";
        nextSecond();
        const RunResult stopped =
            runProgram({"--runs", "root", "--keep", "1", "ops", "*", "nodes.txt"},
                       {.inventory = kNextWeek,
                        .workDir = dir.path(),
                        .environment = {"NIMBREL_PASSWORD=" + kPassword,
                                        "NIMBREL_FLEET_TEST_STOP=" + point + ":TERM"},
                        .program = kFleetProgram});
        EXPECT_EQ(stopped.signal, SIGTERM) << stopped.status << stopped.err;
        EXPECT_TRUE(stopped.err.ends_with("nimbrel-fleet: interrupted by SIGTERM\n"))
            << stopped.err;
        // Nothing is removed once the signal has come.
        std::vector<std::string> runs = runFolders(root);
        ASSERT_EQ(runs.size(), c.runsLeft);
        const fs::path renamed = root / (".nimbrel-fleet-removing-" + before[0]);
        EXPECT_EQ(fs::exists(renamed / "nimbrel_fleet_run.tsv"), c.renamed);
        const std::string week3 = runs.back();
        EXPECT_NE(week3, before[1]);
        EXPECT_TRUE(fs::exists(root / week3 / "nimbrel_fleet_run.tsv"));

        nextSecond();
        const RunResult next = runFleet(dir.path(), kNextWeek, {"--runs", "root", "--keep", "1"});
        EXPECT_EQ(next.status, 0) << next.err;
        EXPECT_EQ(next.err, "");
        runs = runFolders(root);
        ASSERT_EQ(runs.size(), 1U);
        EXPECT_EQ(fs::read_symlink(root / "latest"), runs[0]);
        EXPECT_EQ(maskedHistory(readFile(root / "history.tsv")),
                  kHistoryHeader + historyRow(before[0], kFirstCounts) +
                      historyRow(before[1], kNextCounts) + historyRow(week3, kNextCounts) +
                      historyRow(runs[0], kNextCounts));
        // Compared with the interrupted run, complete all the same.
        const std::string compared = "options.compare = \"root/" + week3 + "\"\n";
        EXPECT_NE(parsedJson(root / runs[0] / "nimbrel_fleet.json").find(compared),
                  std::string::npos);
        EXPECT_FALSE(fs::exists(root / ".nimbrel-fleet-removing-2020-01-01T000000Z"));
        EXPECT_FALSE(fs::exists(renamed));
        EXPECT_TRUE(fs::is_directory(root / ".nimbrel-fleet-removing-notes"));
        const std::string page = readFile(root / "index.html");
        EXPECT_NE(page.find(runs[0]), std::string::npos);
    }
}

// What the root cannot take is said, and nothing of a complete run is
// lost: a root that cannot be made refuses the run before any node starts;
// a history that is not one, or a folder where the link "latest" goes, is
// left as it is, and the run, complete all the same, ends with status 1.
TEST(FleetRunsTest, WhatTheRootCannotTakeIsSaid) {
    const struct {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        int status;
        std::string err;
        bool completes;
        std::vector<std::string> left = {};  ///< the runs' folders left when it does not
    } cases[] = {
        {"a file where the root goes", [](const fs::path& root) { writeFile(root, "mine\n"); }, 255,
         "nimbrel-fleet: cannot use the output folder root: Not a directory\n", false},
        {"a history that is not one",
         [](const fs::path& root) {
             fs::create_directories(root);
             writeFile(root / "history.tsv", "my own notes\n");
         },
         1, "nimbrel-fleet: root/history.tsv: not a history of runs; left as it is\n", true},
        {"a folder where latest goes",
         [](const fs::path& root) {
             fs::create_directories(root / "latest");
             writeFile(root / "latest" / "mine.txt", "mine\n");
         },
         1, "nimbrel-fleet: cannot write root/latest: Is a directory\n", true},
        // A file of someone else's is left as it is, as a folder is.
        {"a file where latest goes",
         [](const fs::path& root) {
             fs::create_directories(root);
             writeFile(root / "latest", "mine\n");
         },
         1, "nimbrel-fleet: cannot write root/latest: not a symbolic link; left as it is\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", kList);
        const fs::path root = dir.path() / "root";
        c.prepare(root);
        const RunResult run = runFleet(dir.path(), kFirstWeek, {"--runs", "root"});
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.err, c.err);
        if (!c.completes) {
            // The run refused leaves no folder of its own.
            EXPECT_EQ(runFolders(root), c.left);
            if (fs::is_regular_file(root)) {
                EXPECT_EQ(readFile(root), "mine\n");
            }
            continue;
        }
        const std::vector<std::string> runs = runFolders(root);
        ASSERT_EQ(runs.size(), 1U);
        EXPECT_TRUE(fs::exists(root / runs[0] / "nimbrel_fleet_run.tsv"));
        EXPECT_TRUE(fs::exists(root / "history.tsv"));
        EXPECT_FALSE(fs::exists(root / "latest.new"));
        if (fs::is_regular_file(fs::symlink_status(root / "latest"))) {
            EXPECT_EQ(readFile(root / "latest"), "mine\n");
        }
    }
}

// A node named like markup is text on the page, in its table, its
// failures and its file spaces alike.
TEST(FleetRunsTest, ANodeNamedLikeMarkupIsTextOnThePage) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "<script>alert(1)</script>\n<b>&amp;\n");
    const RunResult run =
        runProgram({"-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = kAdmin + "node name=<script>alert(1)</script>\n"
                                          "filespace name=/<i>x type=API:S\n"
                                          "backup hl=/a ll=/b idlo=1 sizelo=100 enc=4\n",
                    .workDir = dir.path(),
                    .environment = {"NIMBREL_PASSWORD=" + kPassword},
                    .program = kFleetProgram});
    EXPECT_EQ(run.status, 1);
    const std::string page = readFile(dir.path() / "out" / "nimbrel_fleet.html");
    EXPECT_EQ(page.find("<script>alert"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    for (const char* fragment :
         {"<tr><td>&lt;script&gt;alert(1)&lt;/script&gt;</td><td>ok</td>",
          "<tr class=\"bad\"><td>&lt;b&gt;&amp;amp;</td><td>failed</td>",
          "<details><summary>&lt;script&gt;alert(1)&lt;/script&gt; (1)</summary>",
          "<tr><td>/&lt;i&gt;x</td><td>API:S</td>"}) {
        EXPECT_NE(page.find(fragment), std::string::npos) << fragment;
    }
}

}  // namespace
}  // namespace nimbrel::testing
