#include "fleet_bench.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "child_run.h"
#include "measure.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

constexpr const char* kAdmin = "fleet";
constexpr const char* kPassword = "f1eet";
// Small nodes, so that what is measured is mostly the start, set-up and
// sign-on of each node, where running nodes side by side can gain.
constexpr std::uint64_t kObjectsPerKind = 150;
constexpr int kJobs[] = {1, 2, 4, 8};

std::string nodeName(std::uint64_t index) {
    char name[32];
    std::snprintf(name, sizeof name, "node-%04llu", static_cast<unsigned long long>(index));
    return name;
}

struct FleetFiles {
    std::string inventory;
    std::string nodeList;
    std::vector<std::string> nodes;
};

// One inventory with every node, each one "API:" file space of
// kObjectsPerKind backup and as many archive objects, half DES-56.
// `extra` goes first, a line of its own (a latency for every call).
FleetFiles writeFleet(const std::string& work, std::uint64_t count,
                      std::uint64_t objectsPerKind = kObjectsPerKind,
                      const std::string& extra = "") {
    FleetFiles files{work + "/fleet.inv", work + "/fleet-nodes.txt", {}};
    std::ofstream inv(files.inventory);
    std::ofstream list(files.nodeList);
    inv << extra << "admin id=" << kAdmin << " password=" << kPassword << "\n";
    for (std::uint64_t i = 0; i < count; ++i) {
        files.nodes.push_back(nodeName(i));
        list << files.nodes.back() << "\n";
        inv << "node name=" << files.nodes.back() << "\n"
            << "filespace name=/data type=API:BENCH unicode=1\n";
        for (const char* kind : {"backup", "archive"}) {
            inv << "bulk kind=" << kind << " count=" << objectsPerKind
                << " des=1/2 hl-len=20-60 ll-len=10-40\n";
        }
    }
    return files;
}

struct FleetRow {
    int jobs = 0;  ///< 0: nimbrel, one node after another
    Samples samples;
};

// Every node (or the first `nodes`) by nimbrel in brief mode, one child
// after another: the time of the whole loop and the processor time of all
// its children.
ChildResult runLoop(const FleetPrograms& p, const FleetFiles& files, const std::string& work,
                    std::size_t nodes = SIZE_MAX) {
    ChildResult total;
    total.status = 0;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < std::min(nodes, files.nodes.size()); ++i) {
        const std::string& node = files.nodes[i];
        ChildRun run;
        run.argv = {p.program, node, kAdmin, kPassword, "n", "*"};
        run.inventory = files.inventory;
        run.workDir = work;
        const ChildResult r = runChild(run);
        total.status = total.status != 0 ? total.status : r.status;
        total.cpuSeconds += r.cpuSeconds;
        total.peakKiB = std::max(total.peakKiB, r.peakKiB);
    }
    total.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return total;
}

std::size_t reportsIn(const std::string& dir) {
    std::size_t count = 0;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(dir, ignored)) {
        count += entry.path().filename().string().rfind("nimbrel_report_", 0) == 0 ? 1 : 0;
    }
    return count;
}

// Every node by nimbrel-fleet, `jobs` at a time, each node's report into a
// fresh output folder. A run counts as failed unless every node has its report.
ChildResult runFleet(const FleetPrograms& p, const FleetFiles& files, const std::string& work,
                     int jobs) {
    const std::string out = work + "/fleet-out";
    fs::remove_all(out);
    ChildRun run;
    run.argv = {p.fleet, "--jobs", std::to_string(jobs), "--output-dir", out,
                kAdmin,  "*",      files.nodeList};
    run.inventory = files.inventory;
    run.workDir = work;
    run.environment = {std::string("NIMBREL_PASSWORD=") + kPassword};
    run.stderrPath = work + "/fleet.err";
    ChildResult r = runChild(run);
    if (r.status == 0 && reportsIn(out) != files.nodes.size()) {
        r.status = 1;
    }
    return r;
}

std::string rowName(const FleetRow& row) {
    return row.jobs == 0 ? "nimbrel loop, one node at a time"
                         : "nimbrel-fleet --jobs " + std::to_string(row.jobs);
}

}  // namespace

bool measureFleet(const FleetPrograms& programs, const std::string& work, std::uint64_t nodes,
                  int runs) {
    const FleetFiles files = writeFleet(work, nodes);
    // A fleet run of a few hundred small nodes takes tens of milliseconds,
    // where a moment of load elsewhere weighs most: more rounds for fewer nodes.
    runs *= static_cast<int>(std::max<std::uint64_t>(1, 1000 / nodes));
    std::printf(
        "\nfleet: %s nodes of %s backup and %s archive objects each, half DES-56, in one\n"
        "       inventory; brief; median of %d rounds, each round running every row once;\n"
        "       %ld CPUs online\n",
        grouped(nodes).c_str(), grouped(kObjectsPerKind).c_str(), grouped(kObjectsPerKind).c_str(),
        runs, ::sysconf(_SC_NPROCESSORS_ONLN));

    std::vector<FleetRow> rows(1);
    for (int jobs : kJobs) {
        rows.push_back({jobs, {}});
    }
    bool ok = true;
    // Round by round, so that a burst of load elsewhere falls on every row.
    for (int round = 0; round < runs; ++round) {
        for (FleetRow& row : rows) {
            const ChildResult r = row.jobs == 0 ? runLoop(programs, files, work)
                                                : runFleet(programs, files, work, row.jobs);
            if (r.status != 0) {
                std::printf("!! %s ended with status %d\n", rowName(row).c_str(), r.status);
                ok = false;
            }
            row.samples.add(r);
        }
    }

    const double loopWall = median(rows.front().samples.wall);
    const double count = static_cast<double>(nodes);
    std::printf("%-34s %8s %9s %8s %13s\n", "run", "wall s", "nodes/s", "x loop", "cpu ms/node");
    for (const FleetRow& row : rows) {
        const double wall = median(row.samples.wall);
        std::printf("%-34s %8.3f %9.1f %8.2f %13.2f\n", rowName(row).c_str(), wall, count / wall,
                    loopWall / wall, median(row.samples.cpu) / count * 1e3);
    }
    std::fflush(stdout);
    fs::remove_all(work + "/fleet-out");
    return ok;
}

// The slow server: nodes enough for 32 jobs to matter, each a few dozen
// calls, every call a network round trip away.
constexpr std::uint64_t kSlowNodes = 64;
constexpr std::uint64_t kSlowObjectsPerKind = 20;
constexpr int kSlowJobs[] = {1, 4, 16, 32};

bool measureSlowFleet(const FleetPrograms& programs, const std::string& work,
                      std::uint32_t latencyUs, int runs) {
    const FleetFiles files = writeFleet(work, kSlowNodes, kSlowObjectsPerKind,
                                        "latency us=" + std::to_string(latencyUs) + "\n");
    std::printf(
        "\nslow fleet: %s nodes of %s backup and %s archive objects each, every library call\n"
        "       answered after %s us; brief; median of %d rounds; ideal: the time of one node\n"
        "       alone (nimbrel) times the nodes over the jobs, never less than one node\n",
        grouped(kSlowNodes).c_str(), grouped(kSlowObjectsPerKind).c_str(),
        grouped(kSlowObjectsPerKind).c_str(), grouped(latencyUs).c_str(), runs);
    Samples alone;
    std::vector<FleetRow> rows;
    for (int jobs : kSlowJobs) {
        rows.push_back({jobs, {}});
    }
    bool ok = true;
    for (int round = 0; round < runs; ++round) {
        const ChildResult one = runLoop(programs, files, work, 1);
        ok = ok && one.status == 0;
        alone.add(one);
        for (FleetRow& row : rows) {
            const ChildResult r = runFleet(programs, files, work, row.jobs);
            if (r.status != 0) {
                std::printf("!! %s ended with status %d\n", rowName(row).c_str(), r.status);
                ok = false;
            }
            row.samples.add(r);
        }
    }
    const double node = median(alone.wall);
    std::printf("%-34s %8s %8s %8s %10s\n", "run", "wall s", "ideal s", "x ideal", "peak KiB");
    std::printf("%-34s %8.3f\n", "nimbrel, one node alone", node);
    for (const FleetRow& row : rows) {
        const double wall = median(row.samples.wall);
        const double ideal =
            node * std::max(1.0, static_cast<double>(kSlowNodes) / static_cast<double>(row.jobs));
        std::printf("%-34s %8.3f %8.3f %8.2f %10ld\n", rowName(row).c_str(), wall, ideal,
                    wall / ideal, row.samples.peakKiB);
    }
    std::fflush(stdout);
    fs::remove_all(work + "/fleet-out");
    return ok;
}

}  // namespace bench
