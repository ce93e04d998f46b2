// When the console's bytes leave the program while a run goes on: a
// terminal is shown each line as it ends, so that a survey of hours does
// not leave it blank; a pipe or file gets the report in large writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/case_name.h"
#include "support/expected.h"
#include "support/job_control.h"
#include "support/program_run.h"
#include "support/waits.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Node "n" with one file space of three DES-56 backups and no archive.
const std::string kServer =
    "admin id=admin password=pw\n"
    "node name=n\n"
    "filespace name=/fs type=API:T unicode=1\n"
    "backup hl=/a ll=/1 idhi=0 idlo=1 state=1 sizehi=0 sizelo=10 comp=1 enc=4\n"
    "backup hl=/a ll=/2 idhi=0 idlo=2 state=2 sizehi=0 sizelo=20 comp=2 enc=4\n"
    "backup hl=/b ll=/3 idhi=0 idlo=3 state=1 sizehi=0 sizelo=30 comp=1 enc=4\n";

const std::vector<std::string> kVerbose = {"n", "admin", "pw", "y", "*"};

// The console up to the first backup fetch: banner, table, headings.
const std::string kBeforeTheFirstFetch = kBanner + kTableHead +
                                         "/fs                       API:T                YES\r\n" +
                                         "\r\n" + fileSpaceHeading("/fs") + kBackupScanHeading;

// The console up to the third: two object lines more.
const std::string kBeforeTheWait =
    kBeforeTheFirstFetch +
    "/a              /1              0 1 DES_56BIT    YES     0 10         A\r\n"
    "/a              /2              0 2 DES_56BIT    NO     0 20         I\r\n";

// The whole console of the run.
const std::string kWholeConsole =
    kBeforeTheWait + "/b              /3              0 3 DES_56BIT    YES     0 30         A\r\n" +
    backupTotalsBlock("/fs", 3) + kArchiveScanHeading + archiveTotalsBlock("/fs", 0) +
    closingSummary("n");

// The child's standard output and the end the test reads it from.
struct Console {
    int reader = -1;
    int writer = -1;
};

Console terminalConsole() {
    const Terminal terminal = openRawTerminal();
    return {terminal.master, terminal.slave};
}

Console pipeConsole() {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return {};
    }
    return {ends[0], ends[1]};
}

// Reads what `reader` gives until it holds `want` bytes, it ends, or
// `limit` passes; a want of 0 takes only what is there already.
std::string readUpTo(int reader, std::size_t want, milliseconds limit) {
    const auto deadline = steady_clock::now() + limit;
    std::string bytes;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        pollfd ready = {reader, POLLIN, 0};
        const int wait = want == 0 || left < 0 ? 0 : static_cast<int>(left);
        const int polled = ::poll(&ready, 1, wait);
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            return bytes;
        }
        char chunk[4096];
        const ssize_t got = ::read(reader, std::data(chunk), sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // A terminal whose last writer is gone answers EIO; a pipe, 0.
        if (got <= 0) {
            return bytes;
        }
        bytes.append(std::data(chunk), static_cast<std::size_t>(got));
        if (want != 0 && bytes.size() >= want) {
            return bytes;
        }
    }
}

struct ConsoleCase {
    const char* name;
    Console (*open)();
    /// The fetch the library waits in: the file space list takes two.
    int fetch;
    /// What has reached the console while the library waits.
    std::string shownDuringTheWait;
};

class ConsoleLinesTest : public ::testing::TestWithParam<ConsoleCase> {};

TEST_P(ConsoleLinesTest, WhatTheConsoleHoldsWhileTheLibraryWaits) {
    const ConsoleCase& param = GetParam();
    ScratchDir dir;
    const fs::path fifo = dir.path() / "server";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Held open for writing, so that the stand-in's read waits for a byte.
    const int answer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(answer, 0);
    Console console = param.open();
    ASSERT_GE(console.reader, 0);
    ASSERT_GE(console.writer, 0);

    const std::string block =
        "block op=hvnGetNextQObj call=" + std::to_string(param.fetch) + " fifo=" + fifo.string();
    RunOptions options;
    options.workDir = dir.path();
    options.inventory = kServer + block + "\n";
    options.stdoutPath = "/dev/null";  // replaced by the console
    options.beforeExec = [&console] { ::dup2(console.writer, STDOUT_FILENO); };
    bool waited = false;
    bool ended = false;
    std::string during;
    std::string after;
    options.whileRunning = [&](pid_t pid) {
        ::close(console.writer);
        console.writer = -1;
        waited = within(milliseconds(10000), [&] {
            return readFile(dir.path() / ".trace").find(block) != std::string::npos;
        });
        // Whatever the program wrote before the call is on its way by now.
        during = readUpTo(console.reader, param.shownDuringTheWait.size(), milliseconds(2000));
        EXPECT_EQ(::write(answer, "x", 1), 1);
        after = readUpTo(console.reader, kWholeConsole.size() - during.size(), milliseconds(10000));
        ended = endsWithin(pid, milliseconds(10000));
    };
    const RunResult run = runProgram(kVerbose, options);
    ::close(answer);
    ::close(console.reader);

    ASSERT_TRUE(waited);
    ASSERT_TRUE(ended);
    EXPECT_EQ(during, param.shownDuringTheWait);
    EXPECT_EQ(during + after, kWholeConsole);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
}

INSTANTIATE_TEST_SUITE_P(Consoles, ConsoleLinesTest,
                         ::testing::Values(
                             // Every line that ended before the wait is on the
                             // terminal, whole with its line end: at the first
                             // backup fetch the headings, at the third two
                             // object lines more.
                             ConsoleCase{"TerminalAtTheFirstFetch", terminalConsole, 3,
                                         kBeforeTheFirstFetch},
                             ConsoleCase{"Terminal", terminalConsole, 5, kBeforeTheWait},
                             // A pipe gets nothing until the buffer is full or the run ends.
                             ConsoleCase{"Pipe", pipeConsole, 5, ""}),
                         CaseName());

// ---------------------------------------------------------------------------
// The progress line of a brief run on a terminal.

const std::vector<std::string> kBrief = {"n", "admin", "pw", "n", "*"};

// Node "n" with one file space of 5,000 backups, every other one DES-56.
const std::string kBulkServer =
    "admin id=admin password=pw\n"
    "node name=n\n"
    "filespace name=/fs type=API:T unicode=1\n"
    "bulk kind=backup count=5000 des=1/2\n";

const std::string kBulkBriefConsole = kBanner + kTableHead +
                                      "/fs                       API:T                YES\r\n" +
                                      "\r\n\r\n" + briefBlock("/fs", 2500, 0);

// The pieces of a terminal's bytes: a status line ("\r", its text, ESC [ K),
// a status line taken away (empty text), or bytes of the report between
// them (whose CR is always one of a CR LF).
struct TerminalPiece {
    bool status;
    std::string text;
};

std::vector<TerminalPiece> terminalPieces(const std::string& bytes) {
    std::vector<TerminalPiece> pieces;
    for (std::size_t at = 0; at < bytes.size();) {
        if (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n')) {
            const std::size_t end = bytes.find("\x1b[K", at);
            if (end == std::string::npos) {
                pieces.push_back({true, bytes.substr(at + 1) + "<unended>"});
                break;
            }
            pieces.push_back({true, bytes.substr(at + 1, end - at - 1)});
            at = end + 3;
            continue;
        }
        std::size_t end = at + 1;
        while (end < bytes.size() &&
               !(bytes[end] == '\r' && (end + 1 == bytes.size() || bytes[end + 1] != '\n'))) {
            ++end;
        }
        pieces.push_back({false, bytes.substr(at, end - at)});
        at = end;
    }
    return pieces;
}

// A status line of the run: the file space, a count, a clock.
void expectBriefStatus(const std::string& text) {
    const std::string lead = "nimbrel: /fs, ";
    ASSERT_TRUE(text.starts_with(lead)) << text;
    const std::size_t count = text.find(" objects scanned, ");
    ASSERT_NE(count, std::string::npos) << text;
    const std::string digits = text.substr(lead.size(), count - lead.size());
    EXPECT_EQ(digits.find_first_not_of("0123456789,"), std::string::npos) << text;
    const std::string clock = text.substr(count + 18);
    ASSERT_EQ(clock.size(), std::string("00:00:00 elapsed").size()) << text;
    EXPECT_TRUE(clock.ends_with(" elapsed")) << text;
}

// Standard error alone on the terminal: the line is shown from the first
// file space on and taken away at the end; the report is as always.
TEST(BriefProgressTest, StandardErrorOnATerminalShowsTheScan) {
    ScratchDir dir;
    const RunResult run = runProgram(
        kBrief,
        {.inventory = kBulkServer, .workDir = dir.path(), .traced = false, .stderrTerminal = true});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, kBulkBriefConsole);
    const std::vector<TerminalPiece> pieces = terminalPieces(run.err);
    ASSERT_GE(pieces.size(), 2u) << run.err;
    EXPECT_TRUE(pieces.front().text.starts_with("nimbrel: /fs, 0 objects scanned, 00:00:0"))
        << pieces.front().text;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        ASSERT_TRUE(pieces[i].status) << pieces[i].text;
        expectBriefStatus(pieces[i].text);
    }
    EXPECT_TRUE(pieces.back().status);
    EXPECT_EQ(pieces.back().text, "");
}

// Both on the same terminal: each line of the report starts on a clean
// line, the status line taken away before it.
TEST(BriefProgressTest, TheLineMakesWayForTheReport) {
    ScratchDir dir;
    const Terminal terminal = openRawTerminal();
    std::string shown;
    std::thread reader;
    const RunResult run = runProgram(
        kBrief, {.inventory = kBulkServer,
                 .workDir = dir.path(),
                 .stdoutPath = "/dev/null",  // replaced by the terminal
                 .traced = false,
                 .whileRunning =
                     [&](pid_t) {
                         ::close(terminal.slave);
                         reader = std::thread([&] { drainTerminal(terminal.master, shown); });
                     },
                 .beforeExec =
                     [&terminal] {
                         ::dup2(terminal.slave, STDOUT_FILENO);
                         ::dup2(terminal.slave, STDERR_FILENO);
                     }});
    if (reader.joinable()) {
        reader.join();
    }
    ::close(terminal.master);
    EXPECT_EQ(run.status, 0);
    std::string report;
    bool lineShown = false;
    bool anyShown = false;
    for (const TerminalPiece& piece : terminalPieces(shown)) {
        if (piece.status) {
            lineShown = !piece.text.empty();
            anyShown = anyShown || lineShown;
            if (lineShown) {
                expectBriefStatus(piece.text);
            }
            continue;
        }
        EXPECT_FALSE(lineShown) << "report bytes after a status line: " << piece.text;
        report += piece.text;
    }
    EXPECT_TRUE(anyShown) << shown;
    EXPECT_FALSE(lineShown);
    EXPECT_EQ(report, kBulkBriefConsole);
}

// A file space whose name is longer than a narrow terminal is wide: each
// line is cut to one column less than the terminal has, so that it never
// wraps and the next one, or its taking away, covers it whole.
TEST(BriefProgressTest, ALongFileSpaceNameIsCutToTheTerminal) {
    const std::string name = "/" + std::string(60, 'l');
    ScratchDir dir;
    const RunResult run = runProgram(
        kBrief, {.inventory = "admin id=admin password=pw\nnode name=n\nfilespace name=" + name +
                              " type=API:T\nbulk kind=backup count=5000 des=1/2\n",
                 .workDir = dir.path(),
                 .traced = false,
                 .stderrTerminal = true,
                 .beforeExec = [] {
                     winsize size{};
                     size.ws_row = 24;
                     size.ws_col = 40;
                     ::ioctl(STDERR_FILENO, TIOCSWINSZ, &size);
                 }});
    EXPECT_EQ(run.status, 0);
    const std::vector<TerminalPiece> pieces = terminalPieces(run.err);
    ASSERT_GE(pieces.size(), 2u) << run.err;
    for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
        ASSERT_TRUE(pieces[i].status) << pieces[i].text;
        EXPECT_EQ(pieces[i].text, "nimbrel: " + name.substr(0, 30)) << i;
    }
    EXPECT_EQ(pieces.back().text, "");
}

// A run on a terminal with `stty tostop`: as the foreground job it shows
// its line; as a background job, its report going to a file, it writes
// nothing to the terminal and so is never stopped for it.
TEST(BriefProgressTest, ABackgroundJobLeavesItsTerminalAlone) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "foreground");
        ScratchDir dir;
        const RunResult run = runProgram(kBrief, {.inventory = kBulkServer,
                                                  .workDir = dir.path(),
                                                  .traced = false,
                                                  .stderrTerminal = true,
                                                  .beforeExec = asJob(background)});
        EXPECT_NE(run.status, kJobStopped) << "stopped by its own progress line";
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, kBulkBriefConsole);
        if (background) {
            EXPECT_EQ(run.err, "");
        } else {
            const std::vector<TerminalPiece> pieces = terminalPieces(run.err);
            ASSERT_GE(pieces.size(), 2u) << run.err;
            expectBriefStatus(pieces.front().text);
        }
    }
}

}  // namespace
}  // namespace nimbrel::testing
