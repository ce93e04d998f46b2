// The small server that the cases of signals and disturbed runs survey:
// node "n" with one file space, what a clean verbose run of it prints,
// writes and calls, and what a run stopped in its second backup fetch
// leaves.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "support/expected.h"
#include "support/program_run.h"
#include "support/run_case.h"

namespace nimbrel::testing {

/// Node "n" with one file space: two DES-56 backups and one DES-56 archive.
inline const std::string kServer =
    "admin id=admin password=pw\n"
    "node name=n\n"
    "filespace name=/fs type=API:T unicode=1\n"
    "backup hl=/a ll=/1 idhi=0 idlo=1 state=1 sizehi=0 sizelo=10 comp=1 enc=4\n"
    "backup hl=/a ll=/2 idhi=0 idlo=2 state=1 sizehi=0 sizelo=20 comp=1 enc=4\n"
    "archive hl=/r ll=/1 idhi=0 idlo=3 sizehi=0 sizelo=30 comp=2 enc=4\n";

/// A verbose run of every file space of node "n".
inline const std::vector<std::string> kVerbose = {"n", "admin", "pw", "y", "*"};

inline const std::string kTableRow = "/fs                       API:T                YES\r\n";
inline const std::string kBackupLine1 =
    "/a              /1              0 1 DES_56BIT    YES     0 10         A\r\n";
inline const std::string kBackupLine2 =
    "/a              /2              0 2 DES_56BIT    YES     0 20         A\r\n";
inline const std::string kArchiveLine =
    "/r              /1              0 3 DES_56BIT    NO     0 30         \r\n";
inline const std::string kBackupRow1 = "/fs\t/a\t/1\t0\t1\tDES_56BIT\tYES\t0\t10\tA\r\n";
inline const std::string kBackupRow2 = "/fs\t/a\t/2\t0\t2\tDES_56BIT\tYES\t0\t20\tA\r\n";
inline const std::string kArchiveRow = "/fs\t/r\t/1\t0\t3\tDES_56BIT\tNO\t0\t30\r\n";
inline const std::string kBackupFile = "nimbrel_bkup_detail_n.txt";
inline const std::string kArchiveFile = "nimbrel_arch_detail_n.txt";

/// The console of a clean verbose run, up to the closing summary.
inline const std::string kCleanSurvey =
    kBanner + kTableHead + kTableRow +
    verboseBlock("/fs", kBackupLine1 + kBackupLine2, 2, kArchiveLine, 1);

/// The calls of a clean verbose run of kServer.
inline const std::vector<std::string> kCleanCalls = {
    "hvnGetLibraryVersion", "hvnSetUp",     "hvnInitEx",     "hvnBeginQuery",  "hvnGetNextQObj",
    "hvnGetNextQObj",       "hvnEndQuery",  "hvnBeginQuery", "hvnGetNextQObj", "hvnGetNextQObj",
    "hvnGetNextQObj",       "hvnEndQuery",  "hvnBeginQuery", "hvnGetNextQObj", "hvnGetNextQObj",
    "hvnEndQuery",          "hvnTerminate", "hvnTearDown"};

/// The first `count` calls of a clean run.
inline std::vector<std::string> cleanCallsUpTo(std::size_t count) {
    return {kCleanCalls.begin(), kCleanCalls.begin() + static_cast<std::ptrdiff_t>(count)};
}

/// The first `count` calls of a clean run, then the sign-off and tear-down
/// of a run that stops there.
inline std::vector<std::string> stoppedAfter(std::size_t count) {
    std::vector<std::string> calls = cleanCallsUpTo(count);
    calls.insert(calls.end(), {"hvnTerminate", "hvnTearDown"});
    return calls;
}

/// The console of a run stopped during the fetch of the second backup
/// object (the tenth call), and the detail files it leaves.
inline const std::string kStoppedConsole = kBanner + kTableHead + kTableRow + "\r\n" +
                                           fileSpaceHeading("/fs") + kBackupScanHeading +
                                           kBackupLine1 + closingSummary("n");
inline const Listing kStoppedFiles = detailFiles("n", kBackupHeader + kBackupRow1, kArchiveHeader);

/// A run in `dir` against `server`.
inline RunOptions optionsIn(const ScratchDir& dir, const std::string& server = kServer) {
    RunOptions options;
    options.workDir = dir.path();
    options.inventory = server;
    return options;
}

}  // namespace nimbrel::testing
