// nimbrel-fleet's scheduling of its nodes: one at a time until a sign-on
// succeeds and none after two refusals for the administrator's credentials
// or three in a row, a time limit per node, the
// times and return codes of the node summary, and the exit status that
// --check gives a monitoring system. The expected bytes are written out
// here by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "support/expected.h"
#include "support/fleet_expected.h"
#include "support/held_server.h"
#include "support/run_case.h"

namespace nimbrel::testing {
namespace {

namespace fs = std::filesystem;

const std::string kPassword = "Sch-3Vx!reef";
const std::string kPasswordSetting = "NIMBREL_PASSWORD=" + kPassword;

// The reply of the fifth backup object of "slow" (the seventh fetch of its
// process, which no other node reaches) takes three seconds.
const std::string kSlowReply = "delay op=hvnGetNextQObj call=7 ms=3000\n";
// As well, every node's sign-on takes 0.3 seconds and the end of its file
// space list a second, so that nodes that run at once overlap.
const std::string kSlowSignOnsAndLists = kSlowReply +
                                         "delay op=hvnInitEx call=1 ms=300\n"
                                         "delay op=hvnEndQuery call=1 ms=1000\n";
// "slow" blocks SIGTERM before its fifth reply, which takes a minute: a
// node stuck where no SIGTERM reaches it.
const std::string kDeafAndStuck =
    "mask op=hvnGetNextQObj call=6 sig=SIGTERM\n"
    "delay op=hvnGetNextQObj call=7 ms=60000\n";

// "slow" has six DES-56 backup objects, "clean" no DES-56 object, "des" one;
// "ghost" is unknown to the server. Then the `faults`.
std::string server(const std::string& faults = kSlowReply) {
    return "admin id=ops password=" + kPassword +
           "\n"
           "node name=slow\n"
           "filespace name=/fs type=API:S\n"
           "backup hl=/a ll=/1 idlo=1 sizelo=10 comp=1 enc=4\n"
           "backup hl=/a ll=/2 idlo=2 sizelo=20 comp=1 enc=4\n"
           "backup hl=/a ll=/3 idlo=3 sizelo=30 comp=1 enc=4\n"
           "backup hl=/a ll=/4 idlo=4 sizelo=40 comp=1 enc=4\n"
           "backup hl=/a ll=/5 idlo=5 sizelo=50 comp=1 enc=4\n"
           "backup hl=/a ll=/6 idlo=6 sizelo=60 comp=1 enc=4\n"
           "node name=clean\n"
           "filespace name=/c type=API:C\n"
           "backup hl=/c ll=/1 idlo=7 enc=8\n"
           "node name=des\n"
           "filespace name=/d type=API:D\n"
           "backup hl=/d ll=/1 idlo=8 enc=4\n"
           "node name=extra1\n"
           "filespace name=/e1 type=API:E\n"
           "node name=extra2\n"
           "filespace name=/e2 type=API:E\n" +
           faults;
}

const std::string kNodeSummaryFile = "out/" + kNodeSummaryName;

// A run of the fleet with the node list in nodes.txt.
RunResult runFleet(const std::vector<std::string>& args, const std::string& list,
                   const fs::path& dir, const std::string& password = kPasswordSetting,
                   const std::string& faults = kSlowReply) {
    writeFile(dir / "nodes.txt", list);
    return runProgram(args, {.inventory = server(faults),
                             .workDir = dir,
                             .environment = {password},
                             .program = kFleetProgram});
}

// The run's exit status, standard error and table.
void expectEnd(const RunResult& run, int status, const std::string& err, const std::string& table) {
    EXPECT_EQ(run.status, status);
    EXPECT_EQ(run.err, err);
    EXPECT_EQ(run.out, table);
}

// ---------------------------------------------------------------------------
// The sign-on.

// A wrong password: the first node is refused, then the second, and no
// other starts, however many may run at once. The trace shows the two
// sign-ons one after the other.
TEST(FleetSignOnTest, AWrongPasswordStartsNoThirdNode) {
    ScratchDir dir;
    const RunResult run = runFleet({"-j", "4", "-o", "out", "ops", "*", "nodes.txt"},
                                   "clean\ndes\nextra1\nextra2\nslow\n", dir.path(),
                                   "NIMBREL_PASSWORD=not-the-password");
    expectEnd(
        run, 1,
        "nimbrel-fleet: two sign-ons were refused for the administrator's credentials with "
        "return code 9009 (HVNSIM: sign-on refused: wrong administrator ID or password): the "
        "administrator ID or password is wrong, has changed or expired, or the ID is locked; no "
        "further node was started\n",
        "NODE    STATUS                   FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 "
        "BYTES\n"
        "clean   failed                                                                           "
        "\n"
        "des     failed                                                                           "
        "\n"
        "extra1  not-started                                                                      "
        "\n"
        "extra2  not-started                                                                      "
        "\n"
        "slow    not-started                                                                      "
        "\n"
        "TOTAL   2 failed, 3 not-started            0              0               0           0 "
        "B\n"
        "\n"
        "clean: nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: wrong administrator "
        "ID or password\n"
        "des: nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: wrong administrator "
        "ID or password\n"
        "The totals leave out 5 nodes whose counts are not complete.\n" +
            kSummariesInOut);
    EXPECT_EQ(run.trace, (std::vector<std::string>{
                             "hvnGetLibraryVersion rc=0",
                             "hvnSetUp mtFlag=1 rc=0",
                             "hvnInitEx node=clean admin=ops handle=0 rc=9009",
                             "hvnReturnCodeText handle=0 code=9009 rc=0",
                             "hvnTerminate handle=0 rc=9013",
                             "hvnTearDown mtFlag=1 rc=0",
                             "hvnSetUp mtFlag=1 rc=0",
                             "hvnInitEx node=des admin=ops handle=0 rc=9009",
                             "hvnReturnCodeText handle=0 code=9009 rc=0",
                             "hvnTerminate handle=0 rc=9013",
                             "hvnTearDown mtFlag=1 rc=0",
                         }));
    const std::string refused =
        "\tfailed\tnimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: wrong "
        "administrator ID or password\t\t\t\tnimbrel_report_";
    EXPECT_EQ(
        maskedNodeSummary(readFile(dir.path() / kNodeSummaryFile)),
        kNodeHeader + "clean" + refused + "clean.txt\t\t\t\t\t" + kRan + "9009" + kNoStateBytes +
            "\n" + "des" + refused + "des.txt\t\t\t\t\t" + kRan + "9009" + kNoStateBytes + "\n" +
            "extra1\tnot-started\t\t\t\t\tnimbrel_report_extra1.txt\t\t\t\t\t" + kNeverRan +
            kNoStateBytes + "\n" +
            "extra2\tnot-started\t\t\t\t\tnimbrel_report_extra2.txt\t\t\t\t\t" + kNeverRan +
            kNoStateBytes + "\n" + "slow\tnot-started\t\t\t\t\tnimbrel_report_slow.txt\t\t\t\t\t" +
            kNeverRan + kNoStateBytes + "\n");
    EXPECT_FALSE(fs::exists(dir.path() / "out/nimbrel_report_extra1.txt"));
}

// Where the most nodes that ran at once can be told from the trace: every
// node that signs on lists its file spaces, and the end of that list waits
// a second, so that nodes that run at once each reach that wait before
// any of them ends.
std::size_t mostWaitsWithoutAnEnd(const std::vector<std::string>& trace) {
    std::size_t most = 0;
    std::size_t waits = 0;
    for (const std::string& line : trace) {
        if (line.starts_with("delay op=hvnEndQuery ")) {
            most = std::max(most, ++waits);
        } else if (line.starts_with("hvnTearDown ")) {
            waits = 0;
        }
    }
    return most;
}

// A first node refused for a reason of its own (an unknown node): the next
// starts alone, and once its sign-on has succeeded the rest run at once.
TEST(FleetSignOnTest, ASuccessAfterAnotherRefusalFansOut) {
    ScratchDir dir;
    const RunResult run = runFleet({"-j", "4", "-o", "out", "ops", "*", "nodes.txt"},
                                   "ghost\nclean\ndes\nextra1\nextra2\n", dir.path(),
                                   kPasswordSetting, kSlowSignOnsAndLists);
    expectEnd(
        run, 1, "",
        "NODE    STATUS          FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
        "ghost   failed                                                                  \n"
        "clean   ok                        1              0               0           0 B\n"
        "des     ok                        1              1               0           0 B\n"
        "extra1  ok                        1              0               0           0 B\n"
        "extra2  ok                        1              0               0           0 B\n"
        "TOTAL   4 ok, 1 failed            4              1               0           0 B\n"
        "\n"
        "ghost: nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: unknown node name\n"
        "The totals leave out 1 node whose counts are not complete.\n" +
            kSummariesInOut);
    // One node at a time until the sign-on of "clean" has succeeded: each
    // sign-on waits on the server, and no other node starts meanwhile.
    ASSERT_GE(run.trace.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(run.trace.begin(), run.trace.begin() + 10),
              (std::vector<std::string>{
                  "hvnGetLibraryVersion rc=0",
                  "hvnSetUp mtFlag=1 rc=0",
                  "delay op=hvnInitEx call=1 ms=300",
                  "hvnInitEx node=ghost admin=ops handle=0 rc=9010",
                  "hvnReturnCodeText handle=0 code=9010 rc=0",
                  "hvnTerminate handle=0 rc=9013",
                  "hvnTearDown mtFlag=1 rc=0",
                  "hvnSetUp mtFlag=1 rc=0",
                  "delay op=hvnInitEx call=1 ms=300",
                  "hvnInitEx node=clean admin=ops handle=1 rc=0",
              }));
    // Then more than one at a time; one at a time, each node would end
    // before the next reached its wait.
    EXPECT_GE(mostWaitsWithoutAnEnd(run.trace), 2u);
    EXPECT_EQ(std::count(run.trace.begin(), run.trace.end(), "hvnTearDown mtFlag=1 rc=0"), 5);
}

// The sign-on gate holds for the whole run. Nodes that the server refuses
// with a code of their own: "expired1" and "expired2" as after the password
// changed or expired mid-run (9009, the code of a wrong password), "odd"
// with a code the fleet does not know; "ghost" is unknown to the server.
const std::string kRefusingNodes =
    "node name=expired1 refuse=9009\n"
    "node name=expired2 refuse=9009\n"
    "node name=odd refuse=4711\n";

struct GateRun {
    std::string name;
    std::string list;
    std::vector<std::string> signOns;  // the nodes whose sign-on was tried, in order
    std::string err;
    std::string table;
};

void PrintTo(const GateRun& gate, std::ostream* out) {
    *out << gate.name;
}

class FleetSignOnGateTest : public ::testing::TestWithParam<GateRun> {};

TEST_P(FleetSignOnGateTest, StartsNoNodeAfterTwoCredentialRefusalsOrThreeInARow) {
    const GateRun& c = GetParam();
    ScratchDir dir;
    const RunResult run = runFleet({"-j", "1", "-o", "out", "ops", "*", "nodes.txt"}, c.list,
                                   dir.path(), kPasswordSetting, kRefusingNodes);
    expectEnd(run, 1, c.err, c.table + kSummariesInOut);
    std::vector<std::string> signOns;
    for (const std::string& line : run.trace) {
        if (line.starts_with("hvnInitEx node=")) {
            signOns.push_back(line.substr(15, line.find(' ', 15) - 15));
        }
    }
    EXPECT_EQ(signOns, c.signOns);
}

const std::string kWrongPasswordLine =
    "nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: wrong administrator ID or "
    "password\n";
const std::string kCredentialsRefused =
    "nimbrel-fleet: two sign-ons were refused for the administrator's credentials with return "
    "code 9009 (HVNSIM: sign-on refused: wrong administrator ID or password): the administrator "
    "ID or password is wrong, has changed or expired, or the ID is locked; no further node was "
    "started\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, FleetSignOnGateTest,
    ::testing::Values(
        // Two refusals for the credentials after sign-ons that succeeded.
        GateRun{"password_expires_mid_run",
                "clean\nexpired1\ndes\nexpired2\nextra1\nextra2\n",
                {"clean", "expired1", "des", "expired2"},
                kCredentialsRefused,
                "NODE      STATUS                         FILE SPACES  DES-56 BACKUP  DES-56 "
                "ARCHIVE  DES-56 BYTES\n"
                "clean     ok                                       1              0               "
                "0           0 B\n"
                "expired1  failed                                                                  "
                "               \n"
                "des       ok                                       1              1               "
                "0           0 B\n"
                "expired2  failed                                                                  "
                "               \n"
                "extra1    not-started                                                             "
                "               \n"
                "extra2    not-started                                                             "
                "               \n"
                "TOTAL     2 ok, 2 failed, 2 not-started            2              1               "
                "0           0 B\n"
                "\n"
                "expired1: " +
                    kWrongPasswordLine + "expired2: " + kWrongPasswordLine +
                    "The totals leave out 4 nodes whose counts are not complete.\n"},
        // A server that looks at the node before the password: the first
        // refusal is for the node, the next two for the password.
        GateRun{"unknown_node_then_wrong_passwords",
                "ghost\nexpired1\nexpired2\nclean\n",
                {"ghost", "expired1", "expired2"},
                kCredentialsRefused,
                "NODE      STATUS                   FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  "
                "DES-56 BYTES\n"
                "ghost     failed                                                                  "
                "         \n"
                "expired1  failed                                                                  "
                "         \n"
                "expired2  failed                                                                  "
                "         \n"
                "clean     not-started                                                             "
                "         \n"
                "TOTAL     3 failed, 1 not-started            0              0               0     "
                "      0 B\n"
                "\n"
                "ghost: nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: unknown node "
                "name\n"
                "expired1: " +
                    kWrongPasswordLine + "expired2: " + kWrongPasswordLine +
                    "The totals leave out 4 nodes whose counts are not complete.\n"},
        // Three refused in a row, each with a code of its own.
        GateRun{"three_in_a_row",
                "clean\nghost\nodd\nexpired1\ndes\n",
                {"clean", "ghost", "odd", "expired1"},
                "nimbrel-fleet: three sign-ons in a row were refused with return codes 9010, "
                "4711 and 9009 (the last: HVNSIM: sign-on refused: wrong administrator ID or "
                "password): the administrator ID, the password or the server is probably wrong; "
                "no further node was started\n",
                "NODE      STATUS                         FILE SPACES  DES-56 BACKUP  DES-56 "
                "ARCHIVE  DES-56 BYTES\n"
                "clean     ok                                       1              0               "
                "0           0 B\n"
                "ghost     failed                                                                  "
                "               \n"
                "odd       failed                                                                  "
                "               \n"
                "expired1  failed                                                                  "
                "               \n"
                "des       not-started                                                             "
                "               \n"
                "TOTAL     1 ok, 3 failed, 1 not-started            1              0               "
                "0           0 B\n"
                "\n"
                "ghost: nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: unknown node "
                "name\n"
                "odd: nimbrel error in hvnInitEx. rcMsg=HVNSIM: return code 4711\n"
                "expired1: " +
                    kWrongPasswordLine +
                    "The totals leave out 4 nodes whose counts are not complete.\n"},
        // The first two refused with different codes, one of them for the
        // password: neither rule holds, and the run goes on.
        GateRun{
            "first_two_differ",
            "ghost\nexpired1\nclean\ndes\n",
            {"ghost", "expired1", "clean", "des"},
            "",
            "NODE      STATUS          FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
            "ghost     failed                                                                  \n"
            "expired1  failed                                                                  \n"
            "clean     ok                        1              0               0           0 B\n"
            "des       ok                        1              1               0           0 B\n"
            "TOTAL     2 ok, 2 failed            2              1               0           0 B\n"
            "\n"
            "ghost: nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: unknown node "
            "name\n"
            "expired1: " +
                kWrongPasswordLine +
                "The totals leave out 2 nodes whose counts are not complete.\n"}),
    [](const ::testing::TestParamInfo<GateRun>& gate) { return gate.param.name; });

// An empty password is refused before the library is asked anything.
TEST(FleetSignOnTest, AnEmptyPasswordSignsOnNowhere) {
    ScratchDir dir;
    const RunResult run = runFleet({"-o", "out", "ops", "*", "nodes.txt"}, "clean\ndes\n",
                                   dir.path(), "NIMBREL_PASSWORD=");
    EXPECT_EQ(run.status, 255);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "nimbrel-fleet: the admin password may not be empty: NIMBREL_PASSWORD is set to an "
              "empty value\n");
    EXPECT_EQ(run.trace, std::vector<std::string>{});
    EXPECT_EQ(listFolder(dir.path()), (Listing{{"nodes.txt", file("clean\ndes\n")}}));
}

// ---------------------------------------------------------------------------
// The time limit.

// Seconds since the epoch of a time as the node summary writes it.
std::int64_t secondsOf(const std::string& utc) {
    std::tm parts{};
    if (::strptime(utc.c_str(), "%Y-%m-%dT%H:%M:%SZ", &parts) == nullptr) {
        return -1;
    }
    return static_cast<std::int64_t>(::timegm(&parts));
}

// The field `column` (from 0) of the summary's row that starts with `node`.
std::string fieldOf(const std::string& summary, const std::string& node, std::size_t column) {
    const std::size_t row = summary.find("\n" + node + "\t");
    if (row == std::string::npos) {
        return "(no row)";
    }
    std::size_t at = row + 1;
    for (std::size_t i = 0; i < column; ++i) {
        at = summary.find('\t', at) + 1;
    }
    return summary.substr(at, summary.find_first_of("\t\n", at) - at);
}

// "slow" waits on its server, in its fifth backup reply, with a limit of
// one second: it is told to stop, signs off after the reply it waited for
// (not counted) and keeps its rows whole; "clean", after it, is surveyed as
// usual. The server answers only once the node has taken the signal, as the
// stand-in's trace tells: no step depends on how fast another goes.
TEST(FleetTimeLimitTest, ANodePastItsLimitSignsOffAndTimesOut) {
    ScratchDir dir;
    const HeldServer held(dir.path(), "hvnGetNextQObj", 7);
    writeFile(dir.path() / "nodes.txt", "slow\nclean\n");
    bool told = false;
    const auto before = std::chrono::system_clock::now();
    const RunResult run =
        runProgram({"-v", "-j", "1", "--timeout", "1s", "-o", "out", "ops", "*", "nodes.txt"},
                   {.inventory = server(held.directive()),
                    .workDir = dir.path(),
                    .environment = {kPasswordSetting},
                    .program = kFleetProgram,
                    .whileRunning = [&](pid_t) {
                        told = held.signalled(1);
                        EXPECT_TRUE(held.answer(1));
                    }});
    const auto after = std::chrono::system_clock::now();
    EXPECT_TRUE(told);
    expectEnd(run, 1, "",
              "NODE   STATUS             FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "slow   timed-out                    1                                             \n"
              "clean  ok                           1              0               0           0 B\n"
              "TOTAL  1 ok, 1 timed-out            1              0               0           0 B\n"
              "\n"
              "slow: ran past the time limit of 1s\n"
              "The totals leave out 1 node whose counts are not complete.\n" +
                  kSummariesInOut);
    EXPECT_EQ(run.trace, (std::vector<std::string>{
                             "hvnGetLibraryVersion rc=0",
                             "hvnSetUp mtFlag=1 rc=0",
                             "hvnInitEx node=slow admin=ops handle=1 rc=0",
                             "hvnBeginQuery handle=1 type=3 pattern=* rc=0",
                             "hvnGetNextQObj handle=1 rc=2200",
                             "hvnGetNextQObj handle=1 rc=121",
                             "hvnEndQuery handle=1 rc=0",
                             "hvnBeginQuery handle=1 type=1 fs=/fs rc=0",
                             "hvnGetNextQObj handle=1 rc=2200",
                             "hvnGetNextQObj handle=1 rc=2200",
                             "hvnGetNextQObj handle=1 rc=2200",
                             "hvnGetNextQObj handle=1 rc=2200",
                             held.waitsLine(),
                             held.takenLine(),
                             "hvnGetNextQObj handle=1 rc=2200",
                             "hvnTerminate handle=1 rc=0",
                             "hvnTearDown mtFlag=1 rc=0",
                             "hvnSetUp mtFlag=1 rc=0",
                             "hvnInitEx node=clean admin=ops handle=1 rc=0",
                             "hvnBeginQuery handle=1 type=3 pattern=* rc=0",
                             "hvnGetNextQObj handle=1 rc=2200",
                             "hvnGetNextQObj handle=1 rc=121",
                             "hvnEndQuery handle=1 rc=0",
                             "hvnBeginQuery handle=1 type=1 fs=/c rc=0",
                             "hvnGetNextQObj handle=1 rc=2200",
                             "hvnGetNextQObj handle=1 rc=121",
                             "hvnEndQuery handle=1 rc=0",
                             "hvnBeginQuery handle=1 type=0 fs=/c rc=0",
                             "hvnGetNextQObj handle=1 rc=121",
                             "hvnEndQuery handle=1 rc=0",
                             "hvnTerminate handle=1 rc=0",
                             "hvnTearDown mtFlag=1 rc=0",
                         }));
    const fs::path out = dir.path() / "out";
    EXPECT_EQ(readFile(out / "nimbrel_bkup_detail_slow.txt"),
              kBackupHeader + "/fs\t/a\t/1\t0\t1\tDES_56BIT\tYES\t0\t10\tA\r\n" +
                  "/fs\t/a\t/2\t0\t2\tDES_56BIT\tYES\t0\t20\tA\r\n" +
                  "/fs\t/a\t/3\t0\t3\tDES_56BIT\tYES\t0\t30\tA\r\n" +
                  "/fs\t/a\t/4\t0\t4\tDES_56BIT\tYES\t0\t40\tA\r\n");
    EXPECT_EQ(readFile(out / "nimbrel_arch_detail_slow.txt"), kArchiveHeader);
    EXPECT_TRUE(
        readFile(out / "nimbrel_report_slow.txt").ends_with(" A\r\n" + closingSummary("slow")));
    const std::string summary = readFile(out / kNodeSummaryName);
    EXPECT_EQ(maskedNodeSummary(summary),
              kNodeHeader +
                  "slow\ttimed-out\tran past the time limit of 1s\t1\t\t\tnimbrel_report_slow.txt"
                  "\t\t\t\t\t0" +
                  kRan + kNoStateBytes + "\n" +
                  "clean\tok\t\t1\t0\t0\tnimbrel_report_clean.txt\t0\t0\t0\t0\t0" + kRan +
                  "\t0\t0\tno\t1\n");
    EXPECT_EQ(readFile(out / "nimbrel_fleet_filespaces.tsv"),
              kFileSpaceHeader + "slow\t/fs\tAPI:S\tYES\t\t\t\t\t\t\tyes\t\t\n" +
                  "clean\t/c\tAPI:C\tYES\t0\t0\t0\t0\t0\t0\tyes\t0\t0\n");

    // The times are the fleet's clock's, in the run: "slow" from its start
    // to the end of its wait, past its limit, "clean" after it.
    const std::int64_t first =
        std::chrono::floor<std::chrono::seconds>(before).time_since_epoch().count();
    const std::int64_t last =
        std::chrono::ceil<std::chrono::seconds>(after).time_since_epoch().count();
    const std::int64_t slowStarted = secondsOf(fieldOf(summary, "slow", 12));
    const std::int64_t slowFinished = secondsOf(fieldOf(summary, "slow", 13));
    const std::int64_t cleanStarted = secondsOf(fieldOf(summary, "clean", 12));
    const std::int64_t cleanFinished = secondsOf(fieldOf(summary, "clean", 13));
    EXPECT_LE(first, slowStarted);
    EXPECT_GE(slowFinished - slowStarted, 1);
    EXPECT_LE(slowFinished, cleanStarted);
    EXPECT_LE(cleanStarted, cleanFinished);
    EXPECT_LE(cleanFinished, last);
}

// A node where SIGTERM does not reach it (a library that blocked it) is
// killed once the grace after SIGTERM has passed: the run does not wait for
// its minute-long reply. Its rows, held in its process, are lost with it.
// A suite of its own: the grace makes it a long test.
TEST(FleetGraceTest, ANodeDeafToTheSignalIsKilledAfterTheGrace) {
    ScratchDir dir;
    const RunResult run =
        runFleet({"-j", "1", "--timeout", "1", "-o", "out", "ops", "*", "nodes.txt"},
                 "slow\nclean\n", dir.path(), kPasswordSetting, kDeafAndStuck);
    expectEnd(run, 1, "",
              "NODE   STATUS             FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
              "slow   timed-out                                                                  \n"
              "clean  ok                           1              0               0           0 B\n"
              "TOTAL  1 ok, 1 timed-out            1              0               0           0 B\n"
              "\n"
              "slow: ran past the time limit of 1s; killed after a grace of 30s\n"
              "The totals leave out 1 node whose counts are not complete.\n" +
                  kSummariesInOut);
    // No sign-off for "slow": it was killed in its wait.
    ASSERT_GE(run.trace.size(), 15u);
    EXPECT_EQ(std::vector<std::string>(run.trace.begin() + 11, run.trace.begin() + 15),
              (std::vector<std::string>{
                  "mask op=hvnGetNextQObj call=6 sig=SIGTERM",
                  "hvnGetNextQObj handle=1 rc=2200",
                  "delay op=hvnGetNextQObj call=7 ms=60000",
                  "hvnSetUp mtFlag=1 rc=0",
              }));
    const std::string summary = readFile(dir.path() / "out" / kNodeSummaryName);
    EXPECT_EQ(maskedNodeSummary(summary),
              kNodeHeader +
                  "slow\ttimed-out\tran past the time limit of 1s; killed after a grace of 30s"
                  "\t\t\t\tnimbrel_report_slow.txt\t\t\t\t\t" +
                  kRan + kNoStateBytes + "\n" +
                  "clean\tok\t\t1\t0\t0\tnimbrel_report_clean.txt\t0\t0\t0\t0\t0" + kRan +
                  "\t0\t0\tno\t1\n");
    EXPECT_GE(secondsOf(fieldOf(summary, "slow", 13)) - secondsOf(fieldOf(summary, "slow", 12)),
              30);
    EXPECT_LT(secondsOf(fieldOf(summary, "slow", 13)) - secondsOf(fieldOf(summary, "slow", 12)),
              60);
}

// A time limit that is not one is refused, in one line, before anything.
TEST(FleetTimeLimitTest, RefusesWhatIsNoTimeLimit) {
    for (const char* given : {"0", "0s", "-5", "5x", "", "1.5s", "s", "5 ", " 5", "5ss",
                              "4294967296", "71582789m", "1193047h", "99999999999999999999999"}) {
        ScratchDir dir;
        const RunResult run =
            runFleet({std::string("--timeout=") + given, "-o", "out", "ops", "*", "nodes.txt"},
                     "clean\n", dir.path());
        EXPECT_EQ(run.status, 255) << given;
        EXPECT_EQ(run.err, std::string("nimbrel-fleet: invalid time limit: '") + given +
                               "' (a whole number above 0 of seconds, or with s, m or h: 30s, "
                               "90m, 2h)\n" +
                               kUsageHint);
        EXPECT_EQ(run.trace, std::vector<std::string>{}) << given;
    }
}

// ---------------------------------------------------------------------------
// --check: the exit status tells a monitoring system what was found.

class FleetCheckTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(FleetCheckTest, TheStatusTellsWhatWasFound) {
    checkCase(GetParam());
}

RunCase checked(std::string name, std::vector<std::string> options, const std::string& list,
                std::string table, int status) {
    std::vector<std::string> args = std::move(options);
    args.insert(args.end(), {"-o", "out", "ops", "*", "nodes.txt"});
    return {.name = std::move(name),
            .server = server(),
            .args = std::move(args),
            .environment = {kPasswordSetting},
            .prepare = [list](const fs::path& dir) { writeFile(dir / "nodes.txt", list); },
            .program = kFleetProgram,
            .traced = false,
            .console = std::move(table),
            .status = status};
}

const std::string kCleanAndDes =
    "NODE   STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
    "clean  ok                      1              0               0           0 B\n"
    "des    ok                      1              1               0           0 B\n"
    "TOTAL  2 ok                    2              1               0           0 B\n"
    "\n" +
    kSummariesInOut;

INSTANTIATE_TEST_SUITE_P(
    Runs, FleetCheckTest,
    ::testing::Values(
        checked("none_left", {"--check"}, "clean\n",
                "NODE   STATUS        FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
                "clean  ok                      1              0               0           0 B\n"
                "TOTAL  1 ok                    1              0               0           0 B\n"
                "\n" +
                    kSummariesInOut,
                0),
        checked("some_left", {"--check", "--timeout=4294967295"}, "clean\ndes\n", kCleanAndDes, 3),
        checked("a_node_failed", {"--check", "--timeout", "2h"}, "des\nghost\n",
                "NODE   STATUS          FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES\n"
                "des    ok                        1              1               0           0 B\n"
                "ghost  failed                                                                  \n"
                "TOTAL  1 ok, 1 failed            1              1               0           0 B\n"
                "\n"
                "ghost: nimbrel error in hvnInitEx. rcMsg=HVNSIM: sign-on refused: unknown node "
                "name\n"
                "The totals leave out 1 node whose counts are not complete.\n" +
                    kSummariesInOut,
                1),
        // Without the option, objects found are no failure.
        checked("some_left_unchecked", {"--timeout", "1193046h"}, "clean\ndes\n", kCleanAndDes, 0)),
    CaseName());

}  // namespace
}  // namespace nimbrel::testing
