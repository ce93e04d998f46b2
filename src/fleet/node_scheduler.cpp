#include "fleet/node_scheduler.h"

#include <algorithm>

#include "client/library_types.h"
#include "fleet/fleet_messages.h"
#include "system/signals.h"
#include "system/wall_clock.h"

namespace nimbrel {

namespace {

// How long one wait for the nodes lasts at most: the time limits and the
// progress line are looked at between two waits.
constexpr std::chrono::milliseconds kWaitSlice{200};

// Refused sign-ons that shut the gate: for the administrator's credentials
// at any point of the run, or of any code in a row.
constexpr std::size_t kCredentialRefusalsThatShut = 2;
constexpr std::size_t kRefusalsInARowThatShut = 3;

// A node whose process is running.
struct Running {
    std::size_t index;
    std::int64_t started;              // by the wall clock, for the summaries
    SchedulerClock::time_point since;  // by the runner's clock, for its time limit
    bool stopping = false;             // told to stop for running past its time limit
    SchedulerClock::time_point stoppingSince{};
    bool killed = false;  // killed when it did not end within the grace
};

class Schedule {
  public:
    Schedule(std::size_t count, const FleetSettings& settings, NodeRunner& runner,
             const ScheduleReports& reports)
        : count_(count),
          settings_(settings),
          runner_(runner),
          reports_(reports),
          results_(count),
          start_(runner.now()) {}

    void run() {
        std::vector<NodeEvent> events;
        while (next_ < count_ || !running_.empty()) {
            if (runner_.interruption() != 0) {
                passOnInterruption();
            }
            while (runner_.interruption() == 0 && !gateShut_ && !starved_ && next_ < count_ &&
                   running_.size() < nodesAtATime()) {
                if (start(next_)) {
                    ++next_;
                } else {
                    starved_ = true;  // until a running node ends
                }
            }
            if (running_.empty()) {
                break;
            }
            events.clear();
            runner_.wait(kWaitSlice, events);
            for (const NodeEvent& event : events) {
                take(event);
            }
            enforceTimeLimit();
            showProgress();
        }
        // The nodes that never started.
        for (std::size_t i = next_; i < count_; ++i) {
            results_[i].status = gateShut_ ? NodeStatus::NotStarted : NodeStatus::Interrupted;
        }
        clearProgress();
    }

    std::vector<NodeOutcome> takeResults() { return std::move(results_); }

  private:
    // One node at a time until a sign-on has succeeded: a wrong password is
    // then refused twice, not once for every node of a wide run, which
    // could lock the administrator's ID out.
    std::size_t nodesAtATime() const { return signedOn_ ? settings_.jobs : 1; }

    // Starts the node's process; false when it has to wait for a running
    // node to end first. A node that cannot start with none running fails.
    bool start(std::size_t index) {
        if (const int error = runner_.start(index); error != 0) {
            return cannotStart(index, error);
        }
        running_.push_back({index, wallClockSeconds(), runner_.now()});
        return true;
    }

    bool cannotStart(std::size_t index, int error) {
        if (wantOfResources(error) && !running_.empty()) {
            return false;
        }
        results_[index] = {};
        results_[index].status = NodeStatus::Failed;
        results_[index].message = cannotStartMessage(error);
        ++done_;
        ++failed_;
        reports_.nodeEnded(index, results_[index]);
        return true;
    }

    void take(const NodeEvent& event) {
        if (event.kind == NodeEvent::Kind::SignedOn) {
            signedOn_ = true;
            refusedInARow_.clear();
            return;
        }
        const auto found = std::find_if(running_.begin(), running_.end(), [&](const Running& node) {
            return node.index == event.index;
        });
        if (found == running_.end()) {
            return;  // no node of this run
        }
        const Running node = *found;
        running_.erase(found);
        starved_ = false;
        NodeOutcome& result = results_[node.index];
        if (event.told) {
            result = event.result;
        } else {
            result = {};
            result.status = NodeStatus::Crashed;
            result.message = event.end.signal != 0
                                 ? endedBySignalMessage(event.end.signal)
                                 : endedWithoutResultMessage(event.end.exitStatus);
        }
        // A node that stopped for its time limit; one that ended by itself
        // before it saw the signal keeps its own status.
        if (node.stopping &&
            (result.status == NodeStatus::Interrupted || result.status == NodeStatus::Crashed)) {
            result.status = NodeStatus::TimedOut;
            result.message =
                timedOutMessage(settings_.timeoutSeconds, node.killed, kTimeoutGraceSeconds);
        }
        result.started = node.started;
        result.finished = wallClockSeconds();
        noteSignOn(result);
        ++done_;
        if (result.status != NodeStatus::Ok) {
            ++failed_;
        }
        reports_.nodeEnded(node.index, result);
    }

    // The sign-on gate, for the whole run: two sign-ons refused for the
    // administrator's credentials (a wrong password, or one that changed or
    // expired mid-run) or three refused in a row, whatever their codes,
    // start no more nodes, as a server may lock the ID out after a few
    // failures. A sign-on that succeeds breaks the row.
    void noteSignOn(const NodeOutcome& result) {
        if (!result.signOnRefused || !result.rc) {
            return;
        }
        refusedInARow_.push_back(*result.rc);
        if (refusesTheAdministrator(*result.rc)) {
            credentialRefusals_.push_back(*result.rc);
        }
        const bool credentials = credentialRefusals_.size() >= kCredentialRefusalsThatShut;
        if (gateShut_ || (!credentials && refusedInARow_.size() < kRefusalsInARowThatShut)) {
            return;
        }
        gateShut_ = true;
        clearProgress();
        reports_.startsStopped(signOnsRefusedMessage(
            credentials, credentials ? credentialRefusals_ : refusedInARow_, result.rcText));
    }

    // A node past its time limit is told to stop, so that it signs off and
    // keeps its rows whole; it is killed when it has not ended after the
    // grace.
    void enforceTimeLimit() {
        if (settings_.timeoutSeconds == 0) {
            return;
        }
        const SchedulerClock::time_point now = runner_.now();
        for (Running& node : running_) {
            if (!node.stopping &&
                now - node.since >= std::chrono::seconds(settings_.timeoutSeconds)) {
                runner_.signal(node.index, kTerminateSignal);
                node.stopping = true;
                node.stoppingSince = now;
            } else if (node.stopping && !node.killed &&
                       now - node.stoppingSince >= std::chrono::seconds(kTimeoutGraceSeconds)) {
                runner_.signal(node.index, kKillSignal);
                node.killed = true;
            }
        }
    }

    void passOnInterruption() {
        if (passedOn_) {
            return;
        }
        passedOn_ = true;
        for (const Running& node : running_) {
            if (node.stopping) {
                continue;  // stopping already, for its time limit
            }
            runner_.signal(node.index, runner_.interruption());
        }
    }

    void showProgress() {
        const auto elapsed = runner_.now() - start_;
        runner_.showProgress(
            {done_, count_, running_.size(), failed_, 0,
             static_cast<std::uint64_t>(
                 std::chrono::duration_cast<std::chrono::seconds>(elapsed).count())});
    }

    void clearProgress() { runner_.clearProgress(); }

    std::size_t count_;
    const FleetSettings& settings_;
    NodeRunner& runner_;
    const ScheduleReports& reports_;
    std::vector<NodeOutcome> results_;
    std::vector<Running> running_;
    SchedulerClock::time_point start_;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    bool passedOn_ = false;
    bool starved_ = false;                          // a node waits for descriptors or processes
    bool signedOn_ = false;                         // a node's sign-on has succeeded
    std::vector<std::int16_t> credentialRefusals_;  // the codes of those for the credentials
    std::vector<std::int16_t> refusedInARow_;       // the codes of those since the last success
    bool gateShut_ = false;                         // the gate has shut: no more nodes start
};

}  // namespace

std::vector<NodeOutcome> scheduleNodes(std::size_t count, const FleetSettings& settings,
                                       NodeRunner& runner, const ScheduleReports& reports) {
    Schedule schedule(count, settings, runner, reports);
    schedule.run();
    return schedule.takeResults();
}

}  // namespace nimbrel
