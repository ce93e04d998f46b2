// The Windows program under Wine, in what only Windows has: a detail file
// that another Windows run holds (its whole-file lock), and Ctrl-C, which
// Windows delivers as a console control event rather than a signal. Wine
// turns a SIGINT sent to its process into that event.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/expected.h"
#include "support/library_calls.h"
#include "support/run_case.h"
#include "support/wine_launch.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

// A node with one file space of backup objects whose object lines (a
// thousand bytes each) are far more than a pipe holds: a verbose run whose
// console nobody reads stops in the middle of the backup scan, with both
// detail files open.
constexpr int kObjects = 2000;
const std::string kBigServer = [] {
    std::string server =
        "admin id=boss password=s3cret\nnode name=quill\n"
        "filespace name=/big type=API:SIM unicode=1\n";
    for (int id = 1; id <= kObjects; ++id) {
        server += "backup hl=/" + std::string(1000, 'h') + " ll=/long idlo=" + std::to_string(id) +
                  " enc=4\n";
    }
    return server;
}();

const std::vector<std::string> kVerbose = {"quill", "boss", "s3cret", "y", "*"};

// The status of a run that Ctrl-C ended (0xC000013A) as a Linux parent
// sees Wine end: its low byte.
constexpr int kControlCExit = 0x3A;

// nimbrel.exe under Wine with its console into a pipe that is not read
// until drain() is called: the run stops in its backup scan, its detail
// files open.
class HeldRun {
  public:
    explicit HeldRun(const fs::path& dir) : dir_(dir) {
        writeFile(dir / ".server.inv", kBigServer);
        std::vector<std::string> settings = {"HVNSIM_SERVER=" + windowsPath(dir / ".server.inv"),
                                             "HVNSIM_TRACE=" + windowsPath(dir / ".held-trace")};
        for (const std::string& setting : wineSettings()) {
            settings.push_back(setting);
        }
        int ends[2];
        if (::pipe(ends) != 0) {
            return;
        }
        const fs::path err = dir / ".held-stderr";
        pid_ = startChild(wineCommand(kVerbose), childEnvironment(settings), [&] {
            ::close(ends[0]);
            // Wine starts a program whose SIGINT is ignored (as a background
            // job's is) with Ctrl-C ignored: the run starts as from a console.
            ::signal(SIGINT, SIG_DFL);
            const int errFd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            return ::chdir(dir.c_str()) == 0 && errFd >= 0 && ::dup2(ends[1], STDOUT_FILENO) >= 0 &&
                   ::dup2(errFd, STDERR_FILENO) >= 0;
        });
        ::close(ends[1]);
        reader_ = ends[0];
    }
    ~HeldRun() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            waitChild(pid_);
        }
        if (reader_ >= 0) {
            ::close(reader_);
        }
    }
    HeldRun(const HeldRun&) = delete;
    HeldRun& operator=(const HeldRun&) = delete;

    // Whether the run began its backup scan (its detail files are open
    // then) and came to wait on its console, its trace still for half a
    // second, within ten seconds. Wine loses a SIGINT that comes before.
    bool waiting() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        std::string seen;
        int stillFor = 0;
        while (std::chrono::steady_clock::now() < until) {
            const std::string trace = readFile(dir_ / ".held-trace");
            stillFor = trace == seen ? stillFor + 1 : 0;
            seen = trace;
            if (stillFor == 10 && trace.find(" type=1 ") != std::string::npos) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    void interrupt() const { ::kill(pid_, SIGINT); }

    // Reads the console to its end and waits for the run: its console,
    // standard error, exit status (-1 when a signal ended it) and calls.
    RunResult drain() {
        RunResult result;
        char chunk[65536];
        for (;;) {
            const ssize_t got = ::read(reader_, chunk, sizeof chunk);
            if (got <= 0) {
                break;
            }
            result.out.append(chunk, static_cast<std::size_t>(got));
        }
        const ChildEnd end = waitChild(pid_);
        pid_ = -1;
        result.status = WIFEXITED(end.waitStatus) ? WEXITSTATUS(end.waitStatus) : -1;
        result.err = readFile(dir_ / ".held-stderr");
        std::istringstream trace(readFile(dir_ / ".held-trace"));
        for (std::string line; std::getline(trace, line);) {
            result.trace.push_back(line);
        }
        return result;
    }

  private:
    fs::path dir_;
    pid_t pid_ = -1;
    int reader_ = -1;
};

class WineHeldRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!windowsProgramBuilt()) {
            GTEST_SKIP() << "no Windows build: make windows builds it";
        }
    }
};

// A second Windows run for the same node in the same folder meets the
// first one's lock on both files and leaves them alone; the first run
// goes on to its end with all its rows.
TEST_F(WineHeldRunTest, ASecondRunMeetsTheFirstRunsLock) {
    ScratchDir dir;
    HeldRun first(dir.path());
    ASSERT_TRUE(first.waiting());

    const RunResult second =
        runProgram(kVerbose, {.inventory = "admin id=boss password=s3cret\nnode name=quill\n",
                              .workDir = dir.path(),
                              .underWine = true});
    EXPECT_EQ(second.out, kBanner + kTableHead +
                              "ERROR: Unable to open file nimbrel_bkup_detail_quill.txt for "
                              "output, In use by another run\r\n\r\n"
                              "ERROR: Unable to open file nimbrel_arch_detail_quill.txt for "
                              "output, In use by another run\r\n\r\n" +
                              closingSummary("quill"));
    EXPECT_EQ(second.status, 1);

    const RunResult run = first.drain();
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.err, "");
    const std::string backup = readFile(dir.path() / "nimbrel_bkup_detail_quill.txt");
    EXPECT_TRUE(backup.starts_with(kBackupHeader));
    EXPECT_TRUE(backup.ends_with("\t0\t2000\tDES_56BIT\tNO\t0\t0\tA\r\n"));
    EXPECT_EQ(readFile(dir.path() / "nimbrel_arch_detail_quill.txt"), kArchiveHeader);
}

// Ctrl-C in the middle of the scan: the run stops after the call in
// progress, signs off and tears down, says so on standard error and ends
// with the status of Ctrl-C; the detail files keep the rows written.
TEST_F(WineHeldRunTest, CtrlCStopsTheRunAfterItSignsOff) {
    ScratchDir dir;
    HeldRun run(dir.path());
    ASSERT_TRUE(run.waiting());
    run.interrupt();
    const RunResult ended = run.drain();

    EXPECT_EQ(ended.status, kControlCExit);
    EXPECT_EQ(ended.err, "nimbrel: interrupted by SIGINT\n");
    EXPECT_TRUE(ended.out.ends_with("A\r\n" + closingSummary("quill")));
    EXPECT_EQ(ended.out.find("Total DES-56 Encrypted Backup files"), std::string::npos);
    EXPECT_EQ(objectQueries(ended.trace), std::vector<std::string>{"backup /big"});
    const Calls calls = libraryCalls(ended.trace);
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"hvnTerminate", "hvnTearDown"}));
    const std::string backup = readFile(dir.path() / "nimbrel_bkup_detail_quill.txt");
    EXPECT_TRUE(backup.starts_with(kBackupHeader));
    EXPECT_TRUE(backup.ends_with("\tDES_56BIT\tNO\t0\t0\tA\r\n"));
    EXPECT_EQ(readFile(dir.path() / "nimbrel_arch_detail_quill.txt"), kArchiveHeader);
}

}  // namespace
}  // namespace nimbrel::testing
