// Runs that the world disturbs: a signal, a file-size limit, a second run,
// two outputs that are one file, the password in the process list, a
// library that answers oddly. Each case runs the program against a small
// server and checks the console, the files, standard error, the library's
// calls and how the process ended.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/call_discipline.h"
#include "support/expected.h"
#include "support/one_node_server.h"
#include "support/program_run.h"
#include "support/run_case.h"
#include "support/wine_launch.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// --- Signals -------------------------------------------------------------

class SignalTest : public ::testing::TestWithParam<RunCase> {};

// The signal arrives during the fetch of the second backup object: that
// reply is not used, no query is ended, the run signs off, finishes its
// files and its summary, tears down and ends by the signal
// (kStoppedConsole, kStoppedFiles, stoppedAfter(10)).
INSTANTIATE_TEST_SUITE_P(
    Cases, SignalTest,
    ::testing::Values(RunCase{.name = "sigint_mid_scan",
                              .server = kServer + "signal op=hvnGetNextQObj call=4 sig=SIGINT\n",
                              .args = kVerbose,
                              .console = kStoppedConsole,
                              .err = "nimbrel: interrupted by SIGINT\n",
                              .signal = SIGINT,
                              .calls = stoppedAfter(10),
                              .folder = kStoppedFiles},
                      RunCase{.name = "sigterm_mid_scan",
                              .server = kServer + "signal op=hvnGetNextQObj call=4 sig=SIGTERM\n",
                              .args = kVerbose,
                              .console = kStoppedConsole,
                              .err = "nimbrel: interrupted by SIGTERM\n",
                              .signal = SIGTERM,
                              .calls = stoppedAfter(10),
                              .folder = kStoppedFiles},
                      RunCase{.name = "sighup_mid_scan",
                              .server = kServer + "signal op=hvnGetNextQObj call=4 sig=SIGHUP\n",
                              .args = kVerbose,
                              .console = kStoppedConsole,
                              .err = "nimbrel: interrupted by SIGHUP\n",
                              .signal = SIGHUP,
                              .calls = stoppedAfter(10),
                              .folder = kStoppedFiles},
                      // During sign-on, before any file is named: the summary has empty paths.
                      RunCase{.name = "sigint_at_sign_on",
                              .server = kServer + "signal op=hvnInitEx call=1 sig=SIGINT\n",
                              .args = kVerbose,
                              .console = kBanner + closingSummary(nullptr),
                              .err = "nimbrel: interrupted by SIGINT\n",
                              .signal = SIGINT,
                              .calls = {"hvnGetLibraryVersion", "hvnSetUp", "hvnInitEx",
                                        "hvnTerminate", "hvnTearDown"},
                              .folder = Listing{}},
                      // During set-up: the library is torn down without a sign-on.
                      RunCase{.name = "sigint_at_set_up",
                              .server = kServer + "signal op=hvnSetUp call=1 sig=SIGINT\n",
                              .args = kVerbose,
                              .console = kBanner,
                              .err = "nimbrel: interrupted by SIGINT\n",
                              .signal = SIGINT,
                              .calls = {"hvnGetLibraryVersion", "hvnSetUp", "hvnTearDown"},
                              .folder = Listing{}},
                      // During the end of the archive query, the last one: the run signs off.
                      RunCase{.name = "sigint_at_last_end",
                              .server = kServer + "signal op=hvnEndQuery call=3 sig=SIGINT\n",
                              .args = kVerbose,
                              .console = kCleanSurvey + closingSummary("n"),
                              .err = "nimbrel: interrupted by SIGINT\n",
                              .signal = SIGINT,
                              .calls = kCleanCalls,
                              .folder = detailFiles("n", kBackupHeader + kBackupRow1 + kBackupRow2,
                                                    kArchiveHeader + kArchiveRow)},
                      // Before set-up the default action stands: the process ends where it
                      // is, inside the version query, whose line the trace never gets.
                      RunCase{
                          .name = "sigint_before_set_up",
                          .server = kServer + "signal op=hvnGetLibraryVersion call=1 sig=SIGINT\n",
                          .args = kVerbose,
                          .console = "",
                          .signal = SIGINT,
                          .folder = Listing{}}),
    CaseName());

TEST_P(SignalTest, StopsAsAFailureDoesAndEndsByTheSignal) {
    checkCase(GetParam());
}

// A second signal while the run stops ends it at once, in the sign-off. The
// stand-in writes a call's line once the call is done, so the trace ends
// with the signal that ended it; nothing more of the run is promised.
TEST(SignalTest, SecondSignalEndsTheRunAtOnce) {
    ScratchDir dir;
    const RunResult run = runProgram(
        kVerbose, optionsIn(dir, kServer + "signal op=hvnGetNextQObj call=4 sig=SIGINT\n"
                                           "signal op=hvnTerminate call=1 sig=SIGTERM\n"));
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(libraryCalls(run.trace), cleanCallsUpTo(10));
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back(), "signal op=hvnTerminate call=1 sig=SIGTERM");
}

TEST(SignalTest, SignalIgnoredAtStartStaysIgnored) {
    // Under nohup: the signal is raised, nobody listens, the run goes to its end.
    ScratchDir dir;
    RunOptions options = optionsIn(dir, kServer + "signal op=hvnGetNextQObj call=4 sig=SIGHUP\n");
    options.beforeExec = [] { ::signal(SIGHUP, SIG_IGN); };
    RunResult run = runProgram(kVerbose, options);

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, kCleanSurvey + closingSummary("n"));
    EXPECT_EQ(libraryCalls(run.trace), kCleanCalls);
}

// --- The password in the process list -------------------------------------

// The command lines the library saw at its set-up and at the sign-on of a
// run of the program (under Wine: nimbrel.exe, whose command line other
// processes read in its parameter block, apart from main's arguments); and,
// on Linux, that the process holding the password could not be dumped from
// the library's first call on.
void expectPasswordGoneAfterSetUp(bool underWine) {
    ScratchDir dir;
    const std::string password = "s3cr3t-pw";
    const std::string server =
        "admin id=admin password=" + password +
        "\nnode name=n\ncmdline op=hvnSetUp call=1\ncmdline op=hvnInitEx call=1\n"
        "dumpable op=hvnGetLibraryVersion call=1\n";
    RunOptions options = optionsIn(dir, server);
    options.underWine = underWine;
    RunResult run = runProgram({"n", "admin", password, "n", "*"}, options);

    EXPECT_EQ(run.status, 0);
    std::vector<std::string> cmdlines;
    for (const std::string& line : run.trace) {
        EXPECT_EQ(line.find(password), std::string::npos) << line;
        if (line.rfind("cmdline ", 0) == 0) {
            cmdlines.push_back(line.substr(line.find(' ', 8)));  // past the program's path
        }
    }
    // While the library sets up it may still see the password; from then
    // on the process list shows as many 'x' in its place.
    EXPECT_EQ(cmdlines,
              (std::vector<std::string>{" n admin <password> n *", " n admin xxxxxxxxx n *"}));
    // The sign-on used the password as typed: the server accepted it.
    EXPECT_EQ(run.out.find("hvnInitEx"), std::string::npos);
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.front(), underWine ? "dumpable unknown" : "dumpable no");
}

TEST(PasswordTest, GoneFromTheProcessListOnceTheLibraryIsSetUp) {
    expectPasswordGoneAfterSetUp(false);
}

TEST(WinePasswordTest, GoneFromTheCommandLineOnceTheLibraryIsSetUp) {
    if (!windowsProgramBuilt()) {
        GTEST_SKIP() << "no Windows build: make windows builds it";
    }
    expectPasswordGoneAfterSetUp(true);
}

// --- A file-size limit ----------------------------------------------------

// Standard output as a pipe that the test reads while the program writes,
// so that a limit on the size of files does not touch the console.
struct PipeCapture {
    int ends[2] = {-1, -1};
    std::string bytes;
    std::thread reader;

    PipeCapture() {
        if (::pipe(ends) == 0) {
            reader = std::thread([this] {
                char chunk[4096];
                ssize_t got = 0;
                while ((got = ::read(ends[0], chunk, sizeof chunk)) > 0) {
                    bytes.append(chunk, static_cast<std::size_t>(got));
                }
            });
        }
    }
    // The child's standard output; called in the child.
    void attach() const {
        ::dup2(ends[1], STDOUT_FILENO);
        ::close(ends[0]);
        ::close(ends[1]);
    }
    std::string finish() {
        ::close(ends[1]);
        reader.join();
        ::close(ends[0]);
        return bytes;
    }
};

TEST(FileSizeLimitTest, AFileThatReachesTheLimitIsAWriteFailure) {
    // 1,000 backup rows of 40 bytes do not fit a limit of 4,096 bytes: the
    // write fails with EFBIG instead of killing the process mid-row.
    ScratchDir dir;
    std::string server = "admin id=admin password=pw\nnode name=n\nfilespace name=/fs type=API:T\n";
    server += "bulk kind=backup count=1000 des=1/1 hl-len=8-8 ll-len=8-8\n";
    PipeCapture console;
    RunOptions options = optionsIn(dir, server);
    options.stdoutPath = "/dev/null";  // replaced by the pipe below
    options.traced = false;
    options.beforeExec = [&console] {
        console.attach();
        rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    };
    RunResult run = runProgram(kVerbose, options);
    const std::string out = console.finish();

    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "");
    const std::string tail = closingSummary("n") +
                             "ERROR: Unable to write file nimbrel_bkup_detail_n.txt, File too "
                             "large\r\n\r\n";
    ASSERT_GE(out.size(), tail.size());
    EXPECT_EQ(out.substr(out.size() - tail.size()), tail);
    EXPECT_NE(out.find("FSNAME: >/fs< Total DES-56 Encrypted Backup files : 1000\r\n"),
              std::string::npos);
    EXPECT_EQ(fs::file_size(dir.path() / kBackupFile), 4096u);
    EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader);
}

// --- Two runs, two outputs in one file --------------------------------------

TEST(SecondRunTest, ADetailFileAnotherRunHoldsIsLeftAsItIs) {
    ScratchDir dir;
    const std::string earlier = "the rows of a run that is still writing\r\n";
    writeFile(dir.path() / kBackupFile, earlier);
    // The other run: a lock on the whole file, as a run holds it.
    const int held = ::open((dir.path() / kBackupFile).c_str(), O_WRONLY);
    ASSERT_GE(held, 0);
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &whole), 0);

    RunResult run = runProgram(kVerbose, optionsIn(dir));
    ::close(held);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, kBanner + kTableHead + kTableRow +
                           "ERROR: Unable to open file nimbrel_bkup_detail_n.txt for output, In "
                           "use by another run\r\n\r\n" +
                           verboseBlock("/fs", kBackupLine1 + kBackupLine2, 2, kArchiveLine, 1) +
                           closingSummary("n"));
    EXPECT_EQ(readFile(dir.path() / kBackupFile), earlier);
    EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader + kArchiveRow);
}

TEST(SecondRunTest, NothingOfALongerEarlierFileRemains) {
    ScratchDir dir;
    writeFile(dir.path() / kBackupFile, std::string(10000, 'x'));
    writeFile(dir.path() / kArchiveFile, std::string(10000, 'y') + "\r\n");
    RunResult run = runProgram(kVerbose, optionsIn(dir));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(readFile(dir.path() / kBackupFile), kBackupHeader + kBackupRow1 + kBackupRow2);
    EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader + kArchiveRow);
}

// The console of a verbose run in which the backup file (`backupReason`
// given) or the archive file (`archiveReason`) was refused.
std::string refusedConsole(const std::string& backupReason, const std::string& archiveReason) {
    std::string console = kBanner + kTableHead + kTableRow;
    if (!backupReason.empty()) {
        console += "ERROR: Unable to open file nimbrel_bkup_detail_n.txt for output, " +
                   backupReason + "\r\n\r\n";
    }
    if (!archiveReason.empty()) {
        console += "ERROR: Unable to open file nimbrel_arch_detail_n.txt for output, " +
                   archiveReason + "\r\n\r\n";
    }
    return console + verboseBlock("/fs", kBackupLine1 + kBackupLine2, 2, kArchiveLine, 1) +
           closingSummary("n");
}

TEST(SharedOutputTest, DetailFileThatIsTheConsolePipe) {
    // /dev/stdout while standard output is a pipe: the same pipe, refused.
    ScratchDir dir;
    fs::create_symlink("/dev/stdout", dir.path() / kBackupFile);
    PipeCapture console;
    RunOptions options = optionsIn(dir);
    options.stdoutPath = "/dev/null";
    options.beforeExec = [&console] { console.attach(); };
    RunResult run = runProgram(kVerbose, options);
    const std::string out = console.finish();

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(out, refusedConsole("Same file as standard output", ""));
    EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader + kArchiveRow);
}

TEST(SharedOutputTest, BothDetailNamesLeadToOneFifo) {
    ScratchDir dir;
    const fs::path fifo = dir.path() / "rows";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink(fifo, dir.path() / kBackupFile);
    fs::create_symlink(fifo, dir.path() / kArchiveFile);
    // Someone reads the FIFO, so that it can be opened at all. The rows are
    // fewer than a FIFO holds, so they wait there until the run is over.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    RunResult run = runProgram(kVerbose, optionsIn(dir));
    std::string rows;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = ::read(reader, chunk, sizeof chunk)) > 0) {
        rows.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(reader);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, refusedConsole("", "Same file as the backup detail file"));
    EXPECT_EQ(rows, kBackupHeader + kBackupRow1 + kBackupRow2);
}

TEST(SharedOutputTest, DetailFileThatIsStandardError) {
    // Standard output fails and standard error goes to the backup detail
    // file: the file is refused, so the one line of standard error stays whole.
    ScratchDir dir;
    RunOptions options = optionsIn(dir);
    options.stdoutPath = "/dev/full";
    const fs::path backup = dir.path() / kBackupFile;
    options.beforeExec = [&backup] {
        const int fd = ::open(backup.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ::dup2(fd, STDERR_FILENO);
        ::close(fd);
    };
    RunResult run = runProgram(kVerbose, options);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(readFile(backup),
              "nimbrel: cannot write to standard output: No space left on device\n");
    EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader + kArchiveRow);
}

// --- Odd answers and closed descriptors -------------------------------------

TEST(OddLibraryTest, AReplyLeftUnwrittenShowsNoEarlierObject) {
    // The fourth fetch answers "a reply lies in the buffer" without writing
    // one and without moving on: the cleared buffer holds an object of no
    // encryption, which is not counted, and the first object does not come twice.
    ScratchDir dir;
    RunResult run =
        runProgram(kVerbose, optionsIn(dir, kServer + "fail op=hvnGetNextQObj call=4 rc=2200\n"));

    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kCleanSurvey + closingSummary("n"));
    EXPECT_EQ(readFile(dir.path() / kBackupFile), kBackupHeader + kBackupRow1 + kBackupRow2);
}

TEST(ClosedConsoleTest, DetailFilesKeepTheirRowsWithoutATrace) {
    // No trace file takes a descriptor: with standard output closed, the
    // backup detail file would be the lowest free number, 1, unless the
    // program holds it.
    ScratchDir dir;
    RunOptions options = optionsIn(dir);
    options.stdoutState = StdoutState::Closed;
    options.traced = false;
    RunResult run = runProgram(kVerbose, options);

    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "nimbrel: cannot write to standard output: Bad file descriptor\n");
    EXPECT_EQ(readFile(dir.path() / kBackupFile), kBackupHeader + kBackupRow1 + kBackupRow2);
    EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader + kArchiveRow);
}

}  // namespace
}  // namespace nimbrel::testing
