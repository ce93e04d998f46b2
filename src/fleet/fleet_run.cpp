#include "fleet/fleet_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "cli/exit_status.h"
#include "fleet/node_process.h"
#include "fleet/node_result.h"
#include "report/failure_messages.h"
#include "report/fleet_names.h"
#include "report/fleet_summary.h"
#include "report/fleet_texts.h"
#include "survey/interruption.h"
#include "text/utf8.h"
#include "text/whole_io.h"

namespace nimbrel {

namespace {

namespace fs = std::filesystem;

constexpr const char* kLockName = ".nimbrel-fleet.lock";
constexpr const char* kPartsFolder = ".nimbrel-fleet-parts";
constexpr const char* kNodeSummaryName = "nimbrel_fleet_nodes.tsv";
constexpr const char* kFileSpaceSummaryName = "nimbrel_fleet_filespaces.tsv";

// A node whose process is running.
struct Running {
    std::size_t index;
    pid_t pid;
    int resultFd;
    std::size_t slot;   // its place in gNodeSlots
    std::string bytes;  // what it has sent so far
};

// The running nodes as the handler of a second signal sees them: a fixed
// store of lock-free atomics, which a handler may read. A slot is taken
// once the node's process exists and given back before it is waited for,
// so that a process ID in it never belongs to a stranger.
struct NodeSlot {
    std::atomic<pid_t> pid{0};
    std::atomic<int> told{0};  // the first signal was passed on to it
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);

std::array<NodeSlot, kMaxJobs> gNodeSlots;
std::atomic<pid_t> gFleetPid{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

// Run by the handler just before a second signal ends the fleet: each node
// that took the first signal takes this one as its second and ends at once
// too; a node not told yet gets SIGTERM, the signal the kernel sends it
// anyway when the fleet is gone, so that it signs off. Only kill(2), which
// is async-signal-safe.
void endNodesToo(int signal) {
    if (::getpid() != gFleetPid.load()) {
        return;  // a node's copy of the fleet's handler: not its nodes
    }
    for (NodeSlot& slot : gNodeSlots) {
        const pid_t pid = slot.pid.load();
        if (pid > 0) {
            ::kill(pid, slot.told.load() != 0 ? signal : SIGTERM);
        }
    }
}

// Set by SIGWINCH: the terminal's width is read again.
volatile std::sig_atomic_t gResized = 0;

extern "C" void noteResize(int /*signal*/) {
    gResized = 1;
}

// The columns of the terminal on standard error, 0 when it does not say.
std::size_t terminalWidth() {
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0) {
        return 0;
    }
    return size.ws_col;
}

// A node cannot start for want of descriptors or processes: it may once
// another has ended and given its own back.
bool wantOfResources(int error) {
    return error == EMFILE || error == ENFILE || error == EAGAIN;
}

std::string partPath(std::size_t index) {
    return std::string(kPartsFolder) + "/" + std::to_string(index) + ".tsv";
}

std::string inFolder(const FleetSettings& settings, const std::string& name) {
    return settings.outputDir + "/" + name;
}

// Creates the output folder when it is missing and takes it for this run;
// -1 with `complaint` when it cannot be used. The lock lasts as long as the
// descriptor: until the process ends.
int takeOutputFolder(const FleetSettings& settings, std::string& complaint) {
    std::error_code error;
    fs::create_directories(settings.outputDir, error);
    if (error) {
        complaint = settings.outputDir + ": " + error.message();
        return -1;
    }
    const std::string lockPath = inFolder(settings, kLockName);
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        complaint = settings.outputDir + ": " + std::strerror(errno);
        return -1;
    }
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    if (::fcntl(fd, F_OFD_SETLK, &whole) != 0 && (errno == EAGAIN || errno == EACCES)) {
        complaint = settings.outputDir + ": in use by another run";
        ::close(fd);
        return -1;
    }
    const std::string parts = inFolder(settings, kPartsFolder);
    fs::remove_all(parts, error);
    if (!fs::create_directory(parts, error) || error) {
        complaint = parts + ": " + (error ? error.message() : "cannot be created");
        ::close(fd);
        return -1;
    }
    return fd;
}

// One counter for every node's replies, in memory that the nodes'
// processes share with the fleet.
std::atomic<std::uint64_t>* sharedCounter() {
    void* page = ::mmap(nullptr, sizeof(std::atomic<std::uint64_t>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) {
        static std::atomic<std::uint64_t> alone{0};
        return &alone;
    }
    return new (page) std::atomic<std::uint64_t>(0);
}

std::string crashMessage(int waitStatus) {
    if (WIFSIGNALED(waitStatus)) {
        const int signal = WTERMSIG(waitStatus);
        return "ended by signal " + std::to_string(signal) + " (" + signalName(signal) + ")";
    }
    return "ended with status " + std::to_string(WEXITSTATUS(waitStatus)) +
           " without telling how its survey went";
}

class Fleet {
  public:
    Fleet(const FleetSettings& settings, const std::vector<std::string>& nodes,
          const std::string& password, const LibraryVersion& version, char** argv)
        : settings_(settings),
          nodes_(nodes),
          password_(password),
          version_(version),
          argv_(argv),
          results_(nodes.size()),
          scanned_(sharedCounter()),
          showProgress_(::isatty(STDERR_FILENO) == 1),
          start_(std::chrono::steady_clock::now()) {
        if (showProgress_) {
            width_ = terminalWidth();
            struct sigaction action {};
            action.sa_handler = noteResize;
            sigemptyset(&action.sa_mask);
            action.sa_flags = SA_RESTART;
            ::sigaction(SIGWINCH, &action, nullptr);
        }
    }

    void run() {
        while (next_ < nodes_.size() || !running_.empty()) {
            if (interrupted()) {
                passOnInterruption();
            }
            while (!interrupted() && !starved_ && next_ < nodes_.size() &&
                   running_.size() < settings_.jobs) {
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
            showProgress();
        }
        // The nodes that never started.
        for (std::size_t i = next_; i < nodes_.size(); ++i) {
            results_[i].status = NodeStatus::Interrupted;
        }
        clearProgress();
    }

    const std::vector<NodeResult>& results() const { return results_; }

  private:
    // Starts the node's process; false when it has to wait for a running
    // node to end first. A node that cannot start with none running fails.
    bool start(std::size_t index) {
        int ends[2];
        if (::pipe2(std::data(ends), O_CLOEXEC) != 0) {
            return cannotStart(index, errno);
        }
        const pid_t fleet = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Whatever ends the fleet, SIGKILL included, the kernel tells
            // the node with SIGTERM, so that it signs off and ends instead
            // of surveying for nobody. A fleet gone before this took effect
            // is seen as another parent.
            if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != fleet) {
                ::_exit(1);
            }
            ::close(ends[0]);
            // The other nodes' descriptors are theirs: a node keeps its own
            // few under a low limit on open files.
            for (const Running& other : running_) {
                ::close(other.resultFd);
            }
            NodeJob job{&settings_, &password_, &nodes_[index],  version_,
                        argv_,      ends[1],    partPath(index), scanned_};
            runNodeProcess(job);
        }
        const int forkError = errno;
        ::close(ends[1]);
        if (pid < 0) {
            ::close(ends[0]);
            return cannotStart(index, forkError);
        }
        // Set here as well as in the process itself, so that a signal passed
        // on right away finds the group.
        ::setpgid(pid, pid);
        std::size_t slot = 0;
        while (gNodeSlots[slot].pid.load() != 0) {
            ++slot;  // fewer nodes run than there are slots
        }
        gNodeSlots[slot].told.store(0);
        gNodeSlots[slot].pid.store(pid);
        running_.push_back({index, pid, ends[0], slot, {}});
        return true;
    }

    bool cannotStart(std::size_t index, int error) {
        if (wantOfResources(error) && !running_.empty()) {
            return false;
        }
        results_[index] = {NodeStatus::Failed, -1, -1, -1,
                           std::string("cannot start: ") + std::strerror(error)};
        ++done_;
        ++failed_;
        return true;
    }

    // Waits until a node's process has something to say or ends, or a
    // fifth of a second has passed, and takes in what came.
    void waitForNodes() {
        std::vector<pollfd> wanted;
        wanted.reserve(running_.size());
        for (const Running& node : running_) {
            wanted.push_back({node.resultFd, POLLIN, 0});
        }
        const int ready = ::poll(wanted.data(), wanted.size(), 200);
        if (ready <= 0) {
            return;  // the time passed, or a signal came: the caller looks
        }
        for (std::size_t i = wanted.size(); i-- > 0;) {
            if (wanted[i].revents == 0) {
                continue;
            }
            Running& node = running_[i];
            char chunk[4096];
            const ssize_t got = ::read(node.resultFd, std::data(chunk), sizeof chunk);
            if (got > 0) {
                node.bytes.append(std::data(chunk), static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            finish(i);
        }
    }

    // The node's process has closed its end: it is ending, or has ended.
    void finish(std::size_t position) {
        Running node = std::move(running_[position]);
        running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(position));
        ::close(node.resultFd);
        gNodeSlots[node.slot].pid.store(0);
        starved_ = false;
        int status = 0;
        while (::waitpid(node.pid, &status, 0) < 0 && errno == EINTR) {
        }
        NodeResult& result = results_[node.index];
        if (!decodeNodeResult(node.bytes, result)) {
            result = {};
            result.status = NodeStatus::Crashed;
            result.message = crashMessage(status);
        }
        ++done_;
        if (result.status != NodeStatus::Ok) {
            ++failed_;
        }
    }

    void passOnInterruption() {
        if (passedOn_) {
            return;
        }
        passedOn_ = true;
        for (const Running& node : running_) {
            ::kill(node.pid, interruptionSignal());
            gNodeSlots[node.slot].told.store(1);
        }
    }

    void showProgress() {
        if (!showProgress_) {
            return;
        }
        const auto elapsed = std::chrono::steady_clock::now() - start_;
        const Progress progress{
            done_,
            nodes_.size(),
            running_.size(),
            failed_,
            scanned_->load(std::memory_order_relaxed),
            static_cast<std::uint64_t>(
                std::chrono::duration_cast<std::chrono::seconds>(elapsed).count())};
        if (gResized != 0) {
            gResized = 0;
            width_ = terminalWidth();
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
    std::vector<NodeResult> results_;
    std::vector<Running> running_;
    std::atomic<std::uint64_t>* scanned_;
    bool showProgress_;
    std::chrono::steady_clock::time_point start_;
    std::size_t next_ = 0;
    std::size_t done_ = 0;
    std::size_t failed_ = 0;
    bool passedOn_ = false;
    bool starved_ = false;  // a node waits for descriptors or processes
    bool shown_ = false;
    std::size_t width_ = 0;  // the terminal's columns, 0: not known
};

// Writes `bytes` to a new file that takes the place of `path` once it is
// whole; false with `complaint` when it cannot.
bool replaceFile(const std::string& path, const std::string& bytes, std::string& complaint) {
    const std::string scratch = path + ".new";
    const int fd = ::open(scratch.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    bool ok = fd >= 0 && writeWhole(fd, bytes);
    int error = ok ? 0 : errno;
    if (fd >= 0 && ::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(scratch.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        ::unlink(scratch.c_str());
        complaint = "cannot write " + path + ": " + std::strerror(error);
    }
    return ok;
}

// Appends a node's rows of the file space summary to `rows`. A node that
// never started, or whose process ended early, has none; false with
// `complaint` when rows that are there cannot be read.
bool appendPart(const std::string& path, std::string& rows, std::string& complaint) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        return true;
    }
    const bool read = fd >= 0 && readWhole(fd, rows);
    if (!read) {
        complaint = "cannot read " + path + ": " + std::strerror(errno);
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return read;
}

// Writes the two summary files and the table; false when an output could
// not be written, each such failure reported on standard error.
bool writeSummaries(const FleetSettings& settings, const std::vector<std::string>& nodes,
                    const std::vector<NodeResult>& results) {
    std::string nodeRows(nodeSummaryHeader());
    std::string fileSpaceRows(fileSpaceSummaryHeader());
    std::string table;
    std::size_t nodeWidth = 5;  // "TOTAL"
    std::vector<std::string> shownNames(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        appendTypedAsUtf8(shownNames[i], nodes[i]);
        nodeWidth = std::max(nodeWidth, tableNameWidth(shownNames[i]));
    }
    nodeWidth = std::min<std::size_t>(nodeWidth, 40);
    appendTableHead(table, nodeWidth);
    std::int64_t fileSpaces = 0;
    std::int64_t backup = 0;
    std::int64_t archive = 0;
    std::size_t failed = 0;
    bool partsLost = false;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const NodeResult& result = results[i];
        // In the same form as the node's name: the file's bytes as typed
        // when they are UTF-8, ISO 8859-1 otherwise.
        std::string report;
        appendTypedAsUtf8(report, reportFileName(safeFileTag(nodes[i])));
        const NodeSummary summary{shownNames[i], result.status,  result.message, result.fileSpaces,
                                  result.backup, result.archive, report};
        appendNodeRow(nodeRows, summary);
        appendTableRow(table, nodeWidth, summary);
        if (std::string complaint;
            !appendPart(inFolder(settings, partPath(i)), fileSpaceRows, complaint)) {
            reportFleetProblem(complaint);
            partsLost = true;
        }
        fileSpaces += std::max<std::int64_t>(result.fileSpaces, 0);
        backup += std::max<std::int64_t>(result.backup, 0);
        archive += std::max<std::int64_t>(result.archive, 0);
        failed += result.status != NodeStatus::Ok ? 1 : 0;
    }
    appendTableTotals(table, nodeWidth, failed, fileSpaces, backup, archive);

    bool ok = !partsLost;
    std::string complaint;
    if (!replaceFile(inFolder(settings, kNodeSummaryName), nodeRows, complaint)) {
        reportFleetProblem(complaint);
        ok = false;
    }
    if (!replaceFile(inFolder(settings, kFileSpaceSummaryName), fileSpaceRows, complaint)) {
        reportFleetProblem(complaint);
        ok = false;
    }
    std::error_code ignored;
    fs::remove_all(inFolder(settings, kPartsFolder), ignored);
    if (!writeStandardOutput(table)) {
        ok = false;
    }
    return ok && failed == 0;
}

}  // namespace

int runFleet(const FleetSettings& settings, const std::vector<std::string>& nodes,
             const std::string& password, const LibraryVersion& version, char** argv) {
    std::string complaint;
    const int lock = takeOutputFolder(settings, complaint);
    if (lock < 0) {
        reportFleetProblem(complaint);
        return kExitRefused;
    }
    gFleetPid.store(::getpid());
    watchForInterruption(endNodesToo);
    Fleet fleet(settings, nodes, password, version, argv);
    fleet.run();
    const bool clean = writeSummaries(settings, nodes, fleet.results());
    ::close(lock);
    if (const int signal = interruptionSignal(); signal != 0) {
        reportInterruption(signal, "nimbrel-fleet");
        endBySignal(signal);
        return 128 + signal;
    }
    return clean ? kExitSuccess : kExitFailure;
}

}  // namespace nimbrel
