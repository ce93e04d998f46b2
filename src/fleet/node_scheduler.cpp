#include "fleet/node_scheduler.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <memory>
#include <new>
#include <vector>

#include "fleet/fleet_messages.h"
#include "fleet/node_process.h"
#include "fleet/outcome_record.h"
#include "fleet/progress_line.h"
#include "survey/interruption.h"
#include "system/descriptor_io.h"
#include "system/process.h"
#include "system/terminal.h"
#include "system/wall_clock.h"

namespace nimbrel {

namespace {

using Clock = std::chrono::steady_clock;

// A node whose process is running.
struct Running {
    std::size_t index;
    int pid;
    int resultFd;
    std::size_t slot;         // its place in gNodeSlots
    std::string bytes;        // what it has sent so far
    std::int64_t started;     // by the wall clock, for the summaries
    Clock::time_point since;  // by a clock that never goes back, for its time limit
    bool stopping = false;    // sent SIGTERM for running past its time limit
    Clock::time_point stoppingSince{};
    bool killed = false;  // sent SIGKILL when it did not end within the grace
};

// The running nodes as the handler of a second signal sees them: a fixed
// store of lock-free atomics, which a handler may read. A slot is taken
// once the node's process exists and given back before it is waited for,
// so that a process ID in it never belongs to a stranger.
struct NodeSlot {
    std::atomic<int> pid{0};
    std::atomic<int> told{0};  // the first signal was passed on to it
};
static_assert(std::atomic<int>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

std::array<NodeSlot, kMaxJobs> gNodeSlots;
std::atomic<int> gFleetPid{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Run by the handler just before a second signal ends the fleet: each node
// that took the first signal takes this one as its second and ends at once
// too; a node not told yet gets SIGTERM, the signal the kernel sends it
// anyway when the fleet is gone, so that it signs off. Only signalProcess, that is kill(2), which
// is
// async-signal-safe.
void endNodesToo(int signal) {
    if (currentProcessId() != gFleetPid.load()) {
        return;  // a node's copy of the fleet's handler: not its nodes
    }
    for (NodeSlot& slot : gNodeSlots) {
        const int pid = slot.pid.load();
        if (pid > 0) {
            signalProcess(pid, slot.told.load() != 0 ? signal : SIGTERM);
        }
    }
}

// A node cannot start for want of descriptors or processes: it may once
// another has ended and given its own back.
bool wantOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == EAGAIN;
}

// One counter for every node's replies, in memory that the nodes'
// processes share with the fleet.
std::atomic<std::uint64_t>* sharedCounter() {
    void* page = sharedWithChildren(sizeof(std::atomic<std::uint64_t>));
    if (page == nullptr) {
        static std::atomic<std::uint64_t> alone{0};
        return &alone;
    }
    return new (page) std::atomic<std::uint64_t>(0);
}

class Fleet {
  public:
    Fleet(const FleetSettings& settings, const std::vector<std::string>& nodes,
          const std::string& password, const LibraryVersion& version, char** argv,
          const NodeEnded& ended)
        : settings_(settings),
          nodes_(nodes),
          password_(password),
          version_(version),
          argv_(argv),
          ended_(ended),
          results_(nodes.size()),
          scanned_(sharedCounter()),
          showProgress_(standardErrorIsTerminal()),
          start_(Clock::now()) {
        if (showProgress_) {
            width_ = standardErrorColumns();
            watchTerminalSize();
        }
    }

    void run() {
        while (next_ < nodes_.size() || !running_.empty()) {
            if (interrupted()) {
                passOnInterruption();
            }
            while (!interrupted() && !refusedAlike_ && !starved_ && next_ < nodes_.size() &&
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
            waitForNodes();
            enforceTimeLimit();
            showProgress();
        }
        // The nodes that never started.
        for (std::size_t i = next_; i < nodes_.size(); ++i) {
            results_[i].status = refusedAlike_ ? NodeStatus::NotStarted : NodeStatus::Interrupted;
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
        int readEnd = -1;
        int writeEnd = -1;
        if (!createPipe(readEnd, writeEnd)) {
            return cannotStart(index, errno);
        }
        // Whatever ends the fleet, SIGKILL included, the kernel tells the
        // node with SIGTERM, so that it signs off and ends instead of
        // surveying for nobody.
        const int pid = forkBoundChild(SIGTERM);
        if (pid == 0) {
            closeDescriptor(readEnd);
            // The other nodes' descriptors are theirs: a node keeps its own
            // few under a low limit on open files.
            for (const Running& other : running_) {
                closeDescriptor(other.resultFd);
            }
            NodeJob job{&settings_, &password_, &nodes_[index], version_,
                        argv_,      writeEnd,   scanned_};
            runNodeProcess(job);
        }
        const int forkError = errno;
        closeDescriptor(writeEnd);
        if (pid < 0) {
            closeDescriptor(readEnd);
            return cannotStart(index, forkError);
        }
        // Set here as well as in the process itself, so that a signal passed
        // on right away finds the group.
        ownProcessGroup(pid);
        std::size_t slot = 0;
        while (gNodeSlots[slot].pid.load() != 0) {
            ++slot;  // fewer nodes run than there are slots
        }
        gNodeSlots[slot].told.store(0);
        gNodeSlots[slot].pid.store(pid);
        running_.push_back({index, pid, readEnd, slot, {}, wallClockSeconds(), Clock::now()});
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
        ended_(index, results_[index]);
        return true;
    }

    // Waits until a node's process has something to say or ends, or a
    // fifth of a second has passed, and takes in what came.
    void waitForNodes() {
        std::vector<int> fds;
        fds.reserve(running_.size());
        for (const Running& node : running_) {
            fds.push_back(node.resultFd);
        }
        std::unique_ptr<bool[]> ready(new bool[fds.size()]());
        if (waitForInput(fds, 200, {ready.get(), fds.size()}) == 0) {
            return;  // the time passed, or a signal came: the caller looks
        }
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (!ready[i]) {
                continue;
            }
            Running& node = running_[i];
            char chunk[4096];
            const std::ptrdiff_t got = readSome(node.resultFd, std::data(chunk), sizeof chunk);
            if (got > 0) {
                node.bytes.append(std::data(chunk), static_cast<std::size_t>(got));
                signedOn_ = signedOn_ || tellsSignedOn(node.bytes);
                continue;
            }
            finish(i);
        }
    }

    // The node's process has closed its end: it is ending, or has ended.
    void finish(std::size_t position) {
        Running node = std::move(running_[position]);
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(position));
        closeDescriptor(node.resultFd);
        gNodeSlots[node.slot].pid.store(0);
        starved_ = false;
        const ProcessEnd end = waitForProcess(node.pid);
        NodeOutcome& result = results_[node.index];
        if (!decodeOutcome(node.bytes, result)) {
            result = {};
            result.status = NodeStatus::Crashed;
            result.message = end.signal != 0 ? endedBySignalMessage(end.signal)
                                             : endedWithoutResultMessage(end.exitStatus);
        }
        // A node that stopped for its time limit; one that ended by itself
        // before it saw the signal keeps its own status.
        if (node.stopping &&
            (result.status == NodeStatus::Interrupted || result.status == NodeStatus::Crashed)) {
            result.status = NodeStatus::TimedOut;
            result.message = timedOutMessage(settings_.timeoutSeconds, node.killed);
        }
        result.started = node.started;
        result.finished = wallClockSeconds();
        noteSignOn(result);
        ++done_;
        if (result.status != NodeStatus::Ok) {
            ++failed_;
        }
        ended_(node.index, result);
    }

    // Until a sign-on has succeeded, the nodes run one at a time: when the
    // first two sign-ons are refused with the same return code, the
    // administrator ID or password is wrong for them all, and no more
    // nodes are started.
    void noteSignOn(const NodeOutcome& result) {
        if (signedOn_ || !result.signOnRefused || !result.rc) {
            return;
        }
        ++signOnsRefused_;
        if (signOnsRefused_ == 1) {
            firstRefusal_ = *result.rc;
        } else if (signOnsRefused_ == 2 && *result.rc == firstRefusal_) {
            refusedAlike_ = true;
            clearProgress();
            reportFleetProblem(signOnsRefusedMessage(*result.rc, result.rcText));
        }
    }

    // A node past its time limit gets SIGTERM, so that it signs off and
    // keeps its rows whole; SIGKILL when it has not ended after the grace.
    void enforceTimeLimit() {
        if (settings_.timeoutSeconds == 0) {
            return;
        }
        const Clock::time_point now = Clock::now();
        for (Running& node : running_) {
            if (!node.stopping &&
                now - node.since >= std::chrono::seconds(settings_.timeoutSeconds)) {
                signalProcess(node.pid, SIGTERM);
                // A second signal to the fleet ends it at once, as it ends
                // the nodes already told to stop.
                gNodeSlots[node.slot].told.store(1);
                node.stopping = true;
                node.stoppingSince = now;
            } else if (node.stopping && !node.killed &&
                       now - node.stoppingSince >= std::chrono::seconds(kTimeoutGraceSeconds)) {
                signalProcess(node.pid, SIGKILL);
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
            signalProcess(node.pid, interruptionSignal());
            gNodeSlots[node.slot].told.store(1);
        }
    }

    void showProgress() {
        if (!showProgress_) {
            return;
        }
        const auto elapsed = Clock::now() - start_;
        const Progress progress{
            done_,
            nodes_.size(),
            running_.size(),
            failed_,
            scanned_->load(std::memory_order_relaxed),
            static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(elapsed).count())};
        if (terminalSizeChanged()) {
            width_ = standardErrorColumns();
        }
        writeProgressLine(progressLine(progress, width_));
        shown_ = true;
    }

    void clearProgress() {
        if (shown_) {
            clearProgressLine();
        }
    }

    const FleetSettings& settings_;
    const std::vector<std::string>& nodes_;
    const std::string& password_;
    LibraryVersion version_;
    char** argv_;
    const NodeEnded& ended_;
    std::vector<NodeOutcome> results_;
    std::vector<Running> running_;
    std::atomic<std::uint64_t>* scanned_;
    bool showProgress_;
    Clock::time_point start_;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    bool passedOn_ = false;
    bool starved_ = false;  // a node waits for descriptors or processes
    bool shown_ = false;
    bool signedOn_ = false;  // a node's sign-on has succeeded
    std::size_t signOnsRefused_ = 0;
    std::int16_t firstRefusal_ = 0;  // the return code of the first refused sign-on
    bool refusedAlike_ = false;      // the first two were refused alike: no more nodes start
    std::size_t width_ = 0;          // the terminal's columns, 0: not known
};

}  // namespace

std::vector<NodeOutcome> surveyNodes(const FleetSettings& settings,
                                     const std::vector<std::string>& nodes,
                                     const std::string& password, const LibraryVersion& version,
                                     char** argv, const NodeEnded& ended) {
    gFleetPid.store(currentProcessId());
    watchForInterruption(endNodesToo);
    Fleet fleet(settings, nodes, password, version, argv, ended);
    fleet.run();
    return fleet.takeResults();
}

}  // namespace nimbrel
