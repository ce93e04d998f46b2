// The detail files of a verbose run, end to end: what the working folder
// holds after the run (every file with its bytes), the console bytes, the
// library calls and the exit status, for the folder layouts and names that
// make opening or writing a detail file go wrong.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "support/expected.h"
#include "support/library_calls.h"
#include "support/messages.h"
#include "support/program_run.h"
#include "support/run_case.h"
#include "support/waits.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kAdmin = "admin id=boss password=s3cret\n";

// One file space with a DES-56 backup object, an unencrypted one that is
// passed over, and a DES-56 archive object that also has the AES-128 bit.
const std::string kFsA =
    "filespace name=/fsA type=API:SIM unicode=1\n"
    "backup hl=/dir ll=/one idhi=0 idlo=7 state=1 sizehi=0 sizelo=4096 comp=1 enc=4\n"
    "backup hl=/dir ll=/plain idhi=0 idlo=8 state=1 sizehi=0 sizelo=1 comp=1 enc=0\n"
    "archive hl=/arch ll=/two idhi=1 idlo=9 sizehi=2 sizelo=512 comp=2 enc=12\n";
const Calls kFsACalls = joined({query(2), query(1)});

const std::string kFsARow = "/fsA                      API:SIM              YES\r\n";
const std::string kFsAVerbose = verboseBlock(
    "/fsA", "/dir            /one            0 7 DES_56BIT    YES     0 4096       A\r\n", 1,
    "/arch           /two            1 9 AES_128BIT   NO     2 512        \r\n", 1);
const std::string kFsABrief = briefBlock("/fsA", 1, 1);
const std::string kFsABackupRow = "/fsA\t/dir\t/one\t0\t7\tDES_56BIT\tYES\t0\t4096\tA\r\n";
const std::string kFsAArchiveRow = "/fsA\t/arch\t/two\t1\t9\tAES_128BIT\tNO\t2\t512\r\n";

// The node "quill" with file space /fsA, and the bytes of a verbose run's
// detail files for it.
const std::string kQuillServer = kAdmin + "node name=quill\n" + kFsA;
const std::string kQuillBackup = kBackupHeader + kFsABackupRow;
const std::string kQuillArchive = kArchiveHeader + kFsAArchiveRow;
const Calls kQuillCalls = joined({kSignOn, query(1), kFsACalls, kSignOff});

// Two nodes whose names differ only in letter case, each with objects of its own.
const std::string kCaseServer = kQuillServer +
                                "node name=QUILL\n"
                                "filespace name=/fsB type=API:SIM unicode=1\n"
                                "backup hl=/up ll=/case idhi=0 idlo=3 state=2 sizehi=0 "
                                "sizelo=10 comp=2 enc=4\n";

// Names that the files take as they are: a TAB, a line end, a Latin-1
// character and characters above U+00FF (one '?' per 16-bit unit), next to
// 32-bit values with the top bit set.
const std::string kOddNamesServer =
    kQuillServer +
    "filespace name=\"/fs\\u0394\" type=API:SIM unicode=0\n"
    "backup hl=\"/tab\\there\" ll=\"/line\\nend\" idhi=-1 idlo=-2147483648 state=2 "
    "sizehi=2147483647 sizelo=-2 comp=0 enc=4\n"
    "archive hl=\"/caf\\u00e9\" ll=\"/smile\\U0001F600\" idhi=-2147483648 idlo=-1 sizehi=-1 "
    "sizelo=0 comp=3 enc=0x0C\n";

// File space /big: a hundred backup objects whose rows (over 100 KB) are
// more than a detail file holds in memory, so that a full disk shows while
// the scan is still running, not only when the file is closed.
constexpr int kBigCount = 100;
const std::string kLongName(1000, 'h');
const std::string kBigServer = [] {
    std::string server = kAdmin + "node name=quill\nfilespace name=/big type=API:SIM unicode=1\n";
    for (int id = 1; id <= kBigCount; ++id) {
        server += "backup hl=/" + kLongName + " ll=/long idhi=0 idlo=" + std::to_string(id) +
                  " state=1 sizehi=0 sizelo=0 comp=2 enc=4\n";
    }
    return server;
}();
const std::string kBigVerbose = [] {
    std::string lines;
    for (int id = 1; id <= kBigCount; ++id) {
        lines += "/" + kLongName + " /long           0 " + std::to_string(id) +
                 " DES_56BIT    NO     0 0          A\r\n";
    }
    return verboseBlock("/big", lines, kBigCount, "", 0);
}();

const std::string kBackupPath = "nimbrel_bkup_detail_quill.txt";
const std::string kArchivePath = "nimbrel_arch_detail_quill.txt";
const std::string kEarlierBytes = "rows of an earlier run\r\n";

// The facts of a case of the table: a run for `node` in `verbose` mode, in
// a folder that `prepare` lays out, after a verbose run for `earlierNode`
// when that is set; `folder` is what the folder holds after the run.
struct DetailCase {
    std::string name;
    std::string server = {};
    std::string node = {};
    std::string verbose = "y";
    std::function<void(const fs::path&)> prepare = {};
    std::string earlierNode = {};    ///< empty: no earlier run
    bool honourPermissions = false;  ///< permission bits stop the program even as root
    std::string console = {};
    int status = 0;
    Calls calls = {};
    Listing folder = {};
};

/// The command line of a run for `node` of all file spaces.
std::vector<std::string> detailArgs(const std::string& node, const std::string& verbose) {
    return {node, "boss", "s3cret", verbose, "*"};
}

RunCase detailCase(DetailCase c) {
    std::function<void(const fs::path&)> prepare = std::move(c.prepare);
    if (!c.earlierNode.empty()) {
        prepare = [prepare, server = c.server, node = c.earlierNode,
                   permissions = c.honourPermissions](const fs::path& dir) {
            if (prepare) {
                prepare(dir);
            }
            RunResult earlier =
                runProgram(detailArgs(node, "y"),
                           {.inventory = server, .workDir = dir, .honourPermissions = permissions});
            ASSERT_EQ(earlier.status, 0) << earlier.out;
        };
    }
    return {.name = std::move(c.name),
            .server = c.server,
            .args = detailArgs(c.node, c.verbose),
            .prepare = std::move(prepare),
            .honourPermissions = c.honourPermissions,
            .console = std::move(c.console),
            .status = c.status,
            .calls = std::move(c.calls),
            .folder = std::move(c.folder)};
}

class DetailFilesTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(DetailFilesTest, FolderConsoleCallsAndStatus) {
    checkCase(GetParam());
}

void writeEarlierFiles(const fs::path& dir) {
    writeFile(dir / kBackupPath, kEarlierBytes);
    writeFile(dir / kArchivePath, kEarlierBytes);
}

void linkBothToFullDevice(const fs::path& dir) {
    fs::create_symlink("/dev/full", dir / kBackupPath);
    fs::create_symlink("/dev/full", dir / kArchivePath);
}

const std::vector<RunCase> kDetailCases = {
    detailCase(
        {.name = "BriefLeavesEarlierFilesAlone",
         .server = kQuillServer,
         .node = "quill",
         .verbose = "n",
         .prepare = writeEarlierFiles,
         .console = kBanner + kTableHead + kFsARow + "\r\n\r\n" + kFsABrief,
         .calls = kQuillCalls,
         .folder = {{kBackupPath, file(kEarlierBytes)}, {kArchivePath, file(kEarlierBytes)}}}),
    detailCase(
        {.name = "VerboseRunWithRows",
         .server = kQuillServer,
         .node = "quill",
         .prepare = writeEarlierFiles,
         .console = kBanner + kTableHead + kFsARow + kFsAVerbose + closingSummary("quill"),
         .calls = kQuillCalls,
         .folder = {{kBackupPath, file(kQuillBackup)}, {kArchivePath, file(kQuillArchive)}}}),
    detailCase({.name = "VerboseWithoutFileSpaceWritesHeadersOnly",
                .server = kAdmin + "node name=bare\nfilespace name=/home type=UNIX unicode=1\n",
                .node = "bare",
                .console = kBanner + kTableHead + closingSummary("bare"),
                .calls = joined({kSignOn, query(1), kSignOff}),
                .folder = {{"nimbrel_bkup_detail_bare.txt", file(kBackupHeader)},
                           {"nimbrel_arch_detail_bare.txt", file(kArchiveHeader)}}}),
    detailCase({.name = "SignOnRefusedCreatesNoFile",
                .server = kQuillServer,
                .node = "nobody",
                .console = kBanner + kSignOnFailed +
                           "HVNSIM: sign-on refused: unknown node name\r\n" +
                           closingSummary(nullptr),
                .status = 1,
                .calls = joined({kSignOn, kFailurePath})}),
    detailCase(
        {.name = "FileSpaceQueryRefusedLeavesEarlierFilesAlone",
         .server = kQuillServer + "fail op=hvnBeginQuery call=1 rc=4720\n"
                                  "text rc=4720 text=\"query refused\"\n",
         .node = "quill",
         .prepare = writeEarlierFiles,
         .console = kBanner + kFileSpaceQueryFailed + "query refused\r\n" + closingSummary(nullptr),
         .status = 1,
         .calls = joined({kSignOn, {"hvnBeginQuery"}, kFailurePath}),
         .folder = {{kBackupPath, file(kEarlierBytes)}, {kArchivePath, file(kEarlierBytes)}}}),
    detailCase(
        {.name = "FailedScanKeepsTheRowsWrittenBefore",
         .server = kQuillServer + "fail op=hvnGetNextQObj call=4 rc=4730\n"
                                  "text rc=4730 text=\"reply lost\"\n",
         .node = "quill",
         .console = kBanner + kTableHead + kFsARow + "\r\n\r\n\r\n" + kRule + "FSNAME: >/fsA<\r\n" +
                    kRule +
                    "\r\n                        DES-56 ENCRYPTED BACKUP FILES\r\n"
                    "HL              LL                OBJID   ENCR        COMP  SIZE EST   "
                    "  STATE\r\n" +
                    kRule +
                    "/dir            /one            0 7 DES_56BIT    YES     0 4096       "
                    "A\r\n" +
                    kBackupReplyFailed + "reply lost\r\n" + closingSummary("quill"),
         .status = 1,
         .calls = joined({kSignOn,
                          query(1),
                          {"hvnBeginQuery", "hvnGetNextQObj", "hvnGetNextQObj"},
                          kFailurePath}),
         .folder = {{kBackupPath, file(kQuillBackup)}, {kArchivePath, file(kArchiveHeader)}}}),
    detailCase({.name = "BackupBlockedByFolder",
                .server = kQuillServer,
                .node = "quill",
                .prepare = [](const fs::path& dir) { fs::create_directory(dir / kBackupPath); },
                .console = kBanner + kTableHead + kFsARow +
                           "ERROR: Unable to open file nimbrel_bkup_detail_quill.txt for output, "
                           "Permission denied\r\n\r\n" +
                           kFsAVerbose + closingSummary("quill"),
                .status = 1,
                .calls = kQuillCalls,
                .folder = {{kBackupPath, folder()}, {kArchivePath, file(kQuillArchive)}}}),
    // File names on Windows do not differ in case alone: there both runs
    // write one pair of files.
    linuxOnly(detailCase(
        {.name = "NodeNamesThatDifferInCaseGetFilesOfTheirOwn",
         .server = kCaseServer,
         .node = "QUILL",
         .earlierNode = "quill",
         .console = kBanner + kTableHead +
                    "/fsB                      API:SIM              YES\r\n" +
                    verboseBlock("/fsB",
                                 "/up             /case           0 3 DES_56BIT    NO     0 "
                                 "10         I\r\n",
                                 1, "", 0) +
                    closingSummary("QUILL"),
         .calls = joined({kSignOn, query(1), query(1), query(0), kSignOff}),
         .folder = {{kBackupPath, file(kQuillBackup)},
                    {kArchivePath, file(kQuillArchive)},
                    {"nimbrel_bkup_detail_QUILL.txt",
                     file(kBackupHeader + "/fsB\t/up\t/case\t0\t3\tDES_56BIT\tNO\t0\t10\tI\r\n")},
                    {"nimbrel_arch_detail_QUILL.txt", file(kArchiveHeader)}}})),
    detailCase({.name = "SlashIntoMissingFolder",
                .server = kAdmin + "node name=gone/quill\n" + kFsA,
                .node = "gone/quill",
                .console = kBanner + kTableHead + kFsARow +
                           "ERROR: Unable to open file nimbrel_bkup_detail_gone/quill.txt "
                           "for output, "
                           "No such file or directory\r\n\r\n"
                           "ERROR: Unable to open file nimbrel_arch_detail_gone/quill.txt "
                           "for output, "
                           "No such file or directory\r\n\r\n" +
                           kFsAVerbose + closingSummary("gone/quill"),
                .status = 1,
                .calls = joined({kSignOn, query(1), kFsACalls, kSignOff})}),
    detailCase(
        {.name = "ReadOnlyFolder",
         .server = kAdmin + "node name=locked/quill\n" + kFsA,
         .node = "locked/quill",
         .prepare =
             [](const fs::path& dir) {
                 fs::create_directory(dir / "nimbrel_bkup_detail_locked");
                 fs::create_directory(dir / "nimbrel_arch_detail_locked");
                 fs::permissions(dir / "nimbrel_bkup_detail_locked",
                                 fs::perms::owner_read | fs::perms::owner_exec);
                 fs::permissions(dir / "nimbrel_arch_detail_locked",
                                 fs::perms::owner_read | fs::perms::owner_exec);
             },
         .honourPermissions = true,
         .console = kBanner + kTableHead + kFsARow +
                    "ERROR: Unable to open file nimbrel_bkup_detail_locked/quill.txt "
                    "for "
                    "output, Permission denied\r\n\r\n"
                    "ERROR: Unable to open file nimbrel_arch_detail_locked/quill.txt "
                    "for "
                    "output, Permission denied\r\n\r\n" +
                    kFsAVerbose + closingSummary("locked/quill"),
         .status = 1,
         .calls = joined({kSignOn, query(1), kFsACalls, kSignOff}),
         .folder = {{"nimbrel_bkup_detail_locked", folder()},
                    {"nimbrel_arch_detail_locked", folder()}}}),
    detailCase(
        {.name = "ReadOnlyBackupFile",
         .server = kQuillServer,
         .node = "quill",
         .prepare =
             [](const fs::path& dir) {
                 writeFile(dir / kBackupPath, kEarlierBytes);
                 fs::permissions(dir / kBackupPath, fs::perms::owner_read);
             },
         .honourPermissions = true,
         .console = kBanner + kTableHead + kFsARow +
                    "ERROR: Unable to open file nimbrel_bkup_detail_quill.txt for "
                    "output, "
                    "Permission denied\r\n\r\n" +
                    kFsAVerbose + closingSummary("quill"),
         .status = 1,
         .calls = kQuillCalls,
         .folder = {{kBackupPath, file(kEarlierBytes)}, {kArchivePath, file(kQuillArchive)}}}),
    detailCase(
        {.name = "NamesGoInUnescaped",
         .server = kOddNamesServer,
         .node = "quill",
         .console = kBanner + kTableHead + kFsARow +
                    "/fs?                      API:SIM              NO\r\n" + kFsAVerbose +
                    verboseBlock("/fs?",
                                 "/tab\there       /line\r\nend       -1 -2147483648 DES_56BIT   "
                                 " UNKNOWN     2147483647 -2         I\r\n",
                                 1,
                                 "/caf\xe9"
                                 "           /smile??        -2147483648 -1 AES_128BIT   "
                                 "UNKNOWN     -1 0          \r\n",
                                 1) +
                    closingSummary("quill"),
         .calls = joined({kSignOn, query(2), kFsACalls, query(1), query(1), kSignOff}),
         .folder = {{kBackupPath,
                     file(kQuillBackup +
                          "/fs?\t/tab\there\t/line\r\nend\t-1\t-2147483648\tDES_56BIT\tUNKNOWN\t"
                          "2147483647\t-2\tI\r\n")},
                    {kArchivePath,
                     file(kQuillArchive +
                          "/fs?\t/caf\xe9\t/smile??\t-2147483648\t-1\tAES_128BIT\tUNKNOWN\t-1\t"
                          "0\r\n")}}}),
    detailCase({.name = "FullDeviceUnderBothFiles",
                .server = kBigServer,
                .node = "quill",
                .prepare = linkBothToFullDevice,
                .console = kBanner + kTableHead +
                           "/big                      API:SIM              YES\r\n" + kBigVerbose +
                           closingSummary("quill") +
                           "ERROR: Unable to write file nimbrel_bkup_detail_quill.txt, No space "
                           "left on device\r\n\r\n"
                           "ERROR: Unable to write file nimbrel_arch_detail_quill.txt, No space "
                           "left on device\r\n\r\n",
                .status = 1,
                .calls = joined({kSignOn, query(1), query(kBigCount), query(0), kSignOff}),
                .folder = {{kBackupPath, link("/dev/full")}, {kArchivePath, link("/dev/full")}}}),
    detailCase(
        {.name = "FullDeviceUnderArchiveFile",
         .server = kQuillServer,
         .node = "quill",
         .prepare =
             [](const fs::path& dir) { fs::create_symlink("/dev/full", dir / kArchivePath); },
         .console = kBanner + kTableHead + kFsARow + kFsAVerbose + closingSummary("quill") +
                    "ERROR: Unable to write file nimbrel_arch_detail_quill.txt, No space "
                    "left on device\r\n\r\n",
         .status = 1,
         .calls = kQuillCalls,
         .folder = {{kBackupPath, file(kQuillBackup)}, {kArchivePath, link("/dev/full")}}}),
    // A FIFO that nobody reads: opening it must not wait for a
    // reader, with the session open, for ever. Windows has no FIFOs.
    linuxOnly(detailCase(
        {.name = "FifoWithoutReaderIsRefused",
         .server = kQuillServer,
         .node = "quill",
         .prepare =
             [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / kBackupPath).c_str(), 0644), 0); },
         .console = kBanner + kTableHead + kFsARow +
                    "ERROR: Unable to open file nimbrel_bkup_detail_quill.txt for "
                    "output, No such device or address\r\n\r\n" +
                    kFsAVerbose + closingSummary("quill"),
         .status = 1,
         .calls = kQuillCalls,
         .folder = {{kBackupPath, fifo()}, {kArchivePath, file(kQuillArchive)}}})),
    // Both names lead to one file: the archive rows would be
    // written over the backup rows. The backup file keeps it; the
    // archive file is refused without emptying it.
    detailCase(
        {.name = "BothNamesOneFile",
         .server = kQuillServer,
         .node = "quill",
         .prepare =
             [](const fs::path& dir) {
                 writeFile(dir / kBackupPath, kEarlierBytes);
                 fs::create_hard_link(dir / kBackupPath, dir / kArchivePath);
             },
         .console = kBanner + kTableHead + kFsARow +
                    "ERROR: Unable to open file nimbrel_arch_detail_quill.txt for "
                    "output, Same file as the backup detail file\r\n\r\n" +
                    kFsAVerbose + closingSummary("quill"),
         .status = 1,
         .calls = kQuillCalls,
         .folder = {{kBackupPath, file(kQuillBackup)}, {kArchivePath, file(kQuillBackup)}}}),
};

INSTANTIATE_TEST_SUITE_P(Cases, DetailFilesTest, ::testing::ValuesIn(kDetailCases), CaseName());
INSTANTIATE_TEST_SUITE_P(WineCases, DetailFilesTest,
                         ::testing::ValuesIn(windowsCases(kDetailCases)), CaseName());

// Standard output sent into the backup detail file, for the Windows program:
// by the same name, and by the name in capitals, which names the same file
// on Windows. The file's identity (volume and file index), not its name,
// tells: the console keeps the file, the backup file is refused without
// emptying it, and no second file appears.
RunCase consoleInBackupFile(std::string name, const std::string& stdoutName) {
    const std::string console = kBanner + kTableHead + kFsARow +
                                "ERROR: Unable to open file nimbrel_bkup_detail_quill.txt for "
                                "output, Same file as standard output\r\n\r\n" +
                                kFsAVerbose + closingSummary("quill");
    return {.name = std::move(name),
            .server = kQuillServer,
            .args = {"quill", "boss", "s3cret", "y", "*"},
            .stdoutPath = stdoutName,
            .status = 1,
            .calls = kQuillCalls,
            .folder = Listing{{stdoutName, file(console)}, {kArchivePath, file(kQuillArchive)}}};
}

const std::vector<RunCase> kWindowsIdentityCases = {
    consoleInBackupFile("ConsoleIsTheBackupFile", kBackupPath),
    consoleInBackupFile("ConsoleIsTheBackupFileByAnotherName", "NIMBREL_BKUP_DETAIL_QUILL.TXT"),
};
INSTANTIATE_TEST_SUITE_P(WineIdentity, DetailFilesTest,
                         ::testing::ValuesIn(windowsCases(kWindowsIdentityCases)), CaseName());

// Standard output sent into the backup detail file, as `> file` in a shell
// does: the console report keeps the file, the backup file is refused
// without emptying it, and the run says that its rows are missing.
TEST(DetailFileIsStandardOutputTest, ConsoleKeepsTheFile) {
    ScratchDir dir;
    RunResult run = runProgram({"quill", "boss", "s3cret", "y", "*"},
                               {.inventory = kQuillServer,
                                .workDir = dir.path(),
                                .stdoutPath = (dir.path() / kBackupPath).string()});
    EXPECT_EQ(readFile(dir.path() / kBackupPath),
              kBanner + kTableHead + kFsARow +
                  "ERROR: Unable to open file nimbrel_bkup_detail_quill.txt for output, Same "
                  "file as standard output\r\n\r\n" +
                  kFsAVerbose + closingSummary("quill"));
    EXPECT_EQ(readFile(dir.path() / kArchivePath), kQuillArchive);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(traceOperations(run.trace), kQuillCalls);
}

// A FIFO that nobody reads under the backup file's name, watched as the
// run goes: a run that waits to open it (the kernel's wait for a partner)
// would wait for ever, so the test tells it by that wait and lets it go
// by opening the FIFO itself, rather than waiting out its own limit.
TEST(DetailFileFifoTest, NoRunWaitsForAReaderOfItsDetailFile) {
    ScratchDir dir;
    const fs::path fifo = dir.path() / kBackupPath;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    bool waited = false;
    int reader = -1;
    const RunResult run = runProgram(
        detailArgs("quill", "y"),
        {.inventory = kQuillServer, .workDir = dir.path(), .whileRunning = [&](pid_t pid) {
             const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
             within(std::chrono::milliseconds(20000), [&] {
                 siginfo_t info{};
                 if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) ==
                         0 &&
                     info.si_pid == pid) {
                     return true;
                 }
                 waited = readFile(wchan) == "wait_for_partner";
                 return waited;
             });
             if (waited) {
                 reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
             }
         }});
    if (reader >= 0) {
        ::close(reader);
    }
    EXPECT_FALSE(waited) << "the run waited for a reader of its backup detail file";
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBanner + kTableHead + kFsARow +
                           "ERROR: Unable to open file nimbrel_bkup_detail_quill.txt for "
                           "output, No such device or address\r\n\r\n" +
                           kFsAVerbose + closingSummary("quill"));
}

TEST(DetailHeaderTest, HeaderRowsHaveTheirLengthOnDisk) {
    EXPECT_EQ(kBackupHeader.size(), 140u);
    EXPECT_EQ(kArchiveHeader.size(), 134u);
}

}  // namespace
}  // namespace nimbrel::testing
