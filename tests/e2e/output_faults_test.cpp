// Output that cannot be written. Standard output on a full device, a pipe
// whose reader has gone, or no standard output at all: the run goes on to
// its end as usual (sign-off, tear-down, complete detail files), the one
// channel left, standard error, gets a single line, and the status says that
// the report is incomplete. A detail
// file that cannot be written on the failure path: its message still comes,
// after the closing summary. (The detail file cases of a normal run are in
// detail_files_test.cpp.)
#include <gtest/gtest.h>

#include <algorithm>

#include "support/expected.h"
#include "support/library_calls.h"
#include "support/messages.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAdmin = "admin id=boss password=s3cret\n";

// One DES-56 object of each kind.
const std::string kQuillServer = kAdmin +
                                 "node name=quill\n"
                                 "filespace name=/fsA type=API:SIM unicode=1\n"
                                 "backup hl=/dir ll=/one idlo=7 sizelo=4096 comp=1 enc=4\n"
                                 "archive hl=/arch ll=/two idlo=9 sizelo=512 comp=2 enc=4\n";
const std::string kBackupPath = "nimbrel_bkup_detail_quill.txt";
const std::string kArchivePath = "nimbrel_arch_detail_quill.txt";
const std::string kBackupRow = "/fsA\t/dir\t/one\t0\t7\tDES_56BIT\tYES\t0\t4096\tA\r\n";
const std::string kArchiveRow = "/fsA\t/arch\t/two\t0\t9\tDES_56BIT\tNO\t0\t512\r\n";
const Calls kQuillCalls = joined({kSignOn, query(1), query(1), query(1), kSignOff});

// 3,000 generated backup objects, every third one DES-56: a verbose console
// of far more than one output buffer, so that standard output fails while
// the scans are still running. The first DES-56 rows are those of the
// objects 0 and 3 (names by the stand-in's rule for generated objects).
const std::string kBulkServer = kAdmin +
                                "node name=quill\n"
                                "filespace name=/bulk type=API:SIM unicode=1\n"
                                "bulk kind=backup count=3000 des=1/3\n";
const std::string kBulkRows =
    "/bulk\t/aaaaaaa____________\t/AAAAAAA__\t0\t0\tDES_56BIT\tYES\t0\t4096\tA\r\n"
    "/bulk\t/daaaaaa_______________\t/DAAAAAA_______________________\t0\t3\tDES_56BIT\tNO\t0\t"
    "16384\tA\r\n";

// What standard error says when standard output cannot be written: one line
// with the platform's reason.
std::string cannotWrite(const std::string& reason) {
    return "nimbrel: cannot write to standard output: " + reason + "\n";
}
const std::string kDeviceFull = "No space left on device";

const std::vector<std::string> kBrief = {"quill", "boss", "s3cret", "n", "*"};
const std::vector<std::string> kVerbose = {"quill", "boss", "s3cret", "y", "*"};

// A verbose run over kBulkServer: its console fails while the scan is still
// running, and its detail files are complete all the same. Their rows are
// too many to write out: the test looks at their start and counts them.
RunCase bulkVerbose(const char* name, StdoutState state, const char* reason) {
    return {.name = name,
            .server = kBulkServer,
            .args = kVerbose,
            .stdoutPath = state == StdoutState::File ? "/dev/full" : "",
            .stdoutState = state,
            .err = cannotWrite(reason),
            .status = 1,
            .calls = joined({kSignOn, query(1), query(3000), query(0), kSignOff})};
}

class FullConsoleTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FullConsoleTest, OneLineOnStandardErrorAndTheRunCompletes) {
    const RunCase& c = GetParam();
    ScratchDir dir;
    const RunResult run = runCase(c, dir.path());
    expectCase(c, run, dir.path());
    if (!c.folder) {
        EXPECT_EQ(listFolder(dir.path()).size(), 2u);
        const std::string backup = readFile(dir.path() / kBackupPath);
        EXPECT_TRUE(backup.starts_with(kBackupHeader + kBulkRows));
        EXPECT_EQ(std::count(backup.begin(), backup.end(), '\n'), 1 + 1000);
        EXPECT_EQ(readFile(dir.path() / kArchivePath), kArchiveHeader);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullConsoleTest,
    ::testing::Values(
        RunCase{.name = "CleanRunBrief",
                .server = kQuillServer,
                .args = kBrief,
                .stdoutPath = "/dev/full",
                .err = cannotWrite(kDeviceFull),
                .status = 1,
                .calls = kQuillCalls,
                .folder = Listing{}},
        RunCase{.name = "CleanRunVerboseStillWritesTheDetailFiles",
                .server = kQuillServer,
                .args = kVerbose,
                .stdoutPath = "/dev/full",
                .err = cannotWrite(kDeviceFull),
                .status = 1,
                .calls = kQuillCalls,
                .folder = detailFiles("quill", kBackupHeader + kBackupRow,
                                      kArchiveHeader + kArchiveRow)},
        bulkVerbose("OutputOfManyBuffersVerbose", StdoutState::File, "No space left on device"),
        RunCase{.name = "FailurePathVerbose",
                .server = kQuillServer,
                .args = {"quill", "boss", "wrong", "y", "*"},
                .stdoutPath = "/dev/full",
                .err = cannotWrite(kDeviceFull),
                .status = 1,
                .calls = joined({kSignOn, kFailurePath}),
                .folder = Listing{}},
        RunCase{.name = "SetUpFails",
                .server = kQuillServer + "fail op=hvnSetUp call=1 rc=4711\n",
                .args = kBrief,
                .stdoutPath = "/dev/full",
                .err = cannotWrite(kDeviceFull),
                .status = 1,
                .calls = {"hvnGetLibraryVersion", "hvnSetUp", "hvnReturnCodeText", "hvnTearDown"},
                .folder = Listing{}},
        // A refusal keeps its own status; the failed output is still reported.
        RunCase{.name = "ArgumentError",
                .server = kQuillServer,
                .args = {"quill", "boss"},
                .stdoutPath = "/dev/full",
                .err = cannotWrite(kDeviceFull),
                .status = 255,
                .folder = Listing{}},
        RunCase{.name = "VersionRefused",
                .server = "library version=5.2.9.9\n" + kQuillServer,
                .args = kBrief,
                .stdoutPath = "/dev/full",
                .err = cannotWrite(kDeviceFull),
                .status = 255,
                .calls = {"hvnGetLibraryVersion"},
                .folder = Listing{}},
        // A reader that has gone: the first write fails with a broken pipe,
        // and the process is not ended by the signal halfway through a scan.
        RunCase{.name = "ReaderGoneBrief",
                .server = kQuillServer,
                .args = kBrief,
                .stdoutState = StdoutState::ReaderGone,
                .err = cannotWrite("Broken pipe"),
                .status = 1,
                .calls = kQuillCalls,
                .folder = Listing{}},
        bulkVerbose("ReaderGoneVerboseOfManyBuffers", StdoutState::ReaderGone, "Broken pipe"),
        // No descriptor 1: the backup detail file, opened first, must not take
        // its number, or the console report would be written into it.
        RunCase{.name = "ClosedVerbose",
                .server = kQuillServer,
                .args = kVerbose,
                .stdoutState = StdoutState::Closed,
                .err = cannotWrite("Bad file descriptor"),
                .status = 1,
                .calls = kQuillCalls,
                .folder = detailFiles("quill", kBackupHeader + kBackupRow,
                                      kArchiveHeader + kArchiveRow)},
        bulkVerbose("ClosedVerboseOfManyBuffers", StdoutState::Closed, "Bad file descriptor"),
        RunCase{.name = "ClosedArgumentError",
                .server = kQuillServer,
                .args = {"quill", "boss"},
                .stdoutState = StdoutState::Closed,
                .err = cannotWrite("Bad file descriptor"),
                .status = 255,
                .folder = Listing{}}),
    CaseName());

// The backup detail file is on a full device and the archive scan fails:
// the failure path's closing summary closes the files, and the write error
// of the backup file follows it, with the platform's text and its own line
// end. The rows written before the failure went nowhere; the archive file,
// opened before the failure, keeps its header.
TEST(DetailFileOnFailurePathTest, WriteErrorFollowsTheClosingSummary) {
    ScratchDir dir;
    fs::create_symlink("/dev/full", dir.path() / kBackupPath);
    RunResult run = runProgram(
        kVerbose, {.inventory = kQuillServer + "fail op=hvnBeginQuery call=3 rc=4711\n"
                                               "text rc=4711 text=\"archive query refused\"\n",
                   .workDir = dir.path()});
    EXPECT_EQ(run.out,
              kBanner + kTableHead + "/fsA                      API:SIM              YES\r\n" +
                  "\r\n" + fileSpaceHeading("/fsA") + kBackupScanHeading +
                  "/dir            /one            0 7 DES_56BIT    YES     0 4096       A\r\n" +
                  backupTotalsBlock("/fsA", 1) + kQueryBeginFailed + "archive query refused\r\n" +
                  closingSummary("quill") +
                  "ERROR: Unable to write file nimbrel_bkup_detail_quill.txt, No space left on "
                  "device\r\n\r\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(traceOperations(run.trace),
              joined({kSignOn, query(1), query(1), {"hvnBeginQuery"}, kFailurePath}));
    EXPECT_EQ(readFile(dir.path() / kArchivePath), kArchiveHeader);
}

}  // namespace
}  // namespace nimbrel::testing
