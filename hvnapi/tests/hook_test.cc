// The test hooks on the calling process: a signal raised inside a call, the
// command line as the process list shows it, and inventories that must not
// be read at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <pthread.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <thread>

#include "sim_client.h"
#include "sim_control.h"
#include "support/case_name.h"

extern char** environ;

namespace {

// Inventory shared by the hook tests: one administrator, one node, filespace /a and three backups
// with idlo 1, 2 and 3. Tests append rule lines to it, so the three listed rows and the idLo value
// 2 checked later come from these lines.
const std::string kServer =
    "admin id=admin password=xxxxxx\nnode name=quillmere\n"
    "filespace name=/a\nbackup idlo=1\nbackup idlo=2\nbackup idlo=3\n";

// Only the handler writes these, so they are volatile sig_atomic_t, the type a handler may store
// to. CaughtSignal resets them before each test.
volatile std::sig_atomic_t caughtSignal = 0;
// Tests check that the rule raised its signal exactly once, for example not also on a later call
// of the same operation.
volatile std::sig_atomic_t caughtCount = 0;

// The handler only records and returns, so the process keeps running and the simulated call goes
// on after the signal.
void recordSignal(int signal) {
    caughtSignal = signal;
    caughtCount = caughtCount + 1;
}

// Installs a handler that only records, as the administrator's program does,
// and puts the old one back at the end of the test.
class CaughtSignal {
  public:
    // The counters are zeroed before the handler goes in, so values left by an earlier test cannot
    // pass this one. The action is value-initialized, so sa_flags is zero and SA_RESTART is not
    // set: a blocking system call that the signal interrupts fails with EINTR instead of
    // restarting. The delay and block tests below send a signal in the middle of such a wait.
    explicit CaughtSignal(int signal) : signal_(signal) {
        caughtSignal = 0;
        caughtCount = 0;
        struct sigaction action {};
        action.sa_handler = recordSignal;
        sigemptyset(&action.sa_mask);
        EXPECT_EQ(sigaction(signal_, &action, &old_), 0);
    }
    // Copying is deleted so the saved disposition in old_ is put back only once.
    CaughtSignal(const CaughtSignal&) = delete;
    CaughtSignal& operator=(const CaughtSignal&) = delete;
    // Runs when the test body leaves scope, also after a failed ASSERT, so the next test starts
    // with the previous handler.
    ~CaughtSignal() { sigaction(signal_, &old_, nullptr); }

  private:
    int signal_;
    // The disposition that was in force before the constructor ran. sigaction fills it, and the
    // destructor restores it.
    struct sigaction old_ {};
};

// The fixture removes the trace file and reloads the simulator from the environment after each
// test, so rules and the trace path set by resetSimulator do not carry over into the next test.
class Hook : public ::testing::Test {
  protected:
    void TearDown() override {
        std::remove(trace.c_str());
        hvnsim::resetSimulatorFromEnvironment();
    }
    // The simulator writes one line per call and per rule that fires here. The tests compare the
    // whole file, so the order of lines is part of what they check.
    std::string trace = simtest::scratchPath("hook-trace.txt");
};

struct SignalCase {
    const char* name;
    int number;
};

// These are the same nine names that the parser accepts for sig=, as listed in its "unknown
// signal" message. Each name is also spelled into the rule text, so it must match exactly, case
// included.
const SignalCase kSignals[] = {
    {"SIGHUP", SIGHUP},   {"SIGINT", SIGINT},   {"SIGQUIT", SIGQUIT},
    {"SIGPIPE", SIGPIPE}, {"SIGALRM", SIGALRM}, {"SIGTERM", SIGTERM},
    {"SIGUSR1", SIGUSR1}, {"SIGUSR2", SIGUSR2}, {"SIGXFSZ", SIGXFSZ},
};

// This fixture uses its own trace file name, with the same cleanup as Hook.
class RaisedSignal : public ::testing::TestWithParam<SignalCase> {
  protected:
    void TearDown() override {
        std::remove(trace.c_str());
        hvnsim::resetSimulatorFromEnvironment();
    }
    std::string trace = simtest::scratchPath("signal-trace.txt");
};

TEST_P(RaisedSignal, ByNameDuringTheCallWhichStillDoesItsWork) {
    const SignalCase& c = GetParam();
    // The handler is installed before the rule can fire, so the signal is recorded instead of
    // taking its default action.
    const CaughtSignal caught(c.number);
    // The rule names call 1 of hvnSetUp. setUpLibrary calls hvnGetLibraryVersion and then
    // hvnSetUp, as the trace shows, so the signal comes between those two lines. The second set-up
    // is call 2 and raises nothing, so the count stays at 1.
    hvnsim::resetSimulator(kServer + "signal op=hvnSetUp call=1 sig=" + c.name + "\n", "(test)",
                           trace);
    EXPECT_EQ(simtest::setUpLibrary(), 0);
    EXPECT_EQ(caughtSignal, c.number);
    EXPECT_EQ(caughtCount, 1);
    // The library really is set up.
    EXPECT_EQ(simtest::setUpLibrary(), 9003);
    // The signal line comes before the hvnSetUp line: the rule fires before the call's own line is
    // written, and the call still returns 0.
    EXPECT_EQ(simtest::fileContent(trace), std::string("hvnGetLibraryVersion rc=0\n"
                                                       "signal op=hvnSetUp call=1 sig=") +
                                               c.name +
                                               "\n"
                                               "hvnSetUp mtFlag=1 rc=0\n"
                                               "hvnGetLibraryVersion rc=0\n"
                                               "hvnSetUp mtFlag=1 rc=9003\n");
}

INSTANTIATE_TEST_SUITE_P(Names, RaisedSignal, ::testing::ValuesIn(kSignals),
                         nimbrel::testing::CaseName());

// The rule fires on the second hvnGetNextQObj only. Signing on makes no such call, so the count is
// still 0 before the listing starts.
TEST_F(Hook, SignalAtTheNthCallOnlyAndTheReplyStillWritten) {
    const CaughtSignal caught(SIGUSR1);
    hvnsim::resetSimulator(kServer + "signal op=hvnGetNextQObj call=2 sig=SIGUSR1\n", "(test)",
                           trace);
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    EXPECT_EQ(caughtCount, 0);
    // listBackups keeps calling hvnGetNextQObj while it returns 2200 and stops on the first other
    // code. That gives the four calls in the trace: three rows, then 121.
    const auto listing = simtest::listBackups(h, u"/a");
    ASSERT_EQ(listing.rows.size(), 3u);
    // Row 1 is the reply of the signalled second call. Its idLo of 2 shows that the record was
    // still filled in.
    EXPECT_EQ(listing.rows[1].idLo, 2u);
    // kServer sets no end code, so the default of 121 applies, as the parser's defaults test
    // shows.
    EXPECT_EQ(listing.end, 121);
    EXPECT_EQ(caughtCount, 1);
    EXPECT_EQ(caughtSignal, SIGUSR1);
    EXPECT_EQ(simtest::fileContent(trace),
              "hvnGetLibraryVersion rc=0\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "hvnInitEx node=quillmere admin=admin handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=1 fs=/a rc=0\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "signal op=hvnGetNextQObj call=2 sig=SIGUSR1\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "hvnGetNextQObj handle=1 rc=121\n"
              "hvnEndQuery handle=1 rc=0\n");
}

TEST_F(Hook, SignalAndFailOnTheSameCall) {
    const CaughtSignal caught(SIGTERM);
    // A fail rule and a signal rule name the same call. Both take effect: the call returns the
    // rule's rc and the signal is still delivered.
    hvnsim::resetSimulator(
        kServer + "fail op=hvnInitEx call=1 rc=55\nsignal op=hvnInitEx call=1 sig=SIGTERM\n");
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    simtest::SignOn call(u"quillmere", u"admin", u"xxxxxx");
    // A marker value set before the call. Finding it unchanged afterwards shows the failed sign-on
    // wrote no handle.
    hvnHandle handle = 0xBEEF;
    EXPECT_EQ(hvnInitEx(&handle, &call.record, &call.result), 55);
    EXPECT_EQ(handle, 0xBEEFu);
    EXPECT_EQ(caughtSignal, SIGTERM);
    EXPECT_EQ(caughtCount, 1);
}

// A slow call: it waits its time out, a signal taken by a handler in the
// middle of the wait included, and then does its normal work; the trace
// shows the wait before the call's line.
TEST_F(Hook, DelayWaitsItsTimeOutThroughASignalAndThenWorks) {
    // The rule delays call 2 by 400 ms. A second thread sends SIGUSR1 after about 100 ms, which
    // lands inside that wait.
    const CaughtSignal caught(SIGUSR1);
    hvnsim::resetSimulator(kServer + "delay op=hvnGetNextQObj call=2 ms=400\n", "(test)", trace);
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    // pthread_kill sends the signal to this thread, the one inside the simulated call, not to an
    // arbitrary thread of the process.
    const pthread_t caller = pthread_self();
    std::thread disturber([caller] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        pthread_kill(caller, SIGUSR1);
    });
    const auto start = std::chrono::steady_clock::now();
    const auto listing = simtest::listBackups(h, u"/a");
    const auto took = std::chrono::steady_clock::now() - start;
    // The join comes before the checks, so the signal has surely been sent and counted.
    disturber.join();
    // The wait must have lasted the full 400 ms even though the signal interrupted it. The 5 s
    // bound makes a hang fail the test instead of passing it.
    EXPECT_GE(took, std::chrono::milliseconds(400));
    EXPECT_LT(took, std::chrono::seconds(5));
    EXPECT_EQ(caughtCount, 1);
    ASSERT_EQ(listing.rows.size(), 3u);
    EXPECT_EQ(listing.rows[1].idLo, 2u);
    EXPECT_EQ(listing.end, 121);
    EXPECT_EQ(simtest::fileContent(trace),
              "hvnGetLibraryVersion rc=0\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "hvnInitEx node=quillmere admin=admin handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=1 fs=/a rc=0\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "delay op=hvnGetNextQObj call=2 ms=400\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "hvnGetNextQObj handle=1 rc=121\n"
              "hvnEndQuery handle=1 rc=0\n");
}

// A wait on a FIFO that tells each signal it takes: the test waits for the
// line that says the call waits, signals the caller, waits for the line that
// says the signal was taken, and only then answers; the call then does its
// normal work. No step depends on how long another takes.
TEST_F(Hook, BlockTellsTheSignalsItTakesThenWaitsOn) {
    // The handler must be in place before the server thread signals, or SIGUSR1 would take its
    // default action.
    const CaughtSignal caught(SIGUSR1);
    const std::string fifo = simtest::scratchPath("hook-fifo");
    // A FIFO left by an earlier run would make mkfifo fail.
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int answer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // a writer, so the read waits
    ASSERT_GE(answer, 0);
    // With tell=1 the rule writes a "signal taken" line for each signal it takes while waiting.
    // The server thread waits for that line.
    hvnsim::resetSimulator(kServer + "block op=hvnGetNextQObj call=2 fifo=" + fifo + " tell=1\n",
                           "(test)", trace);
    ASSERT_EQ(simtest::setUpLibrary(), 0);
    const hvnHandle h = simtest::signOn();
    const pthread_t caller = pthread_self();
    // Polls the trace every 2 ms for a whole line. After 20 s it gives up and returns false, so a
    // missing line fails the test through waited or told instead of hanging.
    const auto traceHas = [this](const std::string& line) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (simtest::fileContent(trace).find(line + "\n") == std::string::npos) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    };
    bool waited = false;
    bool told = false;
    // Each step waits for the trace to show the previous one. First the call is blocked, then the
    // signal goes to the caller, then the signal has been taken, and only then is the byte written
    // that ends the wait. The flags are captured by reference and read only after the join.
    std::thread server([&] {
        waited = traceHas("block op=hvnGetNextQObj call=2 fifo=" + fifo);
        pthread_kill(caller, SIGUSR1);
        told = traceHas("block op=hvnGetNextQObj call=2 signal taken");
        EXPECT_EQ(::write(answer, "x", 1), 1);
    });
    // Blocks inside the second hvnGetNextQObj until the server thread writes its byte, then
    // carries on with the listing.
    const auto listing = simtest::listBackups(h, u"/a");
    server.join();
    ::close(answer);
    std::remove(fifo.c_str());
    EXPECT_TRUE(waited);
    EXPECT_TRUE(told);
    EXPECT_EQ(caughtCount, 1);
    ASSERT_EQ(listing.rows.size(), 3u);
    EXPECT_EQ(listing.end, 121);
    // The block line and its "signal taken" line both come before the line of the call they held
    // up.
    EXPECT_EQ(simtest::fileContent(trace),
              "hvnGetLibraryVersion rc=0\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "hvnInitEx node=quillmere admin=admin handle=1 rc=0\n"
              "hvnBeginQuery handle=1 type=1 fs=/a rc=0\n"
              "hvnGetNextQObj handle=1 rc=2200\n"
              "block op=hvnGetNextQObj call=2 fifo=" +
                  fifo +
                  "\n"
                  "block op=hvnGetNextQObj call=2 signal taken\n"
                  "hvnGetNextQObj handle=1 rc=2200\n"
                  "hvnGetNextQObj handle=1 rc=2200\n"
                  "hvnGetNextQObj handle=1 rc=121\n"
                  "hvnEndQuery handle=1 rc=0\n");
}

// Starts the probe with `arguments` (argv[0] included), the inventory and
// the trace in its environment, and returns its exit status.
int runProbe(const std::vector<std::string>& arguments, const std::string& inventory,
             const std::string& trace, const std::vector<std::string>& more = {}) {
    // The child gets only these variables plus `more`, none of this process's environment. So the
    // inventory and the trace are the only simulator settings it sees.
    std::vector<std::string> environment = {"HVNSIM_SERVER=" + inventory, "HVNSIM_TRACE=" + trace};
    environment.insert(environment.end(), more.begin(), more.end());
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        // posix_spawn takes non-const char pointers. They point into `arguments`, which outlives
        // the spawn and the wait.
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    // The pointers into `environment` are taken only after the insert, so no later growth can move
    // the strings.
    for (std::string& variable : environment) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);
    pid_t pid = 0;
    // The probe comes from the path given by the HVNSIM_CMDLINE_PROBE macro.
    if (posix_spawn(&pid, HVNSIM_CMDLINE_PROBE, nullptr, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    int status = 0;
    // A child killed by a signal, or a failed wait, also gives -1. So -1 never looks like an exit
    // status, which is 0 to 255.
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// Each test writes its own inventory file. TearDown removes it and then runs Hook's cleanup for
// the trace.
class CommandLine : public Hook {
  protected:
    void TearDown() override {
        std::remove(inventory.c_str());
        Hook::TearDown();
    }
    // The temporary stream is destroyed at the end of the statement, so the file is complete and
    // closed before the probe reads it. Binary mode writes the text byte for byte.
    void write(const std::string& text) { std::ofstream(inventory, std::ios::binary) << text; }
    std::string inventory = simtest::scratchPath("cmdline.inv");
};

TEST_F(CommandLine, PasswordHiddenUntilTheCallerOverwritesIt) {
    write(
        "admin id=ops password=Secret-1\nnode name=ledger\n"
        "cmdline op=hvnGetLibraryVersion call=1\ncmdline op=hvnInitEx call=1\n"
        "cmdline op=hvnTearDown call=1\n");
    // The third and fourth arguments both hold the inventory's password. The literal "<password>"
    // and the empty argument check that the trace quotes what it shows and cannot be confused with
    // a hidden value.
    EXPECT_EQ(runProbe({"probe", "ledger", "ops", "Secret-1", "Secret-1", "y", "*", "a b",
                        "<password>", ""},
                       inventory, trace),
              0);
    const std::string lines = simtest::fileContent(trace);
    // Each cmdline line comes before the line of the call it is tied to. From hvnInitEx on, the
    // third argument reads xxxxxxxx, shown as it is, while the copy in the fourth still matches
    // and stays hidden. Arguments with a blank, the literal marker and the empty one are quoted.
    EXPECT_EQ(lines,
              "cmdline probe ledger ops <password> <password> y * \"a b\" \"<password>\" \"\"\n"
              "hvnGetLibraryVersion rc=0\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "cmdline probe ledger ops xxxxxxxx <password> y * \"a b\" \"<password>\" \"\"\n"
              "hvnInitEx node=ledger admin=ops handle=1 rc=0\n"
              "hvnTerminate handle=1 rc=0\n"
              "cmdline probe ledger ops xxxxxxxx <password> y * \"a b\" \"<password>\" \"\"\n"
              "hvnTearDown mtFlag=1 rc=0\n");
    // The password text must not appear anywhere in the trace, not only on the lines compared
    // above.
    EXPECT_EQ(lines.find("Secret"), std::string::npos);
}

// The environ hook: a variable as the process holds it and as /proc shows
// it, a password hidden, a missing one (null).
TEST_F(CommandLine, EnvironmentVariablesAsTheProcessHoldsThem) {
    // Each rule sits on call 1 of a different operation, so each environ line comes right before
    // the line of the call that triggered it.
    write(
        "admin id=ops password=Secret-1\nnode name=ledger\n"
        "environ op=hvnGetLibraryVersion call=1 name=PROBE_SECRET\n"
        "environ op=hvnSetUp call=1 name=PROBE_PLAIN\n"
        "environ op=hvnInitEx call=1 name=PROBE_MISSING\n");
    EXPECT_EQ(runProbe({"probe", "ledger", "ops", "Secret-1"}, inventory, trace,
                       {"PROBE_SECRET=Secret-1", "PROBE_PLAIN=a b"}),
              0);
    // The variable holding the inventory password is hidden in both views. The value with a blank
    // is quoted. The variable that was never set shows as (null) in both.
    EXPECT_EQ(simtest::fileContent(trace),
              "environ name=PROBE_SECRET env=<password> proc=<password>\n"
              "hvnGetLibraryVersion rc=0\n"
              "environ name=PROBE_PLAIN env=\"a b\" proc=\"a b\"\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "environ name=PROBE_MISSING env=(null) proc=(null)\n"
              "hvnInitEx node=ledger admin=ops handle=1 rc=0\n"
              "hvnTerminate handle=1 rc=0\n"
              "hvnTearDown mtFlag=1 rc=0\n");
}

TEST_F(CommandLine, PasswordOfARefusedSignOnIsHiddenToo) {
    // The probe signs on with a password the inventory does not know; the
    // argument that still holds a copy of it must not show either.
    write(
        "admin id=ops password=Secret-1\nnode name=ledger\n"
        "cmdline op=hvnInitEx call=1\ncmdline op=hvnTearDown call=1\n");
    // The sign-on is refused, so the probe exits with 1.
    EXPECT_EQ(
        runProbe({"probe", "ledger", "ops", "guess-42", "guess-42", "Secret-1"}, inventory, trace),
        1);
    const std::string lines = simtest::fileContent(trace);
    // The guess is hidden in both places it appears: xxxxxxxx in the third argument and <password>
    // in the fourth. The fifth argument, the inventory's real password, is hidden too. There is no
    // hvnTerminate line because no handle was given.
    EXPECT_EQ(lines,
              "hvnGetLibraryVersion rc=0\n"
              "hvnSetUp mtFlag=1 rc=0\n"
              "cmdline probe ledger ops xxxxxxxx <password> <password>\n"
              "hvnInitEx node=ledger admin=ops handle=0 rc=9009\n"
              "cmdline probe ledger ops xxxxxxxx <password> <password>\n"
              "hvnTearDown mtFlag=1 rc=0\n");
    EXPECT_EQ(lines.find("guess"), std::string::npos);
}

TEST_F(CommandLine, NoTraceNoRead) {
    // Without a trace file the rule has nowhere to write and changes nothing.
    hvnsim::resetSimulator(kServer + "cmdline op=hvnSetUp call=1\n");
    EXPECT_EQ(simtest::setUpLibrary(), 0);
    // Handle 1 is the same handle the traced tests get, so set-up and sign-on go on as usual
    // without a trace.
    EXPECT_EQ(simtest::signOn(), 1u);
}

// Inventories that are refused without being read into memory: the version
// is still answered, set-up is refused with the reason.
struct UnreadableCase {
    // make prepares the path and returns the one to point HVNSIM_SERVER at. reason is the tail
    // expected in the error text.
    const char* name;
    std::function<std::string(const std::string& scratch)> make;
    const char* reason;
};

// endless_device returns /dev/zero and creates nothing at the scratch path. The fifo has no
// writer. The 64 MiB case is one byte past the bound: (64 << 20) + 1 = 67108865, against the
// 67108864 in its message.
const UnreadableCase kUnreadable[] = {
    {"endless_device", [](const std::string&) { return std::string("/dev/zero"); },
     "not a regular file"},
    {"fifo",
     [](const std::string& scratch) {
         EXPECT_EQ(mkfifo(scratch.c_str(), 0600), 0);
         return scratch;
     },
     "not a regular file"},
    {"folder",
     [](const std::string& scratch) {
         EXPECT_EQ(mkdir(scratch.c_str(), 0700), 0);
         return scratch;
     },
     "not a regular file"},
    {"one_byte_over_64_mib",
     [](const std::string& scratch) {
         std::ofstream(scratch).close();
         EXPECT_EQ(truncate(scratch.c_str(), (off_t{64} << 20) + 1), 0);
         return scratch;
     },
     "larger than 67108864 bytes"},
};

class UnreadableInventory : public ::testing::TestWithParam<UnreadableCase> {
  protected:
    // A case may have made a file, a FIFO or a folder at the scratch path, so both unlink and
    // rmdir are tried and their results are not checked. The variable is unset before the reload,
    // so the simulator no longer points at the bad inventory.
    void TearDown() override {
        unsetenv("HVNSIM_SERVER");
        ::unlink(scratch.c_str());
        ::rmdir(scratch.c_str());
        hvnsim::resetSimulatorFromEnvironment();
    }
    std::string scratch = simtest::scratchPath("unreadable.inv");
};

TEST_P(UnreadableInventory, RefusedAsUnreadable) {
    const UnreadableCase& c = GetParam();
    const std::string path = c.make(scratch);
    // The simulator reads HVNSIM_SERVER only when reloaded, so the reload must follow the setenv.
    setenv("HVNSIM_SERVER", path.c_str(), 1);
    hvnsim::resetSimulatorFromEnvironment();
    hvnVersionRecord version{};
    version.stVersion = 2;
    EXPECT_EQ(hvnGetLibraryVersion(&version), 0);
    // Unary plus promotes a narrow field to int, so it compares and prints as a number. 8 is the
    // default version the parser gives when there is no library line.
    EXPECT_EQ(+version.version, 8);
    // Set-up is refused with 9001, and codeText(9001) then gives the reason. That text ends in the
    // case's reason, not in a parser fault, which shows the file was refused before any parsing.
    EXPECT_EQ(simtest::setUpLibrary(), 9001);
    EXPECT_EQ(simtest::codeText(9001),
              "HVNSIM: inventory " + path + ": cannot read the file: " + c.reason);
    // With no set-up, hvnTerminate(1) returns 9002, unlike the 0 it returns after a sign-on in the
    // traced tests.
    EXPECT_EQ(hvnTerminate(1), 9002);
}

INSTANTIATE_TEST_SUITE_P(Files, UnreadableInventory, ::testing::ValuesIn(kUnreadable),
                         nimbrel::testing::CaseName());

TEST(InventoryBound, ExactlyTheBoundIsRead) {
    // 64 MiB of NUL bytes: read to the end, then refused by the parser.
    const std::string path = simtest::scratchPath("bound.inv");
    std::ofstream(path).close();
    ASSERT_EQ(truncate(path.c_str(), off_t{64} << 20), 0);
    setenv("HVNSIM_SERVER", path.c_str(), 1);
    hvnsim::resetSimulatorFromEnvironment();
    EXPECT_EQ(simtest::setUpLibrary(), 9001);
    EXPECT_EQ(simtest::codeText(9001), "HVNSIM: inventory " + path + ", line 1: NUL character");
    unsetenv("HVNSIM_SERVER");
    ::unlink(path.c_str());
    hvnsim::resetSimulatorFromEnvironment();
}

}  // namespace
