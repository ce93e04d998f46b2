// The policy of a fleet run's nodes: how many run at a time, the sign-on
// gate, each node's time limit and grace, an interruption passed on, and
// the progress shown. The processes themselves stand behind a seam
// (NodeRunner): the fleet's own (node_processes) or a test's fake.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "fleet/fleet_options.h"
#include "fleet/progress_line.h"
#include "survey/node_outcome.h"
#include "system/child_process.h"

namespace nimbrel {

/// The clock of the time limits: one that never goes back.
using SchedulerClock = std::chrono::steady_clock;

/// What a running node did, as the scheduler learns it.
struct NodeEvent {
    enum class Kind {
        SignedOn,  ///< its sign-on succeeded: more nodes may run at once
        Ended,     ///< its process has ended and been reaped
    };
    Kind kind = Kind::Ended;
    std::size_t index = 0;  ///< the node's place in the list
    bool told = false;      ///< Ended: the process sent its outcome whole, in `result`
    NodeOutcome result{};
    ProcessEnd end{};  ///< Ended: how its process ended
};

/// What the scheduler asks of the nodes' processes and of the world
/// around the run.
class NodeRunner {
  public:
    NodeRunner() = default;
    NodeRunner(const NodeRunner&) = delete;
    NodeRunner& operator=(const NodeRunner&) = delete;
    virtual ~NodeRunner() = default;

    /// Starts the process of node `index`: 0, or the error number why it
    /// could not start.
    virtual int start(std::size_t index) = 0;

    /// Sends `signal` to the process of the running node `index`.
    virtual void signal(std::size_t index, int signal) = 0;

    /// Waits at most `most` for a running node to tell something or end,
    /// and appends what happened to `events`; a signal to the fleet cuts
    /// the wait short.
    virtual void wait(std::chrono::milliseconds most, std::vector<NodeEvent>& events) = 0;

    /// The time of the time limits.
    virtual SchedulerClock::time_point now() = 0;

    /// The signal that asked the run to stop, 0 while none has.
    virtual int interruption() = 0;

    /// Shows how far the run has come (the runner counts the objects);
    /// takes it away again.
    virtual void showProgress(const Progress& progress) = 0;
    virtual void clearProgress() = 0;
};

/// What the scheduler tells its caller while the run goes on.
struct ScheduleReports {
    /// Each node that ended, or could not start, as it does, with its
    /// place in the list: what the caller does with it happens before the
    /// next node starts or the run ends.
    std::function<void(std::size_t index, const NodeOutcome& result)> nodeEnded;
    /// Why no more nodes start, for a person, as soon as it is known.
    std::function<void(const std::string& complaint)> startsStopped;
};

/// The nodes 0 to count - 1 of a run, at most settings.jobs at a time and
/// one at a time until a sign-on has succeeded; none more once two sign-ons
/// of the run were refused for the administrator's credentials, or three in
/// a row with any codes (those left are NotStarted). A node past
/// settings.timeoutSeconds gets the terminate signal, and the kill signal
/// when it outlasts the grace. An interruption is passed on to the running
/// nodes once and starts no more (those left are Interrupted). Returns the
/// outcomes in the order of the list.
std::vector<NodeOutcome> scheduleNodes(std::size_t count, const FleetSettings& settings,
                                       NodeRunner& runner, const ScheduleReports& reports);

}  // namespace nimbrel
