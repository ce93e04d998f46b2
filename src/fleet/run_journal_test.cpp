#include "fleet/run_journal.h"

#include <gtest/gtest.h>

#include <string>

namespace nimbrel {
namespace {

NodeOutcome failedHalfway() {
    NodeOutcome record;
    record.name = "ignored: the journal keeps the typed name";
    record.status = NodeStatus::Failed;
    record.message = "the archive query failed\twith 12";
    record.fileSpaceCount = 2;
    record.backup = 3;
    record.archive = -1;
    record.backupActive = 1;
    record.backupInactive = 2;
    record.backupBytes = 18446744073709551615ULL;
    record.archiveBytes = 0;
    record.backupActiveBytes = 5;
    record.backupInactiveBytes = 7;
    record.report = "nimbrel_report_a%2Fb.txt";
    record.fileSpacesSkipped = 1;
    record.started = 1765598706;
    record.finished = 1765598710;
    record.rc = -12;
    FileSpaceOutcome db;
    db.name = "/db\\x";
    db.type = "API:DB";
    db.unicode = true;
    db.backup = 3;
    db.archive = -1;
    db.backupActive = 1;
    db.backupInactive = 2;
    db.backupBytes = 18446744073709551615ULL;
    db.archiveBytes = 0;
    db.backupActiveBytes = 5;
    db.backupInactiveBytes = 7;
    FileSpaceOutcome home;
    home.name = "/home";
    home.type = "NFS";
    home.surveyed = false;
    record.fileSpaces = {db, home};
    return record;
}

// The lines as the file holds them, written out by hand: escapes, unknown
// counts, their bytes and the objects scanned empty, each file space's twelve fields after the
// node's own.
TEST(RunJournalTest, LinesHoldTheRunAndEachNodeWhole) {
    EXPECT_EQ(journalRunLine({"/db\t*", true, false}),
              "nimbrel-fleet journal\t3\t/db\\t*\tverbose\talone\n");
    EXPECT_EQ(journalRunLine({"*", false, true}), "nimbrel-fleet journal\t3\t*\tbrief\tcompared\n");
    EXPECT_EQ(journalFileLine("nimbrel_report_a\tb.txt"), "file\tnimbrel_report_a\\tb.txt\n");
    EXPECT_EQ(journalNodeLine("a/b", failedHalfway()),
              "node\ta/b\tfailed\tthe archive query failed\\twith 12\t2\t3\t\t1\t2"
              "\t18446744073709551615\t\t1\tnimbrel_report_a%2Fb.txt\t1765598706\t1765598710\t-12"
              "\t5\t7\t\t2"
              "\t/db\\\\x\tAPI:DB\tYES\t3\t\t1\t2\t18446744073709551615\t\tyes\t5\t7"
              "\t/home\tNFS\tNO\t\t\t\t\t\t\tno\t\t\n");
}

TEST(RunJournalTest, AJournalReadsBackAsWritten) {
    NodeOutcome ok;
    ok.status = NodeStatus::Ok;
    ok.fileSpaceCount = 0;
    ok.backup = 0;
    ok.archive = 0;
    ok.backupActive = 0;
    ok.backupInactive = 0;
    ok.fileSpacesSkipped = 0;
    ok.matchedNone = true;
    ok.objectsScanned = 40;
    ok.report = "nimbrel_report_caf\xc3\xa9.txt";
    const std::string bytes = journalRunLine({"*", false, true}) +
                              journalNodeLine("a/b", failedHalfway()) +
                              journalNodeLine("caf\xe9", ok);
    Journal journal;
    ASSERT_TRUE(readJournal(bytes, journal));
    EXPECT_EQ(journal.run.pattern, "*");
    EXPECT_FALSE(journal.run.verbose);
    EXPECT_TRUE(journal.run.compared);
    EXPECT_EQ(journal.lineOutOfRange, 0U);
    ASSERT_EQ(journal.nodes.size(), 2U);
    EXPECT_EQ(journal.nodes[0].typedName, "a/b");
    EXPECT_EQ(journalNodeLine("a/b", journal.nodes[0].record),
              journalNodeLine("a/b", failedHalfway()));
    EXPECT_EQ(journal.nodes[1].typedName, "caf\xe9");
    EXPECT_EQ(journal.nodes[1].record.status, NodeStatus::Ok);
    EXPECT_EQ(journal.nodes[1].record.report, ok.report);
    EXPECT_EQ(journal.nodes[1].record.objectsScanned, 40);
    EXPECT_EQ(journal.nodes[0].record.objectsScanned, -1);
}

// A line cut short, or one this program did not write, leaves its node
// not done; the lines after it still count. A file that does not begin as
// a journal is not one.
TEST(RunJournalTest, LinesNotWholeArePassedOver) {
    NodeOutcome ok;
    ok.status = NodeStatus::Ok;
    const std::string good = journalNodeLine("good", ok);
    const std::string lines[] = {
        "node\tx\tok\n",                                          // fields missing
        "node\tx\tfine\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t0\n",     // no such status
        "node\tx\tok\t\t-1\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t0\n",     // a sign
        "node\tx\tok\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t1\n",       // a file space missing
        "node\tx\\q\tok\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t0\n",    // an escape not written
        "nodes\tx\tok\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t0\n",      // not a node line
        "node\tx\tok\t\t\t\t\t\t\t\t\t\t\tsoon\t\t\t\t\t\t0\n",   // a time not one
        "node\tx\tok\t\t\t\t\t\t\t\t\t\t\t\t\t+3\t\t\t\t0\n",     // a return code with a plus
        "node\tx\tok\t\t\t\t\t\t\t\t\t\t\t\t\t99999\t\t\t\t0\n",  // one too large
    };
    for (const std::string& line : lines) {
        Journal journal;
        ASSERT_TRUE(readJournal(journalRunLine({"*", false, false}) + line + good, journal))
            << line;
        ASSERT_EQ(journal.nodes.size(), 1U) << line;
        EXPECT_EQ(journal.nodes[0].typedName, "good");
    }
    Journal journal;
    ASSERT_TRUE(readJournal(journalRunLine({"*", false, false}) + good.substr(0, good.size() - 1),
                            journal));
    EXPECT_TRUE(journal.nodes.empty());
    for (const char* head : {"", "nimbrel-fleet journal\t1\t*\tverbose\talone",
                             "nimbrel-fleet journal\t4\t*\tbrief\talone\n",
                             "nimbrel-fleet journal\t1\t*\tloud\talone\n",
                             "nimbrel-fleet journal\t1\t*\tbrief\n", "node\ta\n"}) {
        EXPECT_FALSE(readJournal(head, journal)) << head;
    }
}

// The second format names each file a run wrote, once, in the order first
// written; a name that could lead out of the folder, a hidden one (the
// lock) or the journal's own is not one of them.
TEST(RunJournalTest, FilesWrittenAreReadBackOnce) {
    NodeOutcome ok;
    ok.status = NodeStatus::Ok;
    const std::string bytes =
        journalRunLine({"*", true, false}) + journalFileLine("nimbrel_report_a.txt") +
        "file\t../etc/passwd\n" + "file\tsub/x\n" + "file\t..\n" + "file\t.\n" + "file\t\n" +
        "file\t.nimbrel-fleet.lock\n" + "file\tnimbrel_fleet_journal.tsv\n" + "file\ta\tb\n" +
        journalFileLine("nimbrel_fleet_nodes.tsv") + journalNodeLine("a", ok) +
        journalFileLine("nimbrel_report_a.txt") + "file\tcut";
    Journal journal;
    ASSERT_TRUE(readJournal(bytes, journal));
    EXPECT_EQ(journal.files,
              (std::vector<std::string>{"nimbrel_report_a.txt", "nimbrel_fleet_nodes.tsv"}));
    ASSERT_EQ(journal.nodes.size(), 1U);
}

// A journal of the first format named no files: those it wrote are its
// summaries (the changes when it compared) and its nodes' files, the
// detail files in verbose mode; a file line there is none of its own.
TEST(RunJournalTest, AFirstFormatJournalWroteItsSummariesAndItsNodesFiles) {
    // A node line of the first format: no bytes by state.
    const std::string node = "node\ta/b\tok\t\t0\t0\t0\t0\t0\t0\t0\t0\tr\t1\t2\t\t0\n";
    const struct {
        std::string head;
        std::vector<std::string> files;
    } cases[] = {
        {"nimbrel-fleet journal\t1\t*\tbrief\talone\n",
         {"nimbrel_fleet_nodes.tsv", "nimbrel_fleet_filespaces.tsv", "nimbrel_fleet.json",
          "nimbrel_report_a%2Fb.txt"}},
        {"nimbrel-fleet journal\t1\t*\tverbose\tcompared\n",
         {"nimbrel_fleet_nodes.tsv", "nimbrel_fleet_filespaces.tsv", "nimbrel_fleet.json",
          "nimbrel_fleet_changes.tsv", "nimbrel_report_a%2Fb.txt", "nimbrel_bkup_detail_a%2Fb.txt",
          "nimbrel_arch_detail_a%2Fb.txt"}},
    };
    for (const auto& c : cases) {
        Journal journal;
        ASSERT_TRUE(readJournal(c.head + "file\tmine.txt\n" + node, journal));
        EXPECT_EQ(journal.files, c.files) << c.head;
        ASSERT_EQ(journal.nodes.size(), 1U);
    }
}

// A journal of the first format, written before the backup bytes were
// counted by state, is still read: a node whose file spaces each hold
// DES-56 backup objects of one state (or none) is kept with its bytes by
// state told; a node where they cannot be told is not kept (surveyed again).
TEST(RunJournalTest, AJournalOfTheFirstFormatIsRead) {
    const std::string bytes =
        "nimbrel-fleet journal\t1\t*\tbrief\talone\n"
        "node\tone\tok\t\t1\t2\t0\t2\t0\t100\t0\t0\tr1\t1\t2\t\t1"
        "\t/S\tAPI:S\tYES\t2\t0\t2\t0\t100\t0\tyes\n"
        "node\ttwo\tok\t\t2\t2\t0\t1\t1\t30\t0\t0\tr2\t1\t2\t\t2"
        "\t/A\tAPI:A\tYES\t1\t0\t1\t0\t10\t0\tyes\t/I\tAPI:I\tYES\t1\t0\t0\t1\t20\t0\tyes\n"
        "node\tthree\tok\t\t1\t2\t0\t1\t1\t30\t0\t0\tr3\t1\t2\t\t1"
        "\t/M\tAPI:M\tYES\t2\t0\t1\t1\t30\t0\tyes\n"
        "node\tfour\tok\t\t0\t0\t0\t0\t0\t0\t0\t0\tr4\t1\t2\t\t0\n";
    Journal journal;
    ASSERT_TRUE(readJournal(bytes, journal));
    ASSERT_EQ(journal.nodes.size(), 4U);
    EXPECT_FALSE(journal.nodes[0].countsRefused);
    EXPECT_FALSE(journal.nodes[1].countsRefused);
    EXPECT_EQ(journal.nodes[2].typedName, "three");
    EXPECT_TRUE(journal.nodes[2].countsRefused);
    EXPECT_FALSE(journal.nodes[3].countsRefused);
    const NodeOutcome& one = journal.nodes[0].record;
    EXPECT_EQ(one.backupActiveBytes, 100U);
    EXPECT_EQ(one.backupInactiveBytes, 0U);
    EXPECT_EQ(one.fileSpaces[0].backupActiveBytes, 100U);
    const NodeOutcome& two = journal.nodes[1].record;
    EXPECT_EQ(journal.nodes[1].typedName, "two");
    EXPECT_EQ(two.backupActiveBytes, 10U);
    EXPECT_EQ(two.backupInactiveBytes, 20U);
    EXPECT_EQ(two.fileSpaces[1].backupInactiveBytes, 20U);
    EXPECT_FALSE(two.matchedNone);
    EXPECT_EQ(journal.nodes[3].typedName, "four");
    EXPECT_TRUE(journal.nodes[3].record.matchedNone);
    EXPECT_EQ(journal.lineOutOfRange, 0U);
}

// A journal of the second format, written before the objects scanned were
// kept, is still read: its nodes are kept, the objects scanned not known.
TEST(RunJournalTest, AJournalOfTheSecondFormatIsRead) {
    const std::string bytes =
        "nimbrel-fleet journal\t2\t*\tbrief\talone\n"
        "node\tone\tok\t\t1\t2\t1\t2\t0\t100\t8\t0\tr1\t1\t2\t\t100\t0\t1"
        "\t/S\tAPI:S\tYES\t2\t1\t2\t0\t100\t8\tyes\t100\t0\n"
        // a line of this format is not one of the second
        "node\ttwo\tok\t\t0\t0\t0\t0\t0\t0\t0\t0\tr2\t1\t2\t\t0\t0\t5\t0\n";
    Journal journal;
    ASSERT_TRUE(readJournal(bytes, journal));
    ASSERT_EQ(journal.nodes.size(), 1U);
    EXPECT_EQ(journal.nodes[0].typedName, "one");
    EXPECT_FALSE(journal.nodes[0].countsRefused);
    const NodeOutcome& one = journal.nodes[0].record;
    EXPECT_EQ(one.backup, 2);
    EXPECT_EQ(one.archive, 1);
    EXPECT_EQ(one.archiveBytes, 8U);
    EXPECT_EQ(one.backupActiveBytes, 100U);
    EXPECT_EQ(one.objectsScanned, -1);
    EXPECT_EQ(journal.lineOutOfRange, 0U);
}

// Counts that no survey gives are not kept: a node whose counts are not the
// sums of its file spaces', a file space with more objects of a state than
// of all, bytes without an object, fewer objects scanned than counted.
// The node is still named (its files are
// the run's), but not kept; the first such line is named.
TEST(RunJournalTest, CountsThatCannotBeASurveysAreRefused) {
    NodeOutcome ok;
    ok.status = NodeStatus::Ok;
    const std::string good = journalNodeLine("good", ok);
    const std::string head = "nimbrel-fleet journal\t3\t*\tbrief\talone\n";
    const std::string node = "\tok\t\t1\t0\t0\t0\t0\t0\t0\t0\tr\t1\t2\t\t0\t0\t\t1";
    const std::string lines[] = {
        // the node's counts are not its file space's
        "node\tx" + node + "\t/S\tAPI:S\tYES\t5\t0\t5\t0\t9\t0\tyes\t9\t0\n",
        // more active objects than backup objects
        "node\tx\tok\t\t1\t1\t0\t2\t0\t0\t0\t0\tr\t1\t2\t\t0\t0\t\t1"
        "\t/S\tAPI:S\tYES\t1\t0\t2\t0\t0\t0\tyes\t0\t0\n",
        // bytes of no object
        "node\tx\tok\t\t1\t0\t0\t0\t0\t7\t0\t0\tr\t1\t2\t\t0\t0\t\t1"
        "\t/S\tAPI:S\tYES\t0\t0\t0\t0\t7\t0\tyes\t0\t0\n",
        // the node's count not its file spaces' sum, held at its largest
        "node\tx\tok\t\t1\t7\t0\t0\t0\t0\t0\t0\tr\t1\t2\t\t0\t0\t\t2"
        "\t/S\tAPI:S\tYES\t9223372036854775807\t0\t0\t0\t0\t0\tyes\t0\t0"
        "\t/T\tAPI:T\tYES\t1\t0\t0\t0\t0\t0\tyes\t0\t0\n",
        // fewer objects scanned than DES-56 objects counted
        "node\tx\tok\t\t1\t2\t1\t2\t0\t0\t0\t0\tr\t1\t2\t\t0\t0\t2\t1"
        "\t/S\tAPI:S\tYES\t2\t1\t2\t0\t0\t0\tyes\t0\t0\n",
    };
    for (const std::string& line : lines) {
        Journal journal;
        ASSERT_TRUE(readJournal(head + good + line + good, journal)) << line;
        ASSERT_EQ(journal.nodes.size(), 3U) << line;
        EXPECT_FALSE(journal.nodes[0].countsRefused) << line;
        EXPECT_TRUE(journal.nodes[1].countsRefused) << line;
        EXPECT_FALSE(journal.nodes[2].countsRefused) << line;
        EXPECT_EQ(journal.lineOutOfRange, 3U) << line;
    }
}

}  // namespace
}  // namespace nimbrel
