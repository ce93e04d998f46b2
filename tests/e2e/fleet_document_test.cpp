// nimbrel-fleet's JSON document, read back with Python's own parser: every
// value at its path, in the document's order, written out here by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/fleet_expected.h"
#include "support/json_lines.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// The same password goes into the server's admin line and into NIMBREL_PASSWORD in runFleet, so
// the sign-on of "ops" matches.
const std::string kPassword = "Js-4Nq!reed";

// "ledger" with a backup object whose size estimate is 2^64 - 8 bytes and
// an archive object of 7 (the node's bytes reach 2^64 - 1, beyond what a
// double holds exactly), a file space name with a TAB and a backslash and
// one passed over; "café", listed in ISO 8859-1, by its name in UTF-8;
// "broken" failing.
const std::string kServer = "admin id=ops password=" + kPassword +
                            "\n"
                            "node name=ledger\n"
                            "filespace name=\"/PAY\\tQ\\\\1\" type=API:PAYDB unicode=0\n"
                            "backup hl=/a ll=/1 idlo=1 sizehi=4294967295 sizelo=4294967288 enc=4\n"
                            "archive hl=/b ll=/1 idlo=2 sizelo=7 enc=4\n"
                            "filespace name=/home type=NFS\n"
                            "node name=\"caf\\u00E9\"\n"
                            "filespace name=/C type=API:C\n"
                            "node name=broken fs-end=9999\n"
                            "filespace name=/OLD type=API:OLD\n";

// The fleet run in `dir` on the nodes of `list` with `args`.
RunResult runFleet(const ScratchDir& dir, const std::string& list,
                   const std::vector<std::string>& args) {
    // The node list is written into the scratch folder before the run; the program runs with that
    // folder as its working directory, so the operand "nodes.txt" and "-o out" both resolve inside
    // it.
    writeFile(dir.path() / "nodes.txt", list);
    // Tracing is off, so the test checks only the status and the files the run leaves. The
    // password reaches the program through the environment and the inventory through kServer.
    return runProgram(args, {.inventory = kServer,
                             .workDir = dir.path(),
                             .environment = {"NIMBREL_PASSWORD=" + kPassword},
                             .program = kFleetProgram,
                             .traced = false});
}

// Nodes are listed as ledger, café and broken, and that order is kept in nodes[0..2]. The "-j 2"
// option shows up as options.jobs = 2, and the options not given show up as false or null.
TEST(FleetDocumentTest, AParserReadsTheRunAndEveryNode) {
    // Each test gets a fresh scratch folder, so no output folder, journal or lock from another
    // test is present.
    ScratchDir dir;
    // The café line is the single byte 0xE9 after "caf", not UTF-8. The document must still name
    // the node and its report "caf\xc3\xa9", as nodes[1] below expects.
    const RunResult run = runFleet(dir, "ledger\ncaf\xe9\nbroken\n",
                                   {"-j", "2", "-o", "out", "ops", "*", "nodes.txt"});
    // Two nodes end ok and broken fails, and one failed node is enough to make the status 1.
    EXPECT_EQ(run.status, 1);
    // The backup's size is sizehi·2^32 + sizelo = 4294967295·4294967296 + 4294967288 = 2^64 − 8 =
    // 18446744073709551608. Adding the archive's 7 gives 18446744073709551615 = 2^64 − 1, and this
    // must appear digit for digit, which a double could not hold. In the totals, broken's counts
    // are null, so it is the one node left out. The file spaces total of 2 is ledger's surveyed
    // /PAY… plus café's /C. The /home file space that was passed over counts only as skipped and
    // carries null counts. Each timestamp appears as <UTC>.
    EXPECT_EQ(parsedJson(dir.path() / "out/nimbrel_fleet.json"),
              "program = \"nimbrel-fleet\"\n"
              "program_version = \"1.0.0\"\n"
              "library_version = \"8.1.11.0\"\n"
              "adminid = \"ops\"\n"
              "pattern = \"*\"\n"
              "options.output_dir = \"out\"\n"
              "options.jobs = 2\n"
              "options.verbose = false\n"
              "options.resume = false\n"
              "options.check = false\n"
              "options.timeout_seconds = null\n"
              "options.compare = null\n"
              "options.runs = null\n"
              "options.keep = null\n"
              "started = <UTC>\n"
              "finished = <UTC>\n"
              "nodes_by_status.ok = 2\n"
              "nodes_by_status.failed = 1\n"
              "nodes_by_status.timed-out = 0\n"
              "nodes_by_status.crashed = 0\n"
              "nodes_by_status.interrupted = 0\n"
              "nodes_by_status.not-started = 0\n"
              "totals.nodes_counted = 2\n"
              "totals.nodes_left_out = 1\n"
              "totals.file_spaces = 2\n"
              "totals.des56_backup = 1\n"
              "totals.des56_archive = 1\n"
              "totals.des56_bytes = 18446744073709551615\n"
              "totals.des56_backup_active_bytes = 18446744073709551608\n"
              "totals.des56_backup_inactive_bytes = 0\n"
              "totals.file_spaces_skipped = 1\n"
              "totals.nodes_nothing_matched = 0\n"
              "nodes[0].name = \"ledger\"\n"
              "nodes[0].status = \"ok\"\n"
              "nodes[0].message = null\n"
              "nodes[0].report = \"nimbrel_report_ledger.txt\"\n"
              "nodes[0].started = <UTC>\n"
              "nodes[0].finished = <UTC>\n"
              "nodes[0].rc = null\n"
              "nodes[0].file_space_count = 1\n"
              "nodes[0].file_spaces_skipped = 1\n"
              "nodes[0].nothing_matched = false\n"
              "nodes[0].objects_scanned = 2\n"
              "nodes[0].des56_backup = 1\n"
              "nodes[0].des56_archive = 1\n"
              "nodes[0].des56_backup_active = 1\n"
              "nodes[0].des56_backup_inactive = 0\n"
              "nodes[0].des56_backup_bytes = 18446744073709551608\n"
              "nodes[0].des56_archive_bytes = 7\n"
              "nodes[0].des56_backup_active_bytes = 18446744073709551608\n"
              "nodes[0].des56_backup_inactive_bytes = 0\n"
              "nodes[0].file_spaces[0].name = \"/PAY\\tQ\\\\1\"\n"
              "nodes[0].file_spaces[0].type = \"API:PAYDB\"\n"
              "nodes[0].file_spaces[0].unicode = false\n"
              "nodes[0].file_spaces[0].surveyed = true\n"
              "nodes[0].file_spaces[0].des56_backup = 1\n"
              "nodes[0].file_spaces[0].des56_archive = 1\n"
              "nodes[0].file_spaces[0].des56_backup_active = 1\n"
              "nodes[0].file_spaces[0].des56_backup_inactive = 0\n"
              "nodes[0].file_spaces[0].des56_backup_bytes = 18446744073709551608\n"
              "nodes[0].file_spaces[0].des56_archive_bytes = 7\n"
              "nodes[0].file_spaces[0].des56_backup_active_bytes = 18446744073709551608\n"
              "nodes[0].file_spaces[0].des56_backup_inactive_bytes = 0\n"
              "nodes[0].file_spaces[1].name = \"/home\"\n"
              "nodes[0].file_spaces[1].type = \"NFS\"\n"
              "nodes[0].file_spaces[1].unicode = true\n"
              "nodes[0].file_spaces[1].surveyed = false\n"
              "nodes[0].file_spaces[1].des56_backup = null\n"
              "nodes[0].file_spaces[1].des56_archive = null\n"
              "nodes[0].file_spaces[1].des56_backup_active = null\n"
              "nodes[0].file_spaces[1].des56_backup_inactive = null\n"
              "nodes[0].file_spaces[1].des56_backup_bytes = null\n"
              "nodes[0].file_spaces[1].des56_archive_bytes = null\n"
              "nodes[0].file_spaces[1].des56_backup_active_bytes = null\n"
              "nodes[0].file_spaces[1].des56_backup_inactive_bytes = null\n"
              "nodes[1].name = \"caf\xc3\xa9\"\n"
              "nodes[1].status = \"ok\"\n"
              "nodes[1].message = null\n"
              "nodes[1].report = \"nimbrel_report_caf\xc3\xa9.txt\"\n"
              "nodes[1].started = <UTC>\n"
              "nodes[1].finished = <UTC>\n"
              "nodes[1].rc = null\n"
              "nodes[1].file_space_count = 1\n"
              "nodes[1].file_spaces_skipped = 0\n"
              "nodes[1].nothing_matched = false\n"
              "nodes[1].objects_scanned = 0\n"
              "nodes[1].des56_backup = 0\n"
              "nodes[1].des56_archive = 0\n"
              "nodes[1].des56_backup_active = 0\n"
              "nodes[1].des56_backup_inactive = 0\n"
              "nodes[1].des56_backup_bytes = 0\n"
              "nodes[1].des56_archive_bytes = 0\n"
              "nodes[1].des56_backup_active_bytes = 0\n"
              "nodes[1].des56_backup_inactive_bytes = 0\n"
              "nodes[1].file_spaces[0].name = \"/C\"\n"
              "nodes[1].file_spaces[0].type = \"API:C\"\n"
              "nodes[1].file_spaces[0].unicode = true\n"
              "nodes[1].file_spaces[0].surveyed = true\n"
              "nodes[1].file_spaces[0].des56_backup = 0\n"
              "nodes[1].file_spaces[0].des56_archive = 0\n"
              "nodes[1].file_spaces[0].des56_backup_active = 0\n"
              "nodes[1].file_spaces[0].des56_backup_inactive = 0\n"
              "nodes[1].file_spaces[0].des56_backup_bytes = 0\n"
              "nodes[1].file_spaces[0].des56_archive_bytes = 0\n"
              "nodes[1].file_spaces[0].des56_backup_active_bytes = 0\n"
              "nodes[1].file_spaces[0].des56_backup_inactive_bytes = 0\n"
              "nodes[2].name = \"broken\"\n"
              "nodes[2].status = \"failed\"\n"
              "nodes[2].message = \"nimbrel error in hvnBeginQueryFS. rcMsg=HVNSIM: return code "
              "9999\"\n"
              "nodes[2].report = \"nimbrel_report_broken.txt\"\n"
              "nodes[2].started = <UTC>\n"
              "nodes[2].finished = <UTC>\n"
              "nodes[2].rc = 9999\n"
              "nodes[2].file_space_count = null\n"
              "nodes[2].file_spaces_skipped = null\n"
              "nodes[2].nothing_matched = false\n"
              "nodes[2].objects_scanned = null\n"
              "nodes[2].des56_backup = null\n"
              "nodes[2].des56_archive = null\n"
              "nodes[2].des56_backup_active = null\n"
              "nodes[2].des56_backup_inactive = null\n"
              "nodes[2].des56_backup_bytes = null\n"
              "nodes[2].des56_archive_bytes = null\n"
              "nodes[2].des56_backup_active_bytes = null\n"
              "nodes[2].des56_backup_inactive_bytes = null\n"
              "nodes[2].file_spaces[0].name = \"/OLD\"\n"
              "nodes[2].file_spaces[0].type = \"API:OLD\"\n"
              "nodes[2].file_spaces[0].unicode = true\n"
              "nodes[2].file_spaces[0].surveyed = true\n"
              "nodes[2].file_spaces[0].des56_backup = null\n"
              "nodes[2].file_spaces[0].des56_archive = null\n"
              "nodes[2].file_spaces[0].des56_backup_active = null\n"
              "nodes[2].file_spaces[0].des56_backup_inactive = null\n"
              "nodes[2].file_spaces[0].des56_backup_bytes = null\n"
              "nodes[2].file_spaces[0].des56_archive_bytes = null\n"
              "nodes[2].file_spaces[0].des56_backup_active_bytes = null\n"
              "nodes[2].file_spaces[0].des56_backup_inactive_bytes = null\n");
}

// Text with a quote and the first and last control characters comes out
// as valid JSON with each escape written as the standard has it; an
// administrator ID, a pattern and a folder given in ISO 8859-1 come out as
// UTF-8. The bytes of the document are checked as well as what a parser
// reads, so that a wrong escape that still parses is caught too.
TEST(FleetDocumentTest, EscapesAndForeignBytesComeOutAsValidJson) {
    // A separate scratch folder is used so that "out\xe9" is the only output folder.
    ScratchDir dir;
    // This node name is a quote followed by the control bytes 0x01 and 0x1F. It is not a node on
    // the server, so the run fails it and returns status 1. The admin ID, the pattern and the
    // folder each carry the ISO 8859-1 byte 0xE9.
    const RunResult run =
        runFleet(dir, "q\"\x01\x1f\n", {"-o", "out\xe9", "op\xe9", "\xe9*", "nodes.txt"});
    EXPECT_EQ(run.status, 1);
    // On disk the output folder keeps the raw byte 0xE9 as given. Only the text inside the
    // document is converted to UTF-8.
    const fs::path document = dir.path() / "out\xe9/nimbrel_fleet.json";
    // The raw bytes are read here so that the exact escapes and indentation can be checked, beyond
    // whatever a parser would accept.
    const std::string bytes = readFile(document);
    // Top-level members sit at two spaces and adminid is directly followed by pattern. Both values
    // must hold é as the two UTF-8 bytes C3 A9.
    EXPECT_NE(bytes.find("  \"adminid\": \"op\xc3\xa9\",\n"
                         "  \"pattern\": \"\xc3\xa9*\",\n"),
              std::string::npos)
        << bytes;
    // Members of options sit one level deeper, at four spaces.
    EXPECT_NE(bytes.find("    \"output_dir\": \"out\xc3\xa9\",\n"), std::string::npos) << bytes;
    EXPECT_NE(bytes.find("      \"name\": \"q\\\"\\u0001\\u001f\",\n"), std::string::npos) << bytes;
    // The parser's reading must agree with the byte checks above. A document that fails to parse
    // would fail these checks as well.
    const std::string parsed = parsedJson(document);
    // Each of the four values must appear as its own path = value line in the parser's output.
    for (const char* line :
         {"adminid = \"op\xc3\xa9\"\n", "pattern = \"\xc3\xa9*\"\n",
          "options.output_dir = \"out\xc3\xa9\"\n", "nodes[0].name = \"q\\\"\\u0001\\u001f\"\n"}) {
        // On a miss, the message prints both the line that was sought and the whole parsed
        // listing.
        EXPECT_NE(parsed.find(line), std::string::npos) << line << parsed;
    }
}

}  // namespace
}  // namespace nimbrel::testing
