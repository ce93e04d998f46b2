// When the console's bytes leave the program while a run goes on: a
// terminal is shown each line as it ends, so that a survey of hours does
// not leave it blank; a pipe or file gets the report in large writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/expected.h"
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

// The console up to the wait: banner, table, headings, two object lines.
const std::string kBeforeTheWait =
    kBanner + kTableHead + "/fs                       API:T                YES\r\n" + "\r\n" +
    fileSpaceHeading("/fs") + kBackupScanHeading +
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

    // The fifth fetch is the third of the backup scan (the file space list
    // took two): the library waits for its "server" when two objects have
    // been reported.
    const std::string block = "block op=hvnGetNextQObj call=5 fifo=" + fifo.string();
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
                             // Every line that ended before the wait is on the terminal.
                             ConsoleCase{"Terminal", terminalConsole, kBeforeTheWait},
                             // A pipe gets nothing until the buffer is full or the run ends.
                             ConsoleCase{"Pipe", pipeConsole, ""}),
                         CaseName());

}  // namespace
}  // namespace nimbrel::testing
