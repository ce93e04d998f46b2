// nimbrel-fleet's JSON document, read back with Python's own parser: every
// value at its path, in the document's order, written out here by hand.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "support/fleet_expected.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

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

// The document as the parser reads it: a line for each value.
std::string parsed(const fs::path& document) {
    const std::string command =
        std::string("python3 '") + NIMBREL_READ_JSON_SCRIPT + "' '" + document.string() + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    std::string out;
    if (pipe == nullptr) {
        return out;
    }
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(std::data(chunk), 1, sizeof chunk, pipe.get())) > 0) {
        out.append(std::data(chunk), got);
    }
    return out;
}

TEST(FleetDocumentTest, AParserReadsTheRunAndEveryNode) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\ncaf\xe9\nbroken\n");
    const RunResult run = runProgram({"-j", "2", "-o", "out", "ops", "*", "nodes.txt"},
                                     {.inventory = kServer,
                                      .workDir = dir.path(),
                                      .environment = {"NIMBREL_PASSWORD=" + kPassword},
                                      .program = kFleetProgram,
                                      .traced = false});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(parsed(dir.path() / "out/nimbrel_fleet.json"),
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
              "totals.file_spaces_skipped = 1\n"
              "nodes[0].name = \"ledger\"\n"
              "nodes[0].status = \"ok\"\n"
              "nodes[0].message = null\n"
              "nodes[0].report = \"nimbrel_report_ledger.txt\"\n"
              "nodes[0].started = <UTC>\n"
              "nodes[0].finished = <UTC>\n"
              "nodes[0].rc = null\n"
              "nodes[0].file_space_count = 1\n"
              "nodes[0].file_spaces_skipped = 1\n"
              "nodes[0].des56_backup = 1\n"
              "nodes[0].des56_archive = 1\n"
              "nodes[0].des56_backup_active = 1\n"
              "nodes[0].des56_backup_inactive = 0\n"
              "nodes[0].des56_backup_bytes = 18446744073709551608\n"
              "nodes[0].des56_archive_bytes = 7\n"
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
              "nodes[1].name = \"caf\xc3\xa9\"\n"
              "nodes[1].status = \"ok\"\n"
              "nodes[1].message = null\n"
              "nodes[1].report = \"nimbrel_report_caf\xc3\xa9.txt\"\n"
              "nodes[1].started = <UTC>\n"
              "nodes[1].finished = <UTC>\n"
              "nodes[1].rc = null\n"
              "nodes[1].file_space_count = 1\n"
              "nodes[1].file_spaces_skipped = 0\n"
              "nodes[1].des56_backup = 0\n"
              "nodes[1].des56_archive = 0\n"
              "nodes[1].des56_backup_active = 0\n"
              "nodes[1].des56_backup_inactive = 0\n"
              "nodes[1].des56_backup_bytes = 0\n"
              "nodes[1].des56_archive_bytes = 0\n"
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
              "nodes[2].des56_backup = null\n"
              "nodes[2].des56_archive = null\n"
              "nodes[2].des56_backup_active = null\n"
              "nodes[2].des56_backup_inactive = null\n"
              "nodes[2].des56_backup_bytes = null\n"
              "nodes[2].des56_archive_bytes = null\n"
              "nodes[2].file_spaces[0].name = \"/OLD\"\n"
              "nodes[2].file_spaces[0].type = \"API:OLD\"\n"
              "nodes[2].file_spaces[0].unicode = true\n"
              "nodes[2].file_spaces[0].surveyed = true\n"
              "nodes[2].file_spaces[0].des56_backup = null\n"
              "nodes[2].file_spaces[0].des56_archive = null\n"
              "nodes[2].file_spaces[0].des56_backup_active = null\n"
              "nodes[2].file_spaces[0].des56_backup_inactive = null\n"
              "nodes[2].file_spaces[0].des56_backup_bytes = null\n"
              "nodes[2].file_spaces[0].des56_archive_bytes = null\n");
}

}  // namespace
}  // namespace nimbrel::testing
