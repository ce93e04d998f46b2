#include "fleet/fleet_run.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    std::string bytes;  // what it has sent so far
};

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
          start_(std::chrono::steady_clock::now()) {}

    void run() {
        while (next_ < nodes_.size() || !running_.empty()) {
            if (interrupted()) {
                passOnInterruption();
            }
            while (!interrupted() && next_ < nodes_.size() && running_.size() < settings_.jobs) {
                start(next_++);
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
    void start(std::size_t index) {
        int ends[2];
        if (::pipe2(std::data(ends), O_CLOEXEC) != 0) {
            results_[index] = {NodeStatus::Failed, -1, -1, -1,
                               std::string("cannot start: ") + std::strerror(errno)};
            ++done_;
            ++failed_;
            return;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::close(ends[0]);
            NodeJob job{&settings_, &password_, &nodes_[index],  version_,
                        argv_,      ends[1],    partPath(index), scanned_};
            runNodeProcess(job);
        }
        ::close(ends[1]);
        if (pid < 0) {
            results_[index] = {NodeStatus::Failed, -1, -1, -1,
                               std::string("cannot start: ") + std::strerror(errno)};
            ::close(ends[0]);
            ++done_;
            ++failed_;
            return;
        }
        // Set here as well as in the process itself, so that a signal passed
        // on right away finds the group.
        ::setpgid(pid, pid);
        running_.push_back({index, pid, ends[0], {}});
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
        writeProgressLine(progressLine(progress));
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
    bool shown_ = false;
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
    watchForInterruption();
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
