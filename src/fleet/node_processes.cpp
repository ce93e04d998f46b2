#include "fleet/node_processes.h"

#include <array>
#include <atomic>
#include <memory>
#include <new>

#include "fleet/node_process.h"
#include "fleet/outcome_record.h"
#include "survey/interruption.h"
#include "system/child_process.h"
#include "system/descriptor_io.h"
#include "system/process.h"
#include "system/signals.h"
#include "system/terminal.h"
#include "text/status_line.h"

namespace nimbrel {

namespace {

// The running nodes as the handler of a second signal sees them: a fixed
// store of lock-free atomics, which a handler may read. A slot is taken
// once the node's process exists and given back before it is waited for,
// so that a process ID in it never belongs to a stranger.
struct NodeSlot {
    std::atomic<int> pid{0};
    std::atomic<int> told{0};  // a signal was passed on to it
};
static_assert(std::atomic<int>::is_always_lock_free);

std::array<NodeSlot, kMaxJobs> gNodeSlots;
std::atomic<int> gFleetPid{0};

// Run by the handler just before a second signal ends the fleet: each node
// that took the first signal takes this one as its second and ends at once
// too; a node not told yet gets the terminate signal, which the kernel
// sends it anyway when the fleet is gone, so that it signs off. Only
// signalProcess (kill(2)), which is async-signal-safe.
void endNodesToo(int signal) {
    if (currentProcessId() != gFleetPid.load()) {
        return;  // a node's copy of the fleet's handler: not its nodes
    }
    for (NodeSlot& slot : gNodeSlots) {
        const int pid = slot.pid.load();
        if (pid > 0) {
            signalProcess(pid, slot.told.load() != 0 ? signal : kTerminateSignal);
        }
    }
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

// The scheduler's runner of the nodes' processes.
class NodeProcesses final : public NodeRunner {
  public:
    NodeProcesses(const FleetPlan& plan, const std::vector<std::string>& nodes,
                  std::uint64_t objectsExpected)
        : plan_(plan),
          nodes_(nodes),
          objectsExpected_(objectsExpected),
          scanned_(sharedCounter()),
          showProgress_(statusLineOnStandardError()) {}

    // A process left running by a run cut short (by an exception) is given
    // up by the handler first, then ended and reaped by its owner.
    ~NodeProcesses() override {
        for (const Running& node : running_) {
            gNodeSlots[node.slot].pid.store(0);
        }
    }

    NodeProcesses(const NodeProcesses&) = delete;
    NodeProcesses& operator=(const NodeProcesses&) = delete;

    int start(std::size_t index) override {
        // Room first: once the process exists, nothing may fail before it
        // has its place.
        running_.reserve(running_.size() + 1);
        Running node;
        node.index = index;
        Starting starting{this, index};
        // Whatever ends the fleet, SIGKILL included, the kernel tells the
        // node with the terminate signal, so that it signs off and ends
        // instead of surveying for nobody. A group of its own: the
        // terminal's Ctrl-C reaches the fleet alone, which passes it on
        // once, so that each node stops as the program does instead of
        // taking a second signal for an order to end at once.
        if (const int error = node.child.start(kTerminateSignal, runNode, &starting); error != 0) {
            return error;
        }
        std::size_t slot = 0;
        while (gNodeSlots[slot].pid.load() != 0) {
            ++slot;  // fewer nodes run than there are slots
        }
        gNodeSlots[slot].told.store(0);
        gNodeSlots[slot].pid.store(node.child.pid());
        node.slot = slot;
        running_.push_back(std::move(node));
        return 0;
    }

    void signal(std::size_t index, int signal) override {
        for (const Running& node : running_) {
            if (node.index == index) {
                node.child.signal(signal);
                // A second signal to the fleet ends it at once, as it ends
                // the nodes already told to stop.
                gNodeSlots[node.slot].told.store(1);
            }
        }
    }

    // Waits until a node's process has something to say or ends, or the
    // time has passed, and takes in what came.
    void wait(std::chrono::milliseconds most, std::vector<NodeEvent>& events) override {
        std::vector<int> fds;
        fds.reserve(running_.size());
        for (const Running& node : running_) {
            fds.push_back(node.child.reportFd());
        }
        std::unique_ptr<bool[]> ready(new bool[fds.size()]());
        if (waitForInput(fds, static_cast<int>(most.count()), {ready.get(), fds.size()}) == 0) {
            return;  // the time passed, or a signal came: the caller looks
        }
        for (std::size_t i = fds.size(); i-- > 0;) {
            if (!ready[i]) {
                continue;
            }
            Running& node = running_[i];
            const bool more = node.child.readAvailable(node.bytes);
            if (!node.signedOn && tellsSignedOn(node.bytes)) {
                node.signedOn = true;
                events.push_back({.kind = NodeEvent::Kind::SignedOn, .index = node.index});
            }
            if (!more) {
                events.push_back(finish(i));
            }
        }
    }

    SchedulerClock::time_point now() override { return SchedulerClock::now(); }

    int interruption() override { return interruptionSignal(); }

    void showProgress(const Progress& progress) override {
        if (!showProgress_) {
            return;
        }
        Progress shown = progress;
        shown.objectsScanned = scanned_->load(std::memory_order_relaxed);
        shown.objectsExpected = objectsExpected_;
        // Asked anew each time: a terminal may change its width without
        // telling (no SIGWINCH reaches a process outside its session).
        showStatusLine(progressLine(shown, standardErrorColumns()));
    }

    void clearProgress() override { clearStatusLine(); }

  private:
    struct Running {
        std::size_t index = 0;
        ChildProcess child;
        std::size_t slot = 0;   // its place in gNodeSlots
        std::string bytes;      // what it has sent so far
        bool signedOn = false;  // it said that its sign-on succeeded
    };

    // What the new process needs of its starter.
    struct Starting {
        NodeProcesses* processes;
        std::size_t index;
    };

    // In the node's process: the other nodes' descriptors are theirs, and a
    // node keeps its own few under a low limit on open files.
    static void runNode(int reportFd, void* context) {
        const auto* starting = static_cast<const Starting*>(context);
        const NodeProcesses& self = *starting->processes;
        for (const Running& other : self.running_) {
            closeDescriptor(other.child.reportFd());
        }
        const NodeJob job{&self.plan_, &self.nodes_[starting->index], reportFd, self.scanned_};
        runNodeProcess(job);
    }

    // The node's process has closed its end: it is ending, or has ended.
    NodeEvent finish(std::size_t position) {
        Running node = std::move(running_[position]);
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(position));
        gNodeSlots[node.slot].pid.store(0);
        NodeEvent event;
        event.kind = NodeEvent::Kind::Ended;
        event.index = node.index;
        node.child.waitFor(-1, event.end);
        event.told = decodeOutcome(node.bytes, event.result);
        return event;
    }

    const FleetPlan& plan_;
    const std::vector<std::string>& nodes_;
    std::uint64_t objectsExpected_;
    std::vector<Running> running_;
    std::atomic<std::uint64_t>* scanned_;
    bool showProgress_;
};

}  // namespace

std::vector<NodeOutcome> surveyNodes(const FleetPlan& plan, const std::vector<std::string>& nodes,
                                     const ScheduleReports& reports,
                                     std::uint64_t objectsExpected) {
    gFleetPid.store(currentProcessId());
    watchForInterruption(endNodesToo);
    NodeProcesses processes(plan, nodes, objectsExpected);
    return scheduleNodes(nodes.size(), plan.settings, processes, reports);
}

}  // namespace nimbrel
