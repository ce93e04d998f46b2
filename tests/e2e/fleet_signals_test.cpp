// nimbrel-fleet and the processes, signals and terminal around it: what a
// signal to the fleet does to its nodes, nodes that outlive a killed fleet,
// the password prompt on a terminal, a low limit on open files, the
// progress line on a narrow terminal, a node ended by a signal and a folder
// another run holds.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <poll.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "support/fleet_expected.h"
#include "support/held_server.h"
#include "support/job_control.h"
#include "support/run_case.h"
#include "support/waits.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string kPassword = "Pw-7Zq!kite";
const std::string kPasswordSetting = "NIMBREL_PASSWORD=" + kPassword;
const std::string kAdmin = "admin id=ops password=" + kPassword + "\n";

// Nodes whose backup scan runs far longer than any test: each stays in its
// scan until something stops it.
std::string endlessNodes(const std::vector<std::string>& names, const std::string& extra = "") {
    std::string server = kAdmin;
    for (const std::string& name : names) {
        server += "node name=" + name +
                  "\nfilespace name=/big type=API:BIG\n"
                  "bulk kind=backup count=4000000000 des=1/2\n";
    }
    return server + extra;
}

std::string listOf(const std::vector<std::string>& names) {
    std::string list;
    for (const std::string& name : names) {
        list += name + "\n";
    }
    return list;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::size_t count(const std::vector<std::string>& operations, const std::string& name) {
    return static_cast<std::size_t>(std::count(operations.begin(), operations.end(), name));
}

// The child processes of `pid`, as /proc lists them.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::istringstream list(
        readFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children"));
    std::vector<pid_t> children;
    for (pid_t child = 0; list >> child;) {
        children.push_back(child);
    }
    return children;
}

// Waits until `pid` has `wanted` children, at most ten seconds.
std::vector<pid_t> waitForChildren(pid_t pid, std::size_t wanted) {
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    std::vector<pid_t> children = childrenOf(pid);
    while (children.size() < wanted && Clock::now() < deadline) {
        std::this_thread::sleep_for(milliseconds(10));
        children = childrenOf(pid);
    }
    return children;
}

// While it lives, processes orphaned below this one become its children,
// so that a test can wait for the nodes of a fleet that is gone.
class Subreaper {
  public:
    Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }
    ~Subreaper() { ::prctl(PR_SET_CHILD_SUBREAPER, 0, 0, 0, 0); }
    Subreaper(const Subreaper&) = delete;
    Subreaper& operator=(const Subreaper&) = delete;
};

// How a node ended, once its fleet is gone: its wait status, or -1 when it
// was still running after `limit` (it is then killed, so that no test
// leaves a process behind).
int waitForOrphan(pid_t pid, milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    for (;;) {
        int status = 0;
        const pid_t got = ::waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            return status;
        }
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(milliseconds(10));
    }
}

std::string describe(int status) {
    if (status == -1) {
        return "still running";
    }
    if (WIFSIGNALED(status)) {
        return "ended by signal " + std::to_string(WTERMSIG(status));
    }
    return "exited with " + std::to_string(WEXITSTATUS(status));
}

// The stand-in's trace through a FIFO that the test reads at its own pace:
// while the gate is shut, the pipe fills and every node blocks in its next
// library call, mid-scan, for as long as the test wants.
class ThrottledTrace {
  public:
    explicit ThrottledTrace(const fs::path& dir) : path_(dir / "trace.fifo") {
        if (::mkfifo(path_.c_str(), 0600) != 0) {
            throw std::runtime_error("mkfifo failed");
        }
        // Open before the run: the fleet's open for writing then finds a reader.
        fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        reader_ = std::thread([this] { read(); });
    }
    ~ThrottledTrace() {
        done_ = true;
        reader_.join();
        ::close(fd_);
    }
    ThrottledTrace(const ThrottledTrace&) = delete;
    ThrottledTrace& operator=(const ThrottledTrace&) = delete;

    std::string setting() const { return "HVNSIM_TRACE=" + path_.string(); }
    void open() { open_ = true; }
    void shut() { open_ = false; }
    std::size_t lines() const { return lines_; }

    // Waits until the trace has `wanted` lines, at most ten seconds.
    bool waitForLines(std::size_t wanted) const {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (lines_ < wanted && Clock::now() < deadline) {
            std::this_thread::sleep_for(milliseconds(5));
        }
        return lines_ >= wanted;
    }

    // The operations of the lines read so far; only once the writers are gone.
    std::vector<std::string> operations() {
        done_ = true;
        reader_.join();
        reader_ = std::thread([] {});
        return traceOperations(linesOf(text_));
    }

  private:
    void read() {
        char chunk[4096];
        while (!done_) {
            if (!open_) {
                std::this_thread::sleep_for(milliseconds(5));
                continue;
            }
            pollfd wanted{fd_, POLLIN, 0};
            if (::poll(&wanted, 1, 20) <= 0) {
                continue;
            }
            const ssize_t got = ::read(fd_, std::data(chunk), sizeof chunk);
            if (got > 0) {
                text_.append(std::data(chunk), static_cast<std::size_t>(got));
                lines_ += static_cast<std::size_t>(
                    std::count(std::data(chunk), std::data(chunk) + got, '\n'));
            } else {
                std::this_thread::sleep_for(milliseconds(5));  // no writer yet, or none left
            }
        }
        // What is left once the writers are gone.
        for (ssize_t got = 0; (got = ::read(fd_, std::data(chunk), sizeof chunk)) > 0;) {
            text_.append(std::data(chunk), static_cast<std::size_t>(got));
        }
    }

    fs::path path_;
    int fd_ = -1;
    std::atomic<bool> open_{true};
    std::atomic<bool> done_{false};
    std::atomic<std::size_t> lines_{0};
    std::string text_;
    std::thread reader_;
};

// ---------------------------------------------------------------------------
// Nothing is left running behind the fleet.

// A fleet killed outright: each node takes the kernel's SIGTERM for an
// interruption, signs off and tears down, and ends.
TEST(FleetEndTest, NodesSignOffAndEndWhenTheFleetIsKilled) {
    const std::vector<std::string> names = {"n1", "n2", "n3"};
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", listOf(names));
    const Subreaper subreaper;
    std::vector<int> ends;
    const RunResult run =
        runProgram({"-v", "-j", "3", "-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = endlessNodes(names),
                    .workDir = dir.path(),
                    .environment = {kPasswordSetting},
                    .program = kFleetProgram,
                    .whileRunning = [&](pid_t fleet) {
                        const std::vector<pid_t> nodes = waitForChildren(fleet, names.size());
                        // Every node well into its scan.
                        const auto deadline = Clock::now() + std::chrono::seconds(20);
                        for (const std::string& name : names) {
                            const fs::path rows =
                                dir.path() / "out" / ("nimbrel_bkup_detail_" + name + ".txt");
                            std::error_code error;
                            while (fs::file_size(rows, error) < (64u << 10) || error) {
                                if (Clock::now() >= deadline) {
                                    break;
                                }
                                std::this_thread::sleep_for(milliseconds(10));
                            }
                        }
                        ::kill(fleet, SIGKILL);
                        for (pid_t node : nodes) {
                            ends.push_back(waitForOrphan(node, milliseconds(5000)));
                        }
                    }});
    EXPECT_EQ(run.signal, SIGKILL);
    ASSERT_EQ(ends.size(), names.size());
    for (int end : ends) {
        // Its outcome had nobody to go to: status 1.
        EXPECT_TRUE(end != -1 && WIFEXITED(end) && WEXITSTATUS(end) == 1) << describe(end);
    }
    const std::vector<std::string> ops = traceOperations(run.trace);
    EXPECT_EQ(count(ops, "hvnSetUp"), names.size());
    EXPECT_EQ(count(ops, "hvnTerminate"), names.size());
    EXPECT_EQ(count(ops, "hvnTearDown"), names.size());
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), "hvnTearDown");
}

// A second signal to the fleet, after the first was passed on: the nodes
// end at once too, by that signal, even while they are held in a library
// call, and before the fleet is gone.
TEST(FleetEndTest, ASecondSignalEndsTheNodesAtOnce) {
    const std::vector<std::string> names = {"n1", "n2"};
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", listOf(names));
    ThrottledTrace trace(dir.path());
    const Subreaper subreaper;
    std::vector<int> ends;
    const RunResult run =
        runProgram({"-j", "2", "-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = endlessNodes(names),
                    .workDir = dir.path(),
                    .environment = {kPasswordSetting, trace.setting()},
                    .program = kFleetProgram,
                    .whileRunning = [&](pid_t fleet) {
                        const std::vector<pid_t> nodes = waitForChildren(fleet, names.size());
                        EXPECT_TRUE(trace.waitForLines(2000));
                        trace.shut();
                        std::this_thread::sleep_for(milliseconds(300));
                        ::kill(fleet, SIGTERM);
                        std::this_thread::sleep_for(milliseconds(200));
                        ::kill(fleet, SIGINT);
                        for (pid_t node : nodes) {
                            ends.push_back(waitForOrphan(node, milliseconds(3000)));
                        }
                        trace.open();
                    }});
    EXPECT_EQ(run.signal, SIGINT);
    ASSERT_EQ(ends.size(), names.size());
    for (int end : ends) {
        EXPECT_TRUE(end != -1 && WIFSIGNALED(end) && WTERMSIG(end) == SIGINT) << describe(end);
    }
}

// A fleet killed while its nodes are held in a library call that the
// server never answers. Within a second of a signal it passed on: the
// kernel's terminate signal, sent when the fleet is gone, is no copy of the
// first for the nodes, and with nobody left to end them they end at once by
// it. With no signal before: each takes the kernel's signal as its first
// and, unable to sign off, is ended by the alarm once its grace is over.
TEST(FleetEndTest, NodesHeldInACallEndWhenTheFleetIsKilled) {
    struct Case {
        const char* name;
        bool signalledFirst;  // the fleet passed a SIGTERM on before it was killed
        int endedBy;
        milliseconds limit;
    };
    const Case cases[] = {
        {"killed after a signal", true, SIGTERM, milliseconds(4000)},
        {"killed outright", false, SIGALRM, milliseconds(15000)},
    };
    const std::vector<std::string> names = {"n1", "n2"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", listOf(names));
        const HeldServer server(dir.path(), "hvnGetNextQObj", 3);
        const Subreaper subreaper;
        std::vector<int> ends;
        bool waiting = false;
        bool told = false;
        const RunResult run = runProgram({"-j", "2", "-o", "out", "ops", "*", "nodes.txt"},
                                         {.inventory = endlessNodes(names, server.directive()),
                                          .workDir = dir.path(),
                                          .environment = {kPasswordSetting},
                                          .program = kFleetProgram,
                                          .whileRunning = [&](pid_t fleet) {
                                              const std::vector<pid_t> nodes =
                                                  waitForChildren(fleet, names.size());
                                              waiting = server.waiting(names.size());
                                              if (c.signalledFirst) {
                                                  ::kill(fleet, SIGTERM);
                                                  told = server.signalled(names.size());
                                                  ::kill(fleet, SIGKILL);
                                              } else {
                                                  ::kill(fleet, SIGKILL);
                                                  told = server.signalled(names.size());
                                              }
                                              for (pid_t node : nodes) {
                                                  ends.push_back(waitForOrphan(node, c.limit));
                                              }
                                          }});
        EXPECT_TRUE(waiting);
        EXPECT_TRUE(told);
        EXPECT_EQ(run.signal, SIGKILL);
        ASSERT_EQ(ends.size(), names.size());
        for (int end : ends) {
            EXPECT_TRUE(end != -1 && WIFSIGNALED(end) && WTERMSIG(end) == c.endedBy)
                << describe(end);
        }
    }
}

// ---------------------------------------------------------------------------
// The first signal, passed on once, as it came.

// Two nodes stopped in their first file space: no count of theirs is known.
const std::string kTwoInterrupted =
    "NODE   STATUS         FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
    "n1     interrupted              1                                             \n"
    "n2     interrupted              1                                             \n"
    "TOTAL  2 interrupted            0              0               0           0 B\n"
    "\n"
    "The totals leave out 2 nodes whose counts are not complete.\n" +
    kSummariesInOut;

// The nodes stop as nimbrel stops on that signal: the stand-in raises
// SIGHUP again in each node as it signs off, which a node stopping on
// SIGHUP takes for a copy of the first.
TEST(FleetSignalTest, PassesOnTheSignalThatCame) {
    const std::vector<std::string> names = {"n1", "n2"};
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", listOf(names));
    const RunResult run =
        runProgram({"-j", "2", "-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = endlessNodes(names, "signal op=hvnTerminate call=1 sig=SIGHUP\n"),
                    .workDir = dir.path(),
                    .environment = {kPasswordSetting},
                    .program = kFleetProgram,
                    .whileRunning = [&](pid_t fleet) {
                        waitForChildren(fleet, names.size());
                        std::this_thread::sleep_for(milliseconds(300));
                        ::kill(fleet, SIGHUP);
                    }});
    EXPECT_EQ(run.signal, SIGHUP);
    EXPECT_EQ(run.err, "nimbrel-fleet: interrupted by SIGHUP\n");
    EXPECT_EQ(run.out, kTwoInterrupted);
    const std::vector<std::string> ops = traceOperations(run.trace);
    EXPECT_EQ(count(ops, "signal"), names.size());
    EXPECT_EQ(count(ops, "hvnTearDown"), names.size());
}

// Nodes held in a library call for well over a second after the signal:
// passed on once, it stays one request, and each node stops cleanly once
// it is let go. Every step waits for the one before it through the
// stand-in's trace: both nodes wait on the "server" in their backup scan,
// each tells that it took the signal passed on, and only then, held past
// the second in which a signal again would be the same request, are they
// answered.
TEST(FleetSignalTest, PassesItOnOnce) {
    const std::vector<std::string> names = {"n1", "n2"};
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", listOf(names));
    const HeldServer server(dir.path(), "hvnGetNextQObj", 3);
    bool waiting = false;
    bool told = false;
    bool fetchedOn = false;
    const RunResult run = runProgram(
        {"-j", "2", "-o", "out", "ops", "*", "nodes.txt"},
        {.inventory = endlessNodes(names, server.directive()),
         .workDir = dir.path(),
         .environment = {kPasswordSetting},
         .program = kFleetProgram,
         .whileRunning = [&](pid_t fleet) {
             waiting = server.waiting(names.size());
             ::kill(fleet, SIGHUP);
             told = server.signalled(names.size());
             // Several of the fleet's rounds, past the
             // nodes' second: a signal passed on again
             // would be taken now.
             std::this_thread::sleep_for(milliseconds(1600));
             EXPECT_TRUE(server.answer(names.size()));
             // Each node stops with the reply it was
             // held in: a fetch after it is a scan
             // that took no heed of the signal, and
             // would go on for ever.
             within(milliseconds(20000), [&] {
                 const auto ops = traceOperations(linesOf(readFile(dir.path() / ".trace")));
                 fetchedOn = count(ops, "hvnGetNextQObj") > 3 * names.size();
                 return fetchedOn || count(ops, "hvnTearDown") == names.size();
             });
             if (fetchedOn) {
                 ::kill(fleet, SIGKILL);
             }
         }});
    ASSERT_FALSE(fetchedOn) << "a node went on fetching after the signal";
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(told);
    EXPECT_EQ(run.signal, SIGHUP);
    EXPECT_EQ(run.err, "nimbrel-fleet: interrupted by SIGHUP\n");
    EXPECT_EQ(run.out, kTwoInterrupted);
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), server.takenLine()), 2);
    const std::vector<std::string> ops = traceOperations(run.trace);
    EXPECT_EQ(count(ops, "hvnTerminate"), names.size());
    EXPECT_EQ(count(ops, "hvnTearDown"), names.size());
}

// ---------------------------------------------------------------------------
// Starting nodes under a low limit on open files.

TEST(FleetStartTest, ANodeWaitsForDescriptorsInsteadOfFailing) {
    std::string server = kAdmin;
    std::string list;
    for (int i = 0; i < 100; ++i) {
        char name[16];
        (void)std::snprintf(std::data(name), sizeof name, "n%03d", i);
        server += std::string("node name=") + std::data(name) +
                  "\nfilespace name=/fs type=API:S\nbackup enc=4\n";
        list += std::string(std::data(name)) + "\n";
    }
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", list);
    const RunResult run = runProgram({"-j", "256", "-o", "out", "ops", "*", "nodes.txt"},
                                     {.inventory = server,
                                      .workDir = dir.path(),
                                      .environment = {kPasswordSetting},
                                      .program = kFleetProgram,
                                      .traced = false,
                                      .beforeExec = [] {
                                          rlimit files = {30, 30};
                                          ::setrlimit(RLIMIT_NOFILE, &files);
                                      }});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.ends_with(
        "\nTOTAL  100 ok                100            100               0           0 B\n\n" +
        kSummariesInOut))
        << run.out.substr(0, 2000);
    EXPECT_EQ(readFile(dir.path() / "out" / "nimbrel_fleet_nodes.tsv").find("\tfailed\t"),
              std::string::npos);
}

// ---------------------------------------------------------------------------
// The progress line fits the terminal.

const std::string kSmallServer = kAdmin +
                                 "node name=ledger\n"
                                 "filespace name=/SALES type=API:SALESDB\n"
                                 "backup enc=4\n"
                                 "backup enc=8\n"
                                 "archive enc=4\n";

// The progress lines of a run on a terminal, without their "\r" and "\x1b[K".
std::vector<std::string> progressLines(const std::string& err) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < err.size();) {
        std::size_t next = err.find('\r', at + 1);
        std::string line =
            err.substr(at + 1, (next == std::string::npos ? err.size() : next) - at - 1);
        if (line.ends_with("\x1b[K")) {
            line.resize(line.size() - 3);
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
        at = next == std::string::npos ? err.size() : next;
    }
    return lines;
}

void setWidth(int fd, unsigned short columns) {
    winsize size{};
    size.ws_row = 24;
    size.ws_col = columns;
    ::ioctl(fd, TIOCSWINSZ, &size);
}

TEST(FleetProgressTest, FitsTheTerminalsWidth) {
    struct WidthCase {
        unsigned short columns;
        const char* last;  // the last line, up to its elapsed time
    };
    const std::vector<WidthCase> cases = {
        {40, "2/2 nodes, 1 failed, 3 objects"},
        {80, "2 of 2 nodes done, 0 running, 1 failed, 3 objects scanned, 00:00:0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", "ledger\nghost\n");
        const unsigned short columns = c.columns;
        const RunResult run =
            runProgram({"-o", "out", "ops", "*", "nodes.txt"},
                       {.inventory = kSmallServer,
                        .workDir = dir.path(),
                        .environment = {kPasswordSetting},
                        .program = kFleetProgram,
                        .traced = false,
                        .stderrTerminal = true,
                        .beforeExec = [columns] { setWidth(STDERR_FILENO, columns); }});
        EXPECT_EQ(run.status, 1);
        const std::vector<std::string> lines = progressLines(run.err);
        ASSERT_FALSE(lines.empty()) << run.err;
        for (const std::string& line : lines) {
            EXPECT_LT(line.size(), c.columns) << line;
        }
        EXPECT_TRUE(lines.back().starts_with(c.last)) << lines.back();
    }
}

// A terminal made narrower while the run goes on, with the node held in a
// library call meanwhile, and no SIGWINCH sent (the run is not in the
// terminal's session): the lines after it fit all the same.
TEST(FleetProgressTest, FollowsTheTerminalsWidth) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "big\n");
    ThrottledTrace trace(dir.path());
    const std::string server = kAdmin +
                               "node name=big\nfilespace name=/big type=API:BIG\n"
                               "bulk kind=backup count=20000 des=1/2\n";
    const RunResult run =
        runProgram({"-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = server,
                    .workDir = dir.path(),
                    .environment = {kPasswordSetting, trace.setting()},
                    .program = kFleetProgram,
                    .stderrTerminal = true,
                    .whileRunning =
                        [&trace](pid_t fleet) {
                            EXPECT_TRUE(trace.waitForLines(100));
                            trace.shut();
                            // A line or two at the first width.
                            std::this_thread::sleep_for(milliseconds(500));
                            const int terminal = ::open(
                                ("/proc/" + std::to_string(fleet) + "/fd/2").c_str(), O_RDWR);
                            setWidth(terminal, 30);
                            ::close(terminal);
                            std::this_thread::sleep_for(milliseconds(500));
                            trace.open();
                        },
                    .beforeExec = [] { setWidth(STDERR_FILENO, 120); }});
    EXPECT_EQ(run.status, 0);
    const std::vector<std::string> lines = progressLines(run.err);
    ASSERT_GE(lines.size(), 2u) << run.err;
    EXPECT_TRUE(lines.front().starts_with("nimbrel-fleet: 0 of 1 nodes done, 1 running, "))
        << lines.front();
    EXPECT_EQ(lines.back(), "1/1 nodes, 20,000 objects");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        // Once a line is short, the terminal is narrow: none after it is long.
        if (lines[i - 1].size() < 30) {
            EXPECT_LT(lines[i].size(), 30u) << lines[i];
        }
    }
}

// A terminal whose output is stopped (Ctrl-S) takes no progress line: the
// lines it cannot take now are dropped and the run goes on to its end.
TEST(FleetProgressTest, AStoppedTerminalHoldsNoRun) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\nghost\n");
    const Terminal terminal = openRawTerminal();
    ::tcflow(terminal.slave, TCOOFF);
    bool ended = false;
    const RunResult run =
        runProgram({"-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = kSmallServer,
                    .workDir = dir.path(),
                    .environment = {kPasswordSetting},
                    .program = kFleetProgram,
                    .traced = false,
                    .whileRunning =
                        [&](pid_t fleet) {
                            ::close(terminal.slave);
                            ended = endsWithin(fleet, milliseconds(20000));
                        },
                    .beforeExec = [&terminal] { ::dup2(terminal.slave, STDERR_FILENO); }});
    ::close(terminal.master);
    ASSERT_TRUE(ended) << "the run waited for its stopped terminal";
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("\nTOTAL "), std::string::npos) << run.out;
}

// A run on a terminal with `stty tostop`, its table going to a file: as the
// foreground job it shows its line; as a background job it writes nothing
// to the terminal, and so is never stopped for it.
TEST(FleetProgressTest, ABackgroundJobLeavesItsTerminalAlone) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "background" : "foreground");
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", "ledger\n");
        const RunResult run =
            runProgram({"-o", "out", "ops", "*", "nodes.txt"}, {.inventory = kSmallServer,
                                                                .workDir = dir.path(),
                                                                .environment = {kPasswordSetting},
                                                                .program = kFleetProgram,
                                                                .traced = false,
                                                                .stderrTerminal = true,
                                                                .beforeExec = asJob(background)});
        EXPECT_NE(run.status, kJobStopped) << "stopped by its own progress line";
        EXPECT_EQ(run.status, 0);
        EXPECT_NE(run.out.find("\nTOTAL "), std::string::npos) << run.out;
        if (background) {
            EXPECT_EQ(run.err, "");
        } else {
            EXPECT_FALSE(progressLines(run.err).empty()) << run.err;
        }
    }
}

// The table to a pipe that nobody reads, longer than the pipe holds: after
// SIGTERM it is given up, and the run ends (its folder free again) by the
// signal, its summaries written.
TEST(FleetSignalTest, ATableNobodyReadsIsGivenUpAfterASignal) {
    std::string server = kAdmin;
    std::string list;
    constexpr int kNodes = 64;
    for (int i = 0; i < kNodes; ++i) {
        const std::string name = "node-with-a-long-name-to-fill-the-table-" + std::to_string(i);
        server += "node name=" + name + "\nfilespace name=/fs type=API:S\nbackup enc=4\n";
        list += name + "\n";
    }
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", list);
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETPIPE_SZ, 4096), 4096);
    bool filled = false;
    bool ended = false;
    const RunResult run =
        runProgram({"-j", "8", "-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = server,
                    .workDir = dir.path(),
                    .environment = {kPasswordSetting},
                    .stdoutPath = "/dev/null",  // replaced by the pipe
                    .program = kFleetProgram,
                    .traced = false,
                    .whileRunning =
                        [&](pid_t fleet) {
                            ::close(ends[1]);
                            filled = within(milliseconds(20000), [&] {
                                int held = 0;
                                return ::ioctl(ends[0], FIONREAD, &held) == 0 && held >= 4096;
                            });
                            // Full: the fleet waits for the pipe now, or is about to.
                            ::kill(fleet, SIGTERM);
                            ended = endsWithin(fleet, milliseconds(10000));
                        },
                    .beforeExec = [&ends] { ::dup2(ends[1], STDOUT_FILENO); }});
    ::close(ends[0]);
    ASSERT_TRUE(filled);
    ASSERT_TRUE(ended) << "the run still waited for its table 10 seconds after SIGTERM";
    EXPECT_EQ(run.signal, SIGTERM);
    EXPECT_EQ(run.err, "nimbrel-fleet: interrupted by SIGTERM\n");
    const std::string summary = readFile(dir.path() / "out" / "nimbrel_fleet_nodes.tsv");
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), kNodes + 1);
}

// ---------------------------------------------------------------------------
// The password prompt on the terminal.

// A pseudo-terminal that the run takes for its controlling terminal, in the
// settings a fresh one has (echo, line editing, signal characters).
struct ControllingTerminal {
    ControllingTerminal() {
        master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        name = ::ptsname(master);
        // Held by the test, so that its settings can be read after the run.
        slave = ::open(name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave < 0) {
            throw std::runtime_error("the pseudo-terminal cannot be opened");
        }
    }
    ~ControllingTerminal() {
        ::close(slave);
        ::close(master);
    }
    ControllingTerminal(const ControllingTerminal&) = delete;
    ControllingTerminal& operator=(const ControllingTerminal&) = delete;

    // In the run's child, a session leader: the terminal becomes its own.
    std::function<void()> takeOver() const {
        return [path = name] {
            const int fd = ::open(path.c_str(), O_RDWR);
            ::ioctl(fd, TIOCSCTTY, 0);
            ::close(fd);
            rlimit none = {0, 0};
            ::setrlimit(RLIMIT_CORE, &none);  // SIGQUIT leaves no core behind
        };
    }

    // Reads what the program shows until `text` is among it, at most ten seconds.
    bool readUntil(const std::string& text) {
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (shown.find(text) == std::string::npos && Clock::now() < deadline) {
            readFor(milliseconds(50));
        }
        return shown.find(text) != std::string::npos;
    }

    void readFor(milliseconds wait) {
        pollfd wanted{master, POLLIN, 0};
        while (::poll(&wanted, 1, static_cast<int>(wait.count())) > 0) {
            char chunk[256];
            const ssize_t got = ::read(master, std::data(chunk), sizeof chunk);
            if (got <= 0) {
                return;
            }
            shown.append(std::data(chunk), static_cast<std::size_t>(got));
        }
    }

    bool echoes() const {
        termios settings{};
        return ::tcgetattr(slave, &settings) == 0 && (settings.c_lflag & ECHO) != 0;
    }

    int master = -1;
    int slave = -1;
    std::string name;
    std::string shown;
};

struct PromptCase {
    const char* name;
    std::function<void(int master, pid_t fleet)> answer;
    int status;  // -1: ended by `signal`
    int signal;
    std::string err;
};

void type(int master, const std::string& bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

TEST(FleetPromptTest, GivesTheTerminalBackWhateverEndsIt) {
    const std::string prompt = "Password for ops: ";
    const std::vector<PromptCase> cases = {
        {"answered", [](int master, pid_t) { type(master, kPassword + "\n"); }, 0, 0, ""},
        {"ctrl_c", [](int master, pid_t) { type(master, "\x03"); }, -1, SIGINT, ""},
        {"ctrl_backslash", [](int master, pid_t) { type(master, "\x1c"); }, -1, SIGQUIT, ""},
        {"sigterm", [](int, pid_t fleet) { ::kill(fleet, SIGTERM); }, -1, SIGTERM, ""},
        {"sighup", [](int, pid_t fleet) { ::kill(fleet, SIGHUP); }, -1, SIGHUP, ""},
        {"end_of_input", [](int master, pid_t) { type(master, "\x04"); }, 255, 0,
         "nimbrel-fleet: no password: the terminal gave none\n"},
        {"empty_line", [](int master, pid_t) { type(master, "\n"); }, 255, 0,
         "nimbrel-fleet: the admin password may not be empty: the terminal gave an empty line\n"},
    };
    for (const PromptCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        writeFile(dir.path() / "nodes.txt", "ledger\n");
        ControllingTerminal terminal;
        ASSERT_TRUE(terminal.echoes());
        const RunResult run = runProgram({"-o", "out", "ops", "*", "nodes.txt"},
                                         {.inventory = kSmallServer,
                                          .workDir = dir.path(),
                                          .program = kFleetProgram,
                                          .traced = false,
                                          .whileRunning =
                                              [&](pid_t fleet) {
                                                  if (terminal.readUntil(prompt)) {
                                                      c.answer(terminal.master, fleet);
                                                  }
                                              },
                                          .beforeExec = terminal.takeOver()});
        terminal.readFor(milliseconds(100));
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.signal, c.signal);
        EXPECT_EQ(run.err, c.err);
        // The prompt and the line end, nothing of the answer.
        EXPECT_EQ(terminal.shown, prompt + "\r\n");
        EXPECT_TRUE(terminal.echoes());
    }
}

// ---------------------------------------------------------------------------
// The metrics file across runs: a run that completes tells its own end as
// the newest complete run's; an interrupted one says it did not complete
// and carries that end over from the file before; a run refused before any
// node ran leaves the file as it was.

// The value of the sample `name` (with its labels) in a metrics file, or
// "absent".
std::string sampleOf(const std::string& metrics, const std::string& name) {
    const std::size_t at = metrics.find("\n" + name + " ");
    if (at == std::string::npos) {
        return "absent";
    }
    const std::size_t start = at + name.size() + 2;
    return metrics.substr(start, metrics.find('\n', start) - start);
}

TEST(FleetMetricsTest, AnInterruptedRunCarriesTheLastCompleteRunOver) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const fs::path metrics = dir.path() / "textfile" / "nimbrel.prom";
    fs::create_directory(dir.path() / "textfile");
    const std::vector<std::string> args = {"--metrics", metrics.string(), "-o", "out", "ops",
                                           "*",         "nodes.txt"};
    const RunResult complete = runProgram(args, {.inventory = kSmallServer,
                                                 .workDir = dir.path(),
                                                 .environment = {kPasswordSetting},
                                                 .program = kFleetProgram,
                                                 .traced = false});
    ASSERT_EQ(complete.status, 0) << complete.err;
    const std::string first = readFile(metrics);
    EXPECT_EQ(sampleOf(first, "nimbrel_fleet_run_completed"), "1");
    const std::string end = sampleOf(first, "nimbrel_fleet_run_end_timestamp_seconds");
    EXPECT_NE(end, "absent");
    EXPECT_EQ(sampleOf(first, "nimbrel_fleet_last_complete_run_end_timestamp_seconds"), end);
    EXPECT_EQ(sampleOf(first, "nimbrel_fleet_des56_objects{node=\"ledger\",kind=\"backup\"}"), "1");

    const RunResult stopped = runProgram(args, {.inventory = endlessNodes({"ledger"}),
                                                .workDir = dir.path(),
                                                .environment = {kPasswordSetting},
                                                .program = kFleetProgram,
                                                .traced = false,
                                                .whileRunning = [&](pid_t fleet) {
                                                    waitForChildren(fleet, 1);
                                                    ::kill(fleet, SIGTERM);
                                                }});
    ASSERT_EQ(stopped.signal, SIGTERM) << stopped.err;
    const std::string second = readFile(metrics);
    EXPECT_EQ(sampleOf(second, "nimbrel_fleet_run_completed"), "0");
    EXPECT_EQ(sampleOf(second, "nimbrel_fleet_nodes{status=\"interrupted\"}"), "1");
    EXPECT_EQ(sampleOf(second, "nimbrel_fleet_last_complete_run_end_timestamp_seconds"), end);
    EXPECT_EQ(sampleOf(second, "nimbrel_fleet_des56_objects{node=\"ledger\",kind=\"backup\"}"),
              "absent");

    writeFile(dir.path() / "nodes.txt", "# nobody\n");
    const RunResult refused = runProgram(args, {.inventory = kSmallServer,
                                                .workDir = dir.path(),
                                                .environment = {kPasswordSetting},
                                                .program = kFleetProgram,
                                                .traced = false});
    EXPECT_EQ(refused.status, 255);
    EXPECT_EQ(readFile(metrics), second);
    EXPECT_EQ(listFolder(dir.path() / "textfile"), (Listing{{"nimbrel.prom", file(second)}}));

    // A metrics file that cannot be written is said, and fails the run.
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    const RunResult unwritten =
        runProgram({"--metrics", "missing/nimbrel.prom", "-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = kSmallServer,
                    .workDir = dir.path(),
                    .environment = {kPasswordSetting},
                    .program = kFleetProgram,
                    .traced = false});
    EXPECT_EQ(unwritten.status, 1);
    EXPECT_EQ(unwritten.err,
              "nimbrel-fleet: cannot write missing/nimbrel.prom: No such file or directory\n");
}

// ---------------------------------------------------------------------------
// The run: a node ended by a signal, a stale parts folder, a folder held.

TEST(FleetRunTest, ANodeEndedBySignalIsCrashedAndStalePartsAreCleared) {
    RunCase c{.name = "crashed",
              .server = kSmallServer + "signal op=hvnInitEx call=1 sig=SIGUSR1\n",
              .args = {"-o", "out", "ops", "*", "nodes.txt"},
              .environment = {kPasswordSetting},
              .prepare =
                  [](const fs::path& dir) {
                      writeFile(dir / "nodes.txt", "ledger\n");
                      // Left by an earlier run that was killed.
                      fs::create_directories(dir / "out/.nimbrel-fleet-parts");
                      writeFile(dir / "out/.nimbrel-fleet-parts/0.tsv",
                                "ledger\t/OLD\tAPI:OLD\tYES\t7\t7\n");
                  },
              .program = kFleetProgram,
              .traced = false};
    c.console =
        "NODE    STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
        "ledger  crashed                                                               \n"
        "TOTAL   1 crashed               0              0               0           0 B\n"
        "\n"
        "ledger: ended by signal 10 (SIGUSR1)\n"
        "The totals leave out 1 node whose counts are not complete.\n" +
        kSummariesInOut;
    c.status = 1;
    c.files = {{"out/nimbrel_fleet_nodes.tsv",
                kNodeHeader +
                    "ledger\tcrashed\tended by signal 10 (SIGUSR1)\t\t\t\tnimbrel_report_ledger.txt"
                    "\t\t\t\t\t" +
                    kRan + kNoStateBytes + "\n"},
               {"out/nimbrel_fleet_filespaces.tsv", kFileSpaceHeader}};
    ScratchDir dir;
    const RunResult run = runCase(c, dir.path());
    expectCase(c, run, dir.path());
    // The listing of the case passes over dot entries: the older version's
    // folder is looked for by name.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "out/.nimbrel-fleet-parts")));
}

TEST(FleetRunTest, RefusesAFolderAnotherRunHoldsEvenShared) {
    ScratchDir dir;
    writeFile(dir.path() / "nodes.txt", "ledger\n");
    fs::create_directories(dir.path() / "out");
    const int held = ::open((dir.path() / "out/.nimbrel-fleet.lock").c_str(),
                            O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    struct flock shared {};
    shared.l_type = F_RDLCK;
    shared.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(held, F_OFD_SETLK, &shared), 0);
    const RunResult run =
        runProgram({"-o", "out", "ops", "*", "nodes.txt"}, {.inventory = kSmallServer,
                                                            .workDir = dir.path(),
                                                            .environment = {kPasswordSetting},
                                                            .program = kFleetProgram,
                                                            .traced = false});
    ::close(held);
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "nimbrel-fleet: out: in use by another run\n");
    // Nothing but the lock file, which listings leave out.
    EXPECT_EQ(listFolder(dir.path() / "out"), Listing{});
    EXPECT_TRUE(fs::exists(dir.path() / "out/.nimbrel-fleet.lock"));
}

}  // namespace
}  // namespace nimbrel::testing
