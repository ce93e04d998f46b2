// Signals as the world sends them: one request delivered twice, a signal
// at each place where the run looks after a call, a signal while the
// library waits in a system call or leaves the signal blocked, and a
// signal while standard output is a pipe that nobody reads or a terminal
// stopped (Ctrl-S).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/call_discipline.h"
#include "support/expected.h"
#include "support/one_node_server.h"
#include "support/program_run.h"
#include "support/run_case.h"
#include "support/waits.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// The last two lines of the trace of a run that signed off and tore down.
const std::vector<std::string> kSignedOffAndTornDown = {"hvnTerminate handle=1 rc=0",
                                                        "hvnTearDown mtFlag=1 rc=0"};

std::vector<std::string> traceTail(const RunResult& run, std::size_t count) {
    if (run.trace.size() < count) {
        return run.trace;
    }
    return {run.trace.end() - static_cast<std::ptrdiff_t>(count), run.trace.end()};
}

// Whether the process has no signal pending: one sent to it was taken.
bool noSignalPending(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool seen = false;
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0) {
            if (line.find_first_not_of("0\t ", 7) != std::string::npos) {
                return false;
            }
            seen = true;
        }
    }
    return seen;
}

// --- One request delivered twice, and a second one ------------------------

TEST(RepeatedSignalTest, TheSameSignalTwiceAtOnceIsOneRequest) {
    // As timeout(1) sends it, to the process and to its group: the run
    // stops as for one signal, signs off, finishes its files and tears down.
    for (const char* sig : {"SIGTERM", "SIGINT"}) {
        SCOPED_TRACE(sig);
        ScratchDir dir;
        const std::string server =
            kServer + "signal op=hvnGetNextQObj call=4 sig=" + sig + " count=2\n";
        RunResult run = runProgram(kVerbose, optionsIn(dir, server));

        EXPECT_EQ(run.signal, std::string(sig) == "SIGTERM" ? SIGTERM : SIGINT);
        EXPECT_TRUE(WIFSIGNALED(run.waitStatus));
        EXPECT_EQ(run.err, "nimbrel: interrupted by " + std::string(sig) + "\n");
        EXPECT_EQ(run.out, kStoppedConsole);
        EXPECT_EQ(libraryCalls(run.trace), stoppedAfter(10));
        EXPECT_EQ(traceTail(run, 2), kSignedOffAndTornDown);
        EXPECT_EQ(readFile(dir.path() / kBackupFile), kBackupHeader + kBackupRow1);
        EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader);
    }
}

TEST(RepeatedSignalTest, TheSameSignalAfterTheWindowEndsTheRunAtOnce) {
    // A second SIGTERM 1.2 seconds after the first is someone who insists:
    // the process ends inside the call, before the call's own trace line,
    // without sign-off or tear-down, and with nothing of its console.
    ScratchDir dir;
    const std::string signal = "signal op=hvnGetNextQObj call=4 sig=SIGTERM count=2 after=1200";
    RunResult run = runProgram(kVerbose, optionsIn(dir, kServer + signal + "\n"));

    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(libraryCalls(run.trace),
              std::vector<std::string>(kCleanCalls.begin(), kCleanCalls.begin() + 9));
    ASSERT_FALSE(run.trace.empty());
    EXPECT_EQ(run.trace.back(), signal);
}

// --- A signal at each place the run looks after a call ----------------------

class SignalAtCallTest : public ::testing::TestWithParam<RunCase> {};

// What standard error says of a run that SIGINT stopped.
const std::string kInterrupted = "nimbrel: interrupted by SIGINT\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, SignalAtCallTest,
    ::testing::Values(
        // The file space query begun: no table, no fetch.
        RunCase{.name = "file_space_query_begun",
                .server = kServer + "signal op=hvnBeginQuery call=1 sig=SIGINT\n",
                .args = kVerbose,
                .console = kBanner + closingSummary(nullptr),
                .err = kInterrupted,
                .signal = SIGINT,
                .calls = stoppedAfter(4),
                .folder = Listing{}},
        // The first file space fetched: its reply is not listed, no second fetch.
        RunCase{.name = "first_file_space_fetched",
                .server = kServer + "signal op=hvnGetNextQObj call=1 sig=SIGINT\n",
                .args = kVerbose,
                .console = kBanner + kTableHead + closingSummary(nullptr),
                .err = kInterrupted,
                .signal = SIGINT,
                .calls = stoppedAfter(5),
                .folder = Listing{}},
        // The backup query begun: no heading, no fetch.
        RunCase{.name = "object_query_begun",
                .server = kServer + "signal op=hvnBeginQuery call=2 sig=SIGINT\n",
                .args = kVerbose,
                .console = kBanner + kTableHead + kTableRow + "\r\n" + fileSpaceHeading("/fs") +
                           closingSummary("n"),
                .err = kInterrupted,
                .signal = SIGINT,
                .calls = stoppedAfter(8),
                .folder = detailFiles("n", kBackupHeader, kArchiveHeader)},
        // The backup query ended: its totals stand, no archive query begins.
        RunCase{
            .name = "backup_query_ended",
            .server = kServer + "signal op=hvnEndQuery call=2 sig=SIGINT\n",
            .args = kVerbose,
            .console = kBanner + kTableHead + kTableRow + "\r\n" + fileSpaceHeading("/fs") +
                       kBackupScanHeading + kBackupLine1 + kBackupLine2 +
                       backupTotalsBlock("/fs", 2) + closingSummary("n"),
            .err = kInterrupted,
            .signal = SIGINT,
            .calls = stoppedAfter(12),
            .folder = detailFiles("n", kBackupHeader + kBackupRow1 + kBackupRow2, kArchiveHeader)}),
    CaseName());

TEST_P(SignalAtCallTest, NoFurtherQueryAfterTheCall) {
    ScratchDir dir;
    const RunResult run = runCase(GetParam(), dir.path());
    expectCase(GetParam(), run, dir.path());
    EXPECT_EQ(traceTail(run, 2), kSignedOffAndTornDown);
}

// --- A signal while the library waits in a system call, or blocks it --------

TEST(SignalInSystemCallTest, ALibraryWaitIsNotCutShort) {
    // The stand-in waits in read(2) on a FIFO during the fourth fetch, as
    // a library waits for its server; the signal comes from outside while
    // it waits, and only then does the "server" answer. The wait must go
    // on (a cut-short wait answers 9038) and the run stop after the call.
    ScratchDir dir;
    const fs::path fifo = dir.path() / "server";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, so that the stand-in's read waits for a byte.
    const int answer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(answer, 0);
    const std::string block = "block op=hvnGetNextQObj call=4 fifo=" + fifo.string();
    RunOptions options = optionsIn(dir, kServer + block + "\n");
    bool waited = false;
    bool taken = false;
    bool ended = false;
    options.whileRunning = [&](pid_t pid) {
        waited = within(milliseconds(10000), [&] {
            return readFile(dir.path() / ".trace").find(block) != std::string::npos;
        });
        ::kill(pid, SIGTERM);
        taken = within(milliseconds(10000), [&] { return noSignalPending(pid); });
        // The handler has run; give the restarted read a moment to be waiting again.
        std::this_thread::sleep_for(milliseconds(50));
        EXPECT_EQ(::write(answer, "x", 1), 1);
        ended = endsWithin(pid, milliseconds(10000));
    };
    RunResult run = runProgram(kVerbose, options);
    ::close(answer);

    ASSERT_TRUE(waited);
    ASSERT_TRUE(taken);
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.err, "nimbrel: interrupted by SIGTERM\n");
    EXPECT_EQ(run.out, kStoppedConsole);
    EXPECT_EQ(libraryCalls(run.trace), stoppedAfter(10));
    // The waiting call's own line: it did its work.
    const auto at = std::find(run.trace.begin(), run.trace.end(), block);
    ASSERT_NE(at, run.trace.end());
    ASSERT_NE(at + 1, run.trace.end());
    EXPECT_EQ(*(at + 1), "hvnGetNextQObj handle=1 rc=2200");
    EXPECT_EQ(traceTail(run, 2), kSignedOffAndTornDown);
    EXPECT_EQ(readFile(dir.path() / kBackupFile), kBackupHeader + kBackupRow1);
    EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader);
}

TEST(SignalInSystemCallTest, ASignalTheLibraryLeftBlockedStillEndsTheRun) {
    // The signal is taken during the scan; at the sign-off the library
    // blocks it and leaves it so. The run must still end by it.
    ScratchDir dir;
    RunResult run = runProgram(kVerbose, optionsIn(dir, kServer + "signal op=hvnGetNextQObj call=4 "
                                                                  "sig=SIGTERM\n"
                                                                  "mask op=hvnTerminate call=1 "
                                                                  "sig=SIGTERM\n"));

    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.status, -1);
    EXPECT_EQ(run.err, "nimbrel: interrupted by SIGTERM\n");
    EXPECT_EQ(run.out, kStoppedConsole);
    EXPECT_EQ(libraryCalls(run.trace), stoppedAfter(10));
    EXPECT_EQ(readFile(dir.path() / kBackupFile), kBackupHeader + kBackupRow1);
}

// --- Standard output a pipe ---------------------------------------------------

// Node "n" with one file space of `count` DES-56 backups, all alike, and no archive.
std::string manyBackups(int count) {
    std::string server =
        "admin id=admin password=pw\nnode name=n\nfilespace name=/fs type=API:T unicode=1\n";
    for (int i = 0; i < count; ++i) {
        server += "backup hl=/a ll=/1 idhi=0 idlo=1 state=1 sizehi=0 sizelo=10 comp=1 enc=4\n";
    }
    return server;
}

std::string repeated(const std::string& text, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) {
        all += text;
    }
    return all;
}

// A pipe of one page: a console of more than its buffer waits for it.
struct SmallPipe {
    int ends[2] = {-1, -1};

    SmallPipe() {
        if (::pipe2(ends, O_CLOEXEC) == 0) {
            ::fcntl(ends[1], F_SETPIPE_SZ, 4096);
        }
    }
    ~SmallPipe() {
        closeWriter();
        if (ends[0] >= 0) {
            ::close(ends[0]);
        }
    }
    SmallPipe(const SmallPipe&) = delete;
    SmallPipe& operator=(const SmallPipe&) = delete;

    // In the child: the pipe as standard output.
    void attach() const { ::dup2(ends[1], STDOUT_FILENO); }
    void closeWriter() {
        if (ends[1] >= 0) {
            ::close(ends[1]);
            ends[1] = -1;
        }
    }
    int held() const {
        int bytes = 0;
        return ::ioctl(ends[0], FIONREAD, &bytes) == 0 ? bytes : -1;
    }
    // What the pipe holds now, without waiting.
    std::string drain() const {
        ::fcntl(ends[0], F_SETFL, O_NONBLOCK);
        std::string bytes;
        char chunk[4096];
        ssize_t got = 0;
        while ((got = ::read(ends[0], chunk, sizeof chunk)) > 0) {
            bytes.append(chunk, static_cast<std::size_t>(got));
        }
        return bytes;
    }
};

constexpr int kManyObjects = 2000;

TEST(ConsolePipeTest, ASignalEndsTheWaitForAConsoleThatDoesNotRead) {
    // The console fills the pipe and waits; the test never reads. After
    // SIGTERM the console is given up: the run signs off, finishes its
    // files with whole rows, tears down and ends by the signal.
    ScratchDir dir;
    SmallPipe console;
    ASSERT_GE(console.ends[0], 0);
    RunOptions options = optionsIn(dir, manyBackups(kManyObjects));
    options.stdoutPath = "/dev/null";  // replaced by the pipe
    options.beforeExec = [&console] { console.attach(); };
    bool filled = false;
    bool ended = false;
    options.whileRunning = [&](pid_t pid) {
        console.closeWriter();
        filled = within(milliseconds(10000), [&] { return console.held() >= 4096; });
        // Full: the program now waits for the pipe (or is about to).
        std::this_thread::sleep_for(milliseconds(50));
        ::kill(pid, SIGTERM);
        ended = endsWithin(pid, milliseconds(10000));
    };
    RunResult run = runProgram(kVerbose, options);
    const std::string out = console.drain();

    ASSERT_TRUE(filled);
    ASSERT_TRUE(ended) << "the run still waited for its console 10 seconds after SIGTERM";
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.err, "nimbrel: interrupted by SIGTERM\n");
    // What the pipe took is the start of the report.
    const std::string report = kBanner + kTableHead + kTableRow + "\r\n" + fileSpaceHeading("/fs") +
                               kBackupScanHeading + repeated(kBackupLine1, kManyObjects);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out, report.substr(0, out.size()));
    // Stopped inside the backup scan: no query ended, signed off, torn down.
    const std::vector<std::string> calls = libraryCalls(run.trace);
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 8),
              std::vector<std::string>(kCleanCalls.begin(), kCleanCalls.begin() + 8));
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "hvnEndQuery"), 1);
    expectCallDiscipline(calls);
    EXPECT_EQ(traceTail(run, 2), kSignedOffAndTornDown);
    // Whole rows only, at least those the console had shown.
    const std::string backup = readFile(dir.path() / kBackupFile);
    ASSERT_GE(backup.size(), kBackupHeader.size() + kBackupRow1.size());
    const std::size_t rowBytes = backup.size() - kBackupHeader.size();
    ASSERT_EQ(rowBytes % kBackupRow1.size(), 0u);
    EXPECT_EQ(backup, kBackupHeader +
                          repeated(kBackupRow1, static_cast<int>(rowBytes / kBackupRow1.size())));
    EXPECT_EQ(readFile(dir.path() / kArchiveFile), kArchiveHeader);
}

// Whether the process sleeps.
bool sleeping(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t end = stat.rfind(") ");
    return end != std::string::npos && stat.compare(end + 2, 1, "S") == 0;
}

// Whether the child has ended, leaving it to be reaped.
bool hasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == pid;
}

TEST(ConsolePipeTest, AConsoleThatReadsSlowlyGetsEveryByte) {
    // No signal: the console waits as long as its reader takes. The test
    // reads in bursts, each time all the pipe holds, and between them only
    // the program fills it: a program that sleeps while the pipe is empty
    // waits for something else than room in it (a wait for the wrong
    // event), which would never end; it is told and ended at once.
    ScratchDir dir;
    SmallPipe console;
    ASSERT_GE(console.ends[0], 0);
    RunOptions options = optionsIn(dir, manyBackups(kManyObjects));
    options.stdoutPath = "/dev/null";
    options.beforeExec = [&console] { console.attach(); };
    std::string out;
    bool filled = false;
    bool stalled = false;
    bool ended = false;
    options.whileRunning = [&](pid_t pid) {
        console.closeWriter();
        // Full once: the program is in its writes.
        filled = within(milliseconds(10000), [&] { return console.held() >= 4096; });
        ended = within(milliseconds(30000), [&] {
            out += console.drain();
            if (hasEnded(pid)) {
                return true;
            }
            // In this order: a sleep seen before an empty pipe was a
            // sleep with the pipe empty, which nothing but the program
            // fills.
            if (sleeping(pid) && console.held() == 0) {
                stalled = true;
                ::kill(pid, SIGKILL);
                return true;
            }
            std::this_thread::sleep_for(milliseconds(1));
            return false;
        });
        out += console.drain();
    };
    RunResult run = runProgram(kVerbose, options);

    ASSERT_TRUE(filled);
    ASSERT_FALSE(stalled) << "the run slept though its console had room";
    ASSERT_TRUE(ended);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(out,
              kBanner + kTableHead + kTableRow +
                  verboseBlock("/fs", repeated(kBackupLine1, kManyObjects), kManyObjects, "", 0) +
                  closingSummary("n"));
    EXPECT_EQ(readFile(dir.path() / kBackupFile),
              kBackupHeader + repeated(kBackupRow1, kManyObjects));
}

// A console on a pseudo-terminal whose output the test stops and starts
// again, as Ctrl-S and Ctrl-Q do: while it is stopped, a write to it takes
// no byte.
struct StoppableTerminal {
    Terminal ends = openRawTerminal();

    ~StoppableTerminal() {
        closeSlave();
        ::close(ends.master);
    }
    StoppableTerminal() = default;
    StoppableTerminal(const StoppableTerminal&) = delete;
    StoppableTerminal& operator=(const StoppableTerminal&) = delete;

    // In the child: the terminal as standard output.
    void attach() const { ::dup2(ends.slave, STDOUT_FILENO); }
    // Once the child has it: the test keeps none, so that reading ends
    // when the child's last descriptor of it is gone.
    void closeSlave() {
        if (ends.slave >= 0) {
            ::close(ends.slave);
            ends.slave = -1;
        }
    }
    void flow(int action) const {
        const int slave = ::open(::ptsname(ends.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
        ::tcflow(slave, action);
        ::close(slave);
    }
    // Everything the terminal shows until its last writer is gone.
    std::string readToEnd() const {
        std::string bytes;
        drainTerminal(ends.master, bytes);
        return bytes;
    }
};

// A verbose run whose console is a terminal, stopped in the backup scan:
// the library waits at the third fetch, the test stops the terminal and
// lets the fetch answer; the next object line then waits for the terminal.
// Once it does, the test either sends SIGTERM or starts the terminal again.
// It reads the terminal all along.
struct StoppedConsoleRun {
    RunResult run;
    std::string out;       // what the terminal showed
    bool stopped = false;  // the run came to wait for the terminal
    bool ended = false;    // and ended in time after that
};

StoppedConsoleRun runWithTheConsoleStopped(const ScratchDir& dir, bool signalled) {
    StoppedConsoleRun result;
    StoppableTerminal console;
    const fs::path fifo = dir.path() / "server";
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int answer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    const std::string block = "block op=hvnGetNextQObj call=5 fifo=" + fifo.string();
    RunOptions options = optionsIn(dir, manyBackups(kManyObjects) + block + "\n");
    options.stdoutPath = "/dev/null";  // replaced by the terminal
    options.beforeExec = [&console] { console.attach(); };
    std::thread reader([&] { result.out = console.readToEnd(); });
    options.whileRunning = [&](pid_t pid) {
        console.closeSlave();
        const bool waits = within(milliseconds(10000), [&] {
            return readFile(dir.path() / ".trace").find(block) != std::string::npos;
        });
        console.flow(TCOOFF);
        EXPECT_EQ(::write(answer, "x", 1), 1);
        // The fetch has answered (its own line follows the wait's) and the
        // program sleeps: in the write of the object line.
        result.stopped =
            waits && within(milliseconds(10000), [&] {
                const std::string trace = readFile(dir.path() / ".trace");
                const std::size_t at = trace.find(block);
                return trace.find("hvnGetNextQObj", at + block.size()) != std::string::npos &&
                       sleeping(pid);
            });
        if (signalled) {
            ::kill(pid, SIGTERM);
        } else {
            console.flow(TCOON);
        }
        result.ended = endsWithin(pid, milliseconds(signalled ? 10000 : 30000));
    };
    result.run = runProgram(kVerbose, options);
    ::close(answer);
    console.flow(TCOON);
    reader.join();
    return result;
}

TEST(ConsoleTerminalTest, ASignalEndsTheWaitForAStoppedTerminal) {
    // The terminal takes nothing; after SIGTERM the console is given up:
    // the run signs off, finishes its files with whole rows and ends by
    // the signal.
    ScratchDir dir;
    const StoppedConsoleRun r = runWithTheConsoleStopped(dir, true);

    ASSERT_TRUE(r.stopped);
    ASSERT_TRUE(r.ended) << "the run still waited for its terminal 10 seconds after SIGTERM";
    EXPECT_EQ(r.run.signal, SIGTERM);
    EXPECT_EQ(r.run.err, "nimbrel: interrupted by SIGTERM\n");
    // What the terminal took is the start of the report, two object lines
    // at least.
    const std::string report = kBanner + kTableHead + kTableRow + "\r\n" + fileSpaceHeading("/fs") +
                               kBackupScanHeading + repeated(kBackupLine1, kManyObjects);
    EXPECT_EQ(r.out, report.substr(0, r.out.size()));
    EXPECT_GE(r.out.size(), report.size() - (kManyObjects - 2) * kBackupLine1.size());
    expectCallDiscipline(libraryCalls(r.run.trace));
    EXPECT_EQ(traceTail(r.run, 2), kSignedOffAndTornDown);
    const std::string backup = readFile(dir.path() / kBackupFile);
    ASSERT_GE(backup.size(), kBackupHeader.size());
    EXPECT_EQ((backup.size() - kBackupHeader.size()) % kBackupRow1.size(), 0u);
}

TEST(ConsoleTerminalTest, AStoppedTerminalThatStartsAgainGetsEveryByte) {
    // No signal: the console waits for the terminal as long as it is
    // stopped, and then writes out all of the report.
    ScratchDir dir;
    const StoppedConsoleRun r = runWithTheConsoleStopped(dir, false);

    ASSERT_TRUE(r.stopped);
    ASSERT_TRUE(r.ended);
    EXPECT_EQ(r.run.status, 0);
    EXPECT_EQ(r.run.err, "");
    EXPECT_EQ(r.out,
              kBanner + kTableHead + kTableRow +
                  verboseBlock("/fs", repeated(kBackupLine1, kManyObjects), kManyObjects, "", 0) +
                  closingSummary("n"));
}

}  // namespace
}  // namespace nimbrel::testing
