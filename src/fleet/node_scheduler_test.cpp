/*
 * Tests the node scheduler against FakeRunner, a NodeRunner whose nodes follow per-node Scripts on
 * a clock that moves only inside wait(), so every start, sign-on, signal and end happens at an
 * exact, repeatable time. Each test builds Scripts and runs them through schedule(). That helper
 * calls scheduleNodes with the given jobs and time limit, and gathers the returned outcomes, the
 * order of nodeEnded reports and each startsStopped complaint. The checks then set these against
 * what the runner recorded: start times, signals sent, the most nodes running at once and before a
 * sign-on, and the progress shown. The groups cover how many nodes run at a time, the refusal
 * rules of the sign-on gate as parameterized cases, time limits and grace, interruptions, failed
 * starts, and nodes that end without telling an outcome.
 */
#include "fleet/node_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "system/signals.h"

namespace nimbrel {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// What a node tells the fleet when it ends: the one place a test makes an
// outcome, whatever shape the outcome takes.
NodeOutcome told(NodeStatus status, const std::string& message = {},
                 std::optional<std::int16_t> rc = std::nullopt, bool signOnRefused = false) {
    // Builds the outcome a node process would send. rcText is filled as "text of N" only when a
    // return code is given, so the gate complaints below can quote it: rc 9009 gives "(text of
    // 9009)".
    NodeOutcome result;
    result.status = status;
    result.message = message;
    result.rc = rc;
    result.rcText = rc ? "text of " + std::to_string(*rc) : std::string();
    result.signOnRefused = signOnRefused;
    return result;
}

// A sign-on refusal as a node reports it: Failed, with the code and with signOnRefused set, which
// is what the gate counts; a plain Failed without the flag does not count.
NodeOutcome refusedSignOn(std::int16_t rc) {
    return told(NodeStatus::Failed, "sign-on refused", rc, true);
}

// What a fake node does, on the time since its start.
struct Script {
    int startFailures = 0;  // its first starts fail with `startError`
    int startError = 0;
    std::optional<milliseconds> signsOn{};  // says that its sign-on succeeded
    std::optional<milliseconds> ends{};     // ends by itself, telling `result`
    NodeOutcome result = told(NodeStatus::Ok);
    bool tells = true;  // false: ends without a word, as `end` says
    ProcessEnd end{};
    bool stopsWhenTold =
        true;  // ends Interrupted at once on the terminate or an interruption signal
};

// The scheduler's runner without a process: the nodes follow their scripts
// on a clock that moves only when the scheduler waits, so that an hour of
// time limits passes in a few milliseconds.
class FakeRunner final : public NodeRunner {
  public:
    // Scripts are indexed by the node's place and looked up with at(), so an index past the list
    // throws.
    explicit FakeRunner(std::vector<Script> scripts) : scripts_(std::move(scripts)) {}

    // The run is interrupted by `signal` once the clock has reached `at`.
    void interruptAt(milliseconds at, int signal) {
        // Without a call here, interruption() stays 0 for the whole run.
        interruptAt_ = at;
        interruptSignal_ = signal;
    }

    int start(std::size_t index) override {
        Script& script = scripts_.at(index);
        // Each failing start uses up one of startFailures, leaves the node out of running_ and
        // returns the error, so the scheduler may try the same node again later, as the start
        // tests rely on.
        if (script.startFailures > 0) {
            --script.startFailures;
            return script.startError;
        }
        // Starting a node already in running_ fails the test, so the scheduler can never start one
        // place twice unnoticed.
        EXPECT_EQ(running_.count(index), 0U) << "node " << index << " started twice";
        // The node's run is timed from the current fake clock, with no end fixed by a signal yet
        // and no sign-on told.
        running_[index] = {clock_, std::nullopt, false};
        starts[index] = elapsed();
        // mostAtOnce counts the running nodes right after each start; mostBeforeSignOn does the
        // same only until wait() has delivered the first SignedOn event.
        mostAtOnce = std::max(mostAtOnce, running_.size());
        if (!signedOn_) {
            mostBeforeSignOn = std::max(mostBeforeSignOn, running_.size());
        }
        return 0;
    }

    void signal(std::size_t index, int signal) override {
        // Each signal is logged with its fake time before the node is looked up; running_.at
        // throws for a node that is not running, so signalling an ended node fails the test.
        signals[index].push_back({signal, elapsed()});
        Node& node = running_.at(index);
        // A kill ends the node at once, whatever its script. The terminate or interruption signal
        // ends it only when stopsWhenTold is set and no signal has fixed its end yet, so a second
        // such signal changes nothing.
        if (signal == kKillSignal) {
            node.endsAt = clock_;
            node.killed = true;
        } else if (scripts_.at(index).stopsWhenTold && !node.endsAt) {
            node.endsAt = clock_;
            node.interrupted = true;
        }
    }

    void wait(milliseconds most, std::vector<NodeEvent>& events) override {
        // The first thing due among the running nodes, or the end of the wait.
        SchedulerClock::time_point next = clock_ + most;
        for (const auto& [index, node] : running_) {
            for (const auto at : {signOnAt(index, node), endAt(index, node)}) {
                if (at && *at < next) {
                    next = *at;
                }
            }
        }
        // The interruption shortens the wait only while it still lies ahead; once the clock has
        // passed it, waits run their full length.
        if (interruptAt_ && clock_ < epoch() + *interruptAt_ && epoch() + *interruptAt_ < next) {
            next = epoch() + *interruptAt_;  // a signal cuts the wait short
        }
        // A signal sets a node's end to the current clock, so next can equal the present; max
        // keeps the clock from going back.
        clock_ = std::max(clock_, next);
        for (auto it = running_.begin(); it != running_.end();) {
            const std::size_t index = it->first;
            Node& node = it->second;
            // Both checks run on the same node in one pass, so a sign-on and an end that fall due
            // together give a SignedOn event followed by an Ended one.
            if (const auto at = signOnAt(index, node); at && *at <= clock_) {
                node.toldSignOn = true;
                signedOn_ = true;
                events.push_back({.kind = NodeEvent::Kind::SignedOn, .index = index});
            }
            if (const auto at = endAt(index, node); at && *at <= clock_) {
                events.push_back(ended(index, node));
                // erase returns the next iterator, which keeps the loop valid while ended nodes
                // are removed.
                it = running_.erase(it);
            } else {
                ++it;
            }
        }
    }

    SchedulerClock::time_point now() override { return clock_; }

    // Stays nonzero from the moment the clock reaches the interruption, so the scheduler sees it
    // on every later call; the tests expect it to pass the interruption on only once.
    int interruption() override {
        return interruptAt_ && clock_ >= epoch() + *interruptAt_ ? interruptSignal_ : 0;
    }

    // Keeps only the last progress shown; the first test checks that its total equals the node
    // count.
    void showProgress(const Progress& progress) override { lastProgress = progress; }
    void clearProgress() override { ++progressCleared; }

    // Compared whole in the interruption test, so the signal and its fake time must both match.
    struct Signal {
        int signal;
        milliseconds at;
        bool operator==(const Signal&) const = default;
    };

    std::map<std::size_t, milliseconds> starts;  // when each node started
    std::map<std::size_t, std::vector<Signal>> signals;
    std::size_t mostAtOnce = 0;
    std::size_t mostBeforeSignOn = 0;
    std::optional<Progress> lastProgress;
    int progressCleared = 0;

  private:
    struct Node {
        SchedulerClock::time_point since;
        std::optional<SchedulerClock::time_point> endsAt;  // by a signal
        bool toldSignOn = false;
        bool interrupted = false;
        bool killed = false;
    };

    // The fake clock's zero: elapsed() and interruptAt are measured from it, so the first node
    // starts at 0 ms.
    static SchedulerClock::time_point epoch() { return SchedulerClock::time_point{}; }

    milliseconds elapsed() const {
        return std::chrono::duration_cast<milliseconds>(clock_ - epoch());
    }

    // Due once, at the start time plus signsOn. After the SignedOn event it returns nothing, so
    // wait() does not report the sign-on twice.
    std::optional<SchedulerClock::time_point> signOnAt(std::size_t index, const Node& node) const {
        const Script& script = scripts_.at(index);
        if (node.toldSignOn || !script.signsOn) {
            return std::nullopt;
        }
        return node.since + *script.signsOn;
    }

    // Returns the earlier of an end fixed by a signal and the script's own end. For example, a
    // 60.3 s script killed at 90 s ends at 60.3 s, and a terminate at 60 s with stopsWhenTold
    // false fixes no end at all.
    std::optional<SchedulerClock::time_point> endAt(std::size_t index, const Node& node) const {
        const Script& script = scripts_.at(index);
        std::optional<SchedulerClock::time_point> at = node.endsAt;
        if (script.ends && (!at || node.since + *script.ends < *at)) {
            at = node.since + *script.ends;
        }
        return at;
    }

    // A kill gives no told outcome, only the kill signal in end, and it wins over an interruption.
    // An interruption gives a told Interrupted outcome. Otherwise the script decides, and with
    // tells false the scheduler has only end to go on.
    NodeEvent ended(std::size_t index, const Node& node) const {
        const Script& script = scripts_.at(index);
        NodeEvent event;
        event.index = index;
        if (node.killed) {
            event.end.signal = kKillSignal;
        } else if (node.interrupted) {
            event.told = true;
            event.result = told(NodeStatus::Interrupted);
        } else {
            event.told = script.tells;
            event.result = script.result;
            event.end = script.end;
        }
        return event;
    }

    std::vector<Script> scripts_;
    std::map<std::size_t, Node> running_;
    SchedulerClock::time_point clock_ = epoch();
    bool signedOn_ = false;
    std::optional<milliseconds> interruptAt_;
    int interruptSignal_ = 0;
};

// A run of `scripts` with `jobs` and `timeoutSeconds`, what it reported and
// what it returned.
struct Schedule {
    std::vector<NodeOutcome> results;
    std::vector<std::size_t> endedOrder;
    std::vector<std::string> complaints;
};

// The time limit defaults to 0. A NotStarted report fails the test, since only nodes that ended or
// could not start are reported through nodeEnded.
Schedule schedule(FakeRunner& runner, std::size_t count, unsigned jobs,
                  std::uint64_t timeoutSeconds = 0) {
    FleetSettings settings;
    settings.jobs = jobs;
    settings.timeoutSeconds = timeoutSeconds;
    Schedule run;
    ScheduleReports reports;
    reports.nodeEnded = [&](std::size_t index, const NodeOutcome& result) {
        run.endedOrder.push_back(index);
        EXPECT_NE(result.status, NodeStatus::NotStarted);
    };
    reports.startsStopped = [&](const std::string& why) { run.complaints.push_back(why); };
    run.results = scheduleNodes(count, settings, runner, reports);
    return run;
}

std::vector<NodeStatus> statuses(const Schedule& run) {
    std::vector<NodeStatus> all;
    for (const NodeOutcome& result : run.results) {
        all.push_back(result.status);
    }
    return all;
}

// A node that signs on at once and ends cleanly after `runs`.
Script cleanNode(milliseconds runs, const std::string& message = {}) {
    Script script;
    script.signsOn = milliseconds(10);
    script.ends = runs;
    script.result = told(NodeStatus::Ok, message);
    return script;
}

// --- How many at a time ------------------------------------------------------

TEST(NodeSchedulerTest, RunsAtMostJobsNodesOnceASignOnSucceeded) {
    std::vector<Script> scripts;
    // Durations run 1.0 s, 1.1 s and so on up to 1.9 s, so the nodes end staggered while the
    // results must still come back in list order.
    for (int i = 0; i < 10; ++i) {
        scripts.push_back(
            cleanNode(seconds(1) + milliseconds(100 * i), "node " + std::to_string(i)));
    }
    FakeRunner runner(scripts);
    const Schedule run = schedule(runner, 10, 3);

    // Node 0 signs on at 10 ms, which lets three run at a time.
    EXPECT_EQ(runner.mostAtOnce, 3U);
    ASSERT_EQ(run.results.size(), 10U);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(run.results[i].status, NodeStatus::Ok);
        EXPECT_EQ(run.results[i].message, "node " + std::to_string(i));  // in the order of the list
        EXPECT_GE(run.results[i].started, 0);
        EXPECT_GE(run.results[i].finished, run.results[i].started);
    }
    EXPECT_EQ(run.endedOrder.size(), 10U);
    EXPECT_TRUE(run.complaints.empty());
    ASSERT_TRUE(runner.lastProgress.has_value());
    EXPECT_EQ(runner.lastProgress->all, 10U);
    EXPECT_GE(runner.progressCleared, 1);
}

TEST(NodeSchedulerTest, OneNodeAtATimeUntilASignOnSucceeds) {
    // Node 0 fails before its sign-on; node 1 signs on half a second into
    // its run, and only then do the others start, four at a time.
    Script failing;
    failing.ends = seconds(1);
    failing.result = told(NodeStatus::Failed, "no session");
    Script signing;
    signing.signsOn = milliseconds(500);
    signing.ends = seconds(5);
    std::vector<Script> scripts = {failing, signing};
    for (int i = 0; i < 4; ++i) {
        scripts.push_back(cleanNode(seconds(2)));
    }
    FakeRunner runner(scripts);
    const Schedule run = schedule(runner, 6, 4);

    EXPECT_EQ(runner.mostBeforeSignOn, 1U);
    EXPECT_EQ(runner.mostAtOnce, 4U);
    // Node 0 runs alone until 1000 ms, and node 1 alone until its sign-on at 1500 ms, when nodes 2
    // to 4 join it. Those three end at 3500 ms and node 5 takes a slot, while node 1 ends at 6000
    // ms.
    const std::map<std::size_t, milliseconds> starts = {
        {0, milliseconds(0)},    {1, milliseconds(1000)}, {2, milliseconds(1500)},
        {3, milliseconds(1500)}, {4, milliseconds(1500)}, {5, milliseconds(3500)}};
    EXPECT_EQ(runner.starts, starts);
    EXPECT_EQ(statuses(run),
              std::vector<NodeStatus>({NodeStatus::Failed, NodeStatus::Ok, NodeStatus::Ok,
                                       NodeStatus::Ok, NodeStatus::Ok, NodeStatus::Ok}));
}

// --- The sign-on gate ----------------------------------------------------------

struct GateCase {
    std::string name;
    std::vector<Script> scripts;
    std::vector<NodeStatus> statuses;
    std::vector<std::string> complaints;
};

// gtest uses this to print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const GateCase& gate, std::ostream* out) {
    *out << gate.name;
}

// A node refused at sign-on that ends after 1 s without ever signing on.
Script refusing(std::int16_t rc) {
    Script script;
    script.ends = seconds(1);
    script.result = refusedSignOn(rc);
    return script;
}

class SignOnGateTest : public ::testing::TestWithParam<GateCase> {};

TEST_P(SignOnGateTest, ShutsOnTwoCredentialRefusalsOrThreeInARow) {
    const GateCase& c = GetParam();
    FakeRunner runner(c.scripts);
    // One job at a time, so the refusals arrive strictly in list order and the count of a row is
    // clear.
    const Schedule run = schedule(runner, c.scripts.size(), 1);

    EXPECT_EQ(statuses(run), c.statuses);
    EXPECT_EQ(run.complaints, c.complaints);
    for (std::size_t i = 0; i < run.results.size(); ++i) {
        // A node must have started exactly when its expected status is not NotStarted, so no node
        // may start after the gate shuts.
        EXPECT_EQ(runner.starts.count(i) == 0, c.statuses[i] == NodeStatus::NotStarted) << i;
    }
}

// 9009 is the library's answer to a wrong administrator ID or password; the
// other codes concern the node or the server.
constexpr std::int16_t kWrongPassword = 9009;

// The "(text of 9009)" in this message comes from told()'s rcText for the refusing scripts.
const std::string kTwoWrongPasswords =
    "two sign-ons were refused for the administrator's credentials with return code 9009 (text "
    "of 9009): the administrator ID or password is wrong, has changed or expired, or the ID is "
    "locked; no further node was started";

constexpr auto F = NodeStatus::Failed;
constexpr auto K = NodeStatus::Ok;
constexpr auto N = NodeStatus::NotStarted;

// Signs on at 10 ms and ends Ok at 1 s; its sign-on breaks a row of refusals.
const Script kClean = cleanNode(seconds(1));
// Designated initializers must follow Script's field order: signsOn, ends, result. This node signs
// on, then fails with rc 77 and no refusal flag.
const Script kFailsAfterSignOn{.signsOn = milliseconds(10),
                               .ends = seconds(1),
                               .result = told(NodeStatus::Failed, "scan failed", 77)};

// The lambda names each case by its name field, which gtest requires to hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignOnGateTest,
    ::testing::Values(
        GateCase{"two_wrong_passwords_first",
                 {refusing(kWrongPassword), refusing(kWrongPassword), kClean, kClean},
                 {F, F, N, N},
                 {kTwoWrongPasswords}},
        // The password changed or expired mid-run: refusals after successes.
        GateCase{"two_wrong_passwords_after_successes",
                 {kClean, kClean, refusing(kWrongPassword), kClean, refusing(kWrongPassword),
                  kClean, kClean},
                 {K, K, F, K, F, N, N},
                 {kTwoWrongPasswords}},
        // A server that checks the node before the password: the first
        // refusal names an unknown node, the next ones the password.
        GateCase{"unknown_node_then_wrong_passwords",
                 {refusing(9010), refusing(kWrongPassword), refusing(kWrongPassword), kClean},
                 {F, F, F, N},
                 {kTwoWrongPasswords}},
        GateCase{"three_in_a_row_of_any_codes",
                 {kClean, refusing(9010), refusing(53), refusing(137), kClean},
                 {K, F, F, F, N},
                 {"three sign-ons in a row were refused with return codes 9010, 53 and 137 (the "
                  "last: text of 137): the administrator ID, the password or the server is "
                  "probably wrong; no further node was started"}},
        GateCase{"three_in_a_row_alike",
                 {refusing(137), refusing(137), refusing(137), kClean},
                 {F, F, F, N},
                 {"three sign-ons in a row were refused with return code 137 (text of 137): the "
                  "administrator ID, the password or the server is probably wrong; no further "
                  "node was started"}},
        // Two refusals for other reasons are two nodes the server does not
        // know: the run goes on.
        GateCase{"two_unknown_nodes", {refusing(9010), refusing(9010), kClean}, {F, F, K}, {}},
        GateCase{"two_different_first", {refusing(137), refusing(53), kClean}, {F, F, K}, {}},
        // A sign-on that succeeds breaks the row, even on a node that fails
        // later; a failure that is no refused sign-on neither counts nor breaks it.
        GateCase{
            "success_breaks_the_row",
            {refusing(137), refusing(53), kFailsAfterSignOn, refusing(137), refusing(53), kClean},
            {F, F, F, F, F, K},
            {}},
        GateCase{"failure_before_sign_on_in_between",
                 {refusing(137), Script{.ends = seconds(1), .result = told(NodeStatus::Failed)},
                  refusing(53), refusing(7), kClean},
                 {F, F, F, F, N},
                 {"three sign-ons in a row were refused with return codes 137, 53 and 7 (the "
                  "last: text of 7): the administrator ID, the password or the server is "
                  "probably wrong; no further node was started"}}),
    [](const ::testing::TestParamInfo<GateCase>& gate) { return gate.param.name; });

TEST(SignOnGateTest, NodesStillRunningFinishWhenTheGateShuts) {
    // Four at a time after the first sign-on: node 1 and 2 are refused while
    // nodes 3 to 5 run on; they end as they would, and no node starts after.
    Script slowRefusal = refusing(kWrongPassword);
    // Node 2 starts at 10 ms and is refused at 1510 ms, after node 1's refusal at 1010 ms. This
    // second credential refusal shuts the gate while nodes 3 to 5, started at 10, 1000 and 1010
    // ms, still run.
    slowRefusal.ends = milliseconds(1500);
    const Script slow = cleanNode(seconds(5));
    std::vector<Script> scripts = {kClean, refusing(kWrongPassword), slowRefusal, slow, slow, slow,
                                   kClean};
    FakeRunner runner(scripts);
    const Schedule run = schedule(runner, scripts.size(), 4);

    EXPECT_EQ(statuses(run), std::vector<NodeStatus>({K, F, F, K, K, K, N}));
    EXPECT_EQ(run.complaints, std::vector<std::string>{kTwoWrongPasswords});
    EXPECT_EQ(runner.starts.count(6), 0U);
    EXPECT_EQ(runner.mostAtOnce, 4U);
}

// --- Time limits and grace -----------------------------------------------------

TEST(TimeLimitTest, TerminateAtTheLimitThenKillAfterTheGrace) {
    // Two hours long and deaf to the terminate signal, so only the kill after the grace ends it.
    Script stubborn = cleanNode(std::chrono::hours(2));
    stubborn.stopsWhenTold = false;
    FakeRunner runner({stubborn});
    const Schedule run = schedule(runner, 1, 1, 60);

    ASSERT_EQ(runner.signals[0].size(), 2U);
    const auto term = runner.signals[0][0];
    const auto kill = runner.signals[0][1];
    EXPECT_EQ(term.signal, kTerminateSignal);
    // The terminate must fall within a second after the 60 s limit.
    EXPECT_GE(term.at, seconds(60));
    EXPECT_LT(term.at, seconds(61));
    EXPECT_EQ(kill.signal, kKillSignal);
    EXPECT_GE(kill.at - term.at, seconds(kTimeoutGraceSeconds));
    EXPECT_LT(kill.at - term.at, seconds(kTimeoutGraceSeconds + 1));
    EXPECT_EQ(run.results[0].status, NodeStatus::TimedOut);
    EXPECT_EQ(run.results[0].message,
              "ran past the time limit of 60s; killed after a grace of 30s");
}

TEST(TimeLimitTest, ANodeThatStopsWhenToldTimesOutWithoutAKill) {
    // Node 0 ends Interrupted at once on the terminate, yet its result is TimedOut; node 1 ends at
    // 10.01 s and gets no signal.
    FakeRunner runner({cleanNode(std::chrono::hours(2)), cleanNode(seconds(10))});
    const Schedule run = schedule(runner, 2, 2, 60);

    ASSERT_EQ(runner.signals[0].size(), 1U);
    EXPECT_EQ(runner.signals[0][0].signal, kTerminateSignal);
    EXPECT_EQ(runner.signals.count(1), 0U);
    EXPECT_EQ(statuses(run), std::vector<NodeStatus>({NodeStatus::TimedOut, NodeStatus::Ok}));
    EXPECT_EQ(run.results[0].message, "ran past the time limit of 60s");
}

TEST(TimeLimitTest, ANodeThatEndedByItselfBeforeTheSignalKeepsItsStatus) {
    // It ends cleanly a moment after the signal, which it did not see.
    Script late = cleanNode(seconds(60) + milliseconds(300), "clean");
    // The node ignores the terminate sent at 60 s and ends by itself 300 ms later, and the outcome
    // it tells is kept.
    late.stopsWhenTold = false;
    FakeRunner runner({late});
    const Schedule run = schedule(runner, 1, 1, 60);

    EXPECT_EQ(runner.signals[0].size(), 1U);
    EXPECT_EQ(run.results[0].status, NodeStatus::Ok);
    EXPECT_EQ(run.results[0].message, "clean");
}

// --- An interruption -------------------------------------------------------------

TEST(InterruptionTest, PassedOnOnceAndNoNodeStartsAfterIt) {
    // Five hour-long nodes, two at a time: node 0 starts at 0 ms and signs on at 10 ms, and node 1
    // starts then.
    std::vector<Script> scripts(5, cleanNode(std::chrono::hours(1)));
    // Node 1 takes its time to stop: the scheduler waits many times more,
    // and tells it only once.
    scripts[1].stopsWhenTold = false;
    // Node 1 ends by itself at 20.01 s, long after the interruption at 2 s, and so ends Ok.
    scripts[1].ends = seconds(20);
    FakeRunner runner(scripts);
    runner.interruptAt(seconds(2), kInterruptSignal);
    const Schedule run = schedule(runner, 5, 2);

    const std::vector<FakeRunner::Signal> once = {{kInterruptSignal, milliseconds(2000)}};
    EXPECT_EQ(runner.signals[0], once);
    EXPECT_EQ(runner.signals[1], once);
    // Only nodes 0 and 1 started; nodes 2 to 4 come back Interrupted without any nodeEnded report,
    // as endedOrder shows.
    EXPECT_EQ(runner.starts.size(), 2U);
    EXPECT_EQ(statuses(run), std::vector<NodeStatus>(
                                 {NodeStatus::Interrupted, NodeStatus::Ok, NodeStatus::Interrupted,
                                  NodeStatus::Interrupted, NodeStatus::Interrupted}));
    EXPECT_EQ(run.results[3].started, -1);
    EXPECT_EQ(run.endedOrder, std::vector<std::size_t>({0, 1}));
}

TEST(InterruptionTest, ANodeStoppingForItsTimeLimitIsNotToldAgain) {
    Script stubborn = cleanNode(std::chrono::hours(2));
    stubborn.stopsWhenTold = false;
    FakeRunner runner({stubborn});
    // The interruption at 70 s falls between the terminate at 60 s and the kill after the grace,
    // so a node already told to stop gets no further signal.
    runner.interruptAt(seconds(70), kTerminateSignal);
    const Schedule run = schedule(runner, 1, 1, 60);

    ASSERT_EQ(runner.signals[0].size(), 2U);
    EXPECT_EQ(runner.signals[0][0].signal, kTerminateSignal);
    EXPECT_LT(runner.signals[0][0].at, seconds(61));
    EXPECT_EQ(runner.signals[0][1].signal, kKillSignal);
    EXPECT_EQ(run.results[0].status, NodeStatus::TimedOut);
}

// --- Starting -------------------------------------------------------------------

TEST(NodeStartTest, ANodeShortOfResourcesWaitsForARunningOneToEnd) {
    std::vector<Script> scripts = {cleanNode(seconds(3)), cleanNode(seconds(1)),
                                   cleanNode(seconds(1))};
    // Node 2's first start fails with EMFILE while nodes 0 and 1 run; it is tried again when node
    // 1 ends at 1010 ms (its 10 ms start plus 1 s).
    scripts[2].startFailures = 1;
    scripts[2].startError = EMFILE;
    FakeRunner runner(scripts);
    const Schedule run = schedule(runner, 3, 4);

    // Node 2 could not start beside 0 and 1; it starts when node 1 ends.
    EXPECT_EQ(runner.starts.at(2), milliseconds(1010));
    EXPECT_EQ(statuses(run),
              std::vector<NodeStatus>({NodeStatus::Ok, NodeStatus::Ok, NodeStatus::Ok}));
}

TEST(NodeStartTest, ANodeThatCannotStartWithNoneRunningFails) {
    std::vector<Script> scripts = {cleanNode(seconds(1)), cleanNode(seconds(1))};
    // With nothing running, a failed start is final: the node fails with the error's text and
    // started -1, and it is reported before node 1.
    scripts[0].startFailures = 1;
    scripts[0].startError = EMFILE;
    FakeRunner runner(scripts);
    const Schedule run = schedule(runner, 2, 2);

    EXPECT_EQ(statuses(run), std::vector<NodeStatus>({NodeStatus::Failed, NodeStatus::Ok}));
    EXPECT_EQ(run.results[0].message, "cannot start: Too many open files");
    EXPECT_EQ(run.results[0].started, -1);
    EXPECT_EQ(run.endedOrder, std::vector<std::size_t>({0, 1}));
}

// --- A node that ends without a word -------------------------------------------

TEST(NodeCrashTest, SaysHowTheProcessEnded) {
    // Neither script tells an outcome, so the messages come only from ProcessEnd: a signal number
    // with its name, or an exit status.
    Script bySignal;
    bySignal.ends = seconds(1);
    bySignal.tells = false;
    bySignal.end.signal = SIGSEGV;
    Script byStatus;
    byStatus.ends = seconds(1);
    byStatus.tells = false;
    byStatus.end.exitStatus = 5;
    FakeRunner runner({bySignal, byStatus});
    const Schedule run = schedule(runner, 2, 1);

    EXPECT_EQ(statuses(run), std::vector<NodeStatus>({NodeStatus::Crashed, NodeStatus::Crashed}));
    EXPECT_EQ(run.results[0].message, "ended by signal 11 (SIGSEGV)");
    EXPECT_EQ(run.results[1].message, "ended with status 5 without telling how its survey went");
}

}  // namespace
}  // namespace nimbrel
