// The benchmark of nimbrel against the floor (see floor_driver.cpp): for each
// size N, an inventory of one "API:" file space with N backup and N archive
// objects, half of them DES-56, runs in brief and in verbose mode, each run
// alternating with the floor's; then instruction counts from callgrind for
// one N; then the targets; then the fleet figure (see fleet_bench.h).
//
// Settings, from the environment:
//   BENCH_MAX_N        largest N (default 10000000); N runs over 10^4, 10^5, ... up to it
//   BENCH_RUNS         runs of each measurement, of which the median counts (default 5);
//                      below N=250000, 250000/N times as many, as those runs take
//                      milliseconds and a moment of load elsewhere weighs on them most
//   BENCH_CALLGRIND_N  N of the callgrind runs (default 100000, at most BENCH_MAX_N; 0: none)
//   BENCH_DIR          where the scratch folder goes (default /dev/shm, a tmpfs)
//   BENCH_FLEET_NODES  nodes of the fleet figure (default 200; 0: none), each run
//                      BENCH_RUNS times
//   BENCH_SLOW_US      latency of every call in the slow fleet figure, in microseconds
//                      (default 1000; 0: none), each row BENCH_RUNS times
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "callgrind_count.h"
#include "child_run.h"
#include "fleet_bench.h"
#include "measure.h"

namespace bench {

namespace {

namespace fs = std::filesystem;

// The node name, admin id and password written into every inventory and passed on every command
// line of the program and the floor. The detail file names in verboseOutput are built from kNode,
// but measure spells "benchnode" out in full, so those names must change together with kNode.
constexpr const char* kNode = "benchnode";
constexpr const char* kAdmin = "bench";
constexpr const char* kPassword = "b3nch";

// The targets the program is held to: its time and, steadier, its
// instructions per object, each over the floor's.
constexpr double kVerboseRatio = 1.2;
constexpr double kBriefRatio = 1.05;
constexpr double kVerboseInstructionRatio = 1.10;
constexpr double kBriefInstructionRatio = 1.03;
// Memory targets on the program's peak resident size: from the smallest N to the largest N of one
// mode it may grow by at most kGrowthKiB, and it must stay under kPeakKiB at every N. The verdict
// texts in printTargets spell 1024 and 8192 out literally.
constexpr long kGrowthKiB = 1024;
constexpr long kPeakKiB = 8 * 1024;

// The defaults here match the header comment; settingsFromEnvironment overrides each of them from
// its environment variable.
struct Settings {
    std::uint64_t maxN = 10'000'000;
    int runs = 5;
    std::uint64_t callgrindN = 100'000;
    std::string dir = "/dev/shm";
    std::uint64_t fleetNodes = 200;
    std::uint64_t slowLatencyUs = 1000;
};

// N and runs are raised to at least 1, and callgrindN is capped at maxN, so it never profiles a
// size larger than the largest one timed. The slow latency is capped at 10,000,000 us, which keeps
// the uint32 cast in main lossless. An empty BENCH_DIR counts as unset. Without it, a machine that
// has no /dev/shm falls back to the system's temporary directory.
Settings settingsFromEnvironment() {
    Settings s;
    s.maxN = std::max<std::uint64_t>(envNumber("BENCH_MAX_N", s.maxN), 1);
    s.runs = static_cast<int>(std::max<std::uint64_t>(envNumber("BENCH_RUNS", 5), 1));
    s.callgrindN = std::min(envNumber("BENCH_CALLGRIND_N", s.callgrindN), s.maxN);
    s.fleetNodes = envNumber("BENCH_FLEET_NODES", s.fleetNodes);
    s.slowLatencyUs =
        std::min<std::uint64_t>(envNumber("BENCH_SLOW_US", s.slowLatencyUs), 10'000'000);
    if (const char* dir = std::getenv("BENCH_DIR"); dir != nullptr && *dir != '\0') {
        s.dir = dir;
    } else if (!fs::is_directory(s.dir)) {
        s.dir = fs::temp_directory_path().string();
    }
    return s;
}

// The key is matched as a prefix of the line. The value starts two characters past the first ':',
// which skips the colon and the one space after it, as in "model name\t: ...". A file that cannot
// be read, or that has no matching line, gives "unknown".
std::string firstLineWith(const char* path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(key, 0) == 0) {
            return line.substr(line.find(':') + 2);
        }
    }
    return "unknown";
}

// Takes the first two fields of /proc/loadavg, the 1-minute and 5-minute averages. If the file
// cannot be read, both fields come out empty.
std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    std::string five;
    in >> one >> five;
    return one + " (1 min), " + five + " (5 min)";
}

// The "runs" text restates the scaling that main applies; keep the two in step.
void printMachine(const Settings& s, const std::string& work) {
    std::printf("nimbrel benchmark\n");
    std::printf("machine:  %s, %ld CPUs online\n",
                firstLineWith("/proc/cpuinfo", "model name").c_str(),
                ::sysconf(_SC_NPROCESSORS_ONLN));
    std::printf("build:    %s, %s\n", BENCH_BUILD_TYPE, BENCH_COMPILER);
    std::printf("load:     %s at the start\n", loadAverage().c_str());
    std::printf(
        "runs:     median of %d (below N=250,000: 250,000/N times as many), each run of\n"
        "          nimbrel next to one of the floor; N backup and N archive objects in one\n"
        "          \"API:\" file space, half DES-56, names of 20-60 (high) and 10-40 (low)\n"
        "          characters\n",
        s.runs);
    std::printf("output:   console to /dev/null, detail files in %s\n\n", work.c_str());
}

// Writes one inventory file per N, reused by every run of that N and rewritten by profile. Each
// kind gets a bulk line of n objects, so the file holds 2n objects in all; for example, N=10,000
// gives 20,000.
std::string writeInventory(const std::string& work, std::uint64_t n) {
    std::string path = work + "/objects-" + std::to_string(n) + ".inv";
    std::ofstream out(path);
    out << "admin id=" << kAdmin << " password=" << kPassword << "\n"
        << "node name=" << kNode << "\n"
        << "filespace name=/bench type=API:BENCH unicode=1\n";
    for (const char* kind : {"backup", "archive"}) {
        out << "bulk kind=" << kind << " count=" << n << " des=1/2 hl-len=20-60 ll-len=10-40\n";
    }
    return path;
}

// One mode at one N. The program and floor samples are filled by alternating runs. outputBytes is
// set only for the verbose row: the console bytes plus both detail files, taken from the counting
// run.
struct Row {
    std::uint64_t n = 0;
    bool verbose = false;
    Samples program;
    Samples floor;
    double outputBytes = 0;
};

// For example, a median of 0.42 s for the program over 0.40 s for the floor gives 1.05, which just
// meets the brief target.
double ratio(const Row& row) {
    return median(row.program.wall) / median(row.floor.wall);
}

double target(const Row& row) {
    return row.verbose ? kVerboseRatio : kBriefRatio;
}

// Set by a failed child, a missing profile or a failing fleet figure, and it makes main return 1.
// Missed targets never set it.
bool failedRun = false;

// Only reports the failure; the caller still adds that run's sample to its row.
void check(const ChildResult& r, const char* what, std::uint64_t n) {
    if (r.status != 0) {
        std::printf("!! %s with N=%s ended with status %d\n", what, grouped(n).c_str(), r.status);
        failedRun = true;
    }
}

struct Programs {
    std::string program;
    std::string floor;
};

// countStdout stays false here, so the child's console goes to /dev/null unless the caller changes
// it.
ChildRun childRun(std::vector<std::string> argv, const std::string& inv, const std::string& work) {
    ChildRun run;
    run.argv = std::move(argv);
    run.inventory = inv;
    run.workDir = work;
    return run;
}

ChildRun programRun(const Programs& p, const std::string& inv, const std::string& work,
                    bool verbose) {
    return childRun({p.program, kNode, kAdmin, kPassword, verbose ? "y" : "n", "*"}, inv, work);
}

// The floor gets the total object count and the DES-56 count: 2n and 2 * ceil(n/2). For n=10,001
// these are 20,002 and 10,002. With bytes, it also gets the console size and then a path and a
// size for the backup and the archive output. This needs bytes to hold the three entries that
// verboseOutput returns.
ChildRun floorRun(const Programs& p, const std::string& inv, const std::string& work,
                  std::uint64_t n, const std::vector<std::uint64_t>* bytes) {
    ChildRun run = childRun({p.floor, kNode, kAdmin, kPassword, std::to_string(2 * n),
                             std::to_string(2 * ((n + 1) / 2))},
                            inv, work);
    if (bytes != nullptr) {
        run.argv.insert(run.argv.end(), {std::to_string((*bytes)[0]), work + "/floor_bkup.txt",
                                         std::to_string((*bytes)[1]), work + "/floor_arch.txt",
                                         std::to_string((*bytes)[2])});
    }
    return run;
}

// The error_code overload returns (uintmax_t)-1 instead of throwing, so a missing file counts as 0
// bytes.
std::uint64_t fileSize(const std::string& path) {
    std::error_code ignored;
    std::uintmax_t size = fs::file_size(path, ignored);
    return size == static_cast<std::uintmax_t>(-1) ? 0 : size;
}

// The bytes a verbose run puts out: console, backup file, archive file. The
// run also checks the program's totals against the inventory.
std::vector<std::uint64_t> verboseOutput(const Programs& p, const std::string& inv,
                                         const std::string& work, std::uint64_t n) {
    ChildRun run = programRun(p, inv, work, true);
    run.countStdout = true;
    ChildResult r = runChild(run);
    check(r, "the counting run", n);
    // Each kind has n objects, of which (n+1)/2 are DES-56; for n=10,001 the line must read 5001.
    // Only stdoutTail is searched, so this line must appear within the last few KiB of the output.
    std::string totals = "Total DES-56 Encrypted Archive files : " + std::to_string((n + 1) / 2);
    if (r.stdoutTail.find(totals) == std::string::npos) {
        std::printf("!! the verbose run with N=%s did not count %s\n", grouped(n).c_str(),
                    totals.c_str());
        failedRun = true;
    }
    std::string node = kNode;
    return {r.stdoutBytes, fileSize(work + "/nimbrel_bkup_detail_" + node + ".txt"),
            fileSize(work + "/nimbrel_arch_detail_" + node + ".txt")};
}

void printHeading() {
    std::printf("%12s %-8s %12s %8s %13s %6s %7s %9s %9s %9s\n", "N", "mode", "objects/s", "ns/obj",
                "floor ns/obj", "ratio", "target", "cpu ratio", "peak KiB", "out B/obj");
}

// Everything is per object, that is, over 2n. For example, N=10,000 with a median wall time of
// 0.01 s prints 2,000,000 objects/s and 500 ns/obj. The cpu ratio compares medians of user plus
// system time.
void printRow(const Row& row) {
    const double objects = 2.0 * static_cast<double>(row.n);
    const double wall = median(row.program.wall);
    char out[32] = "-";
    if (row.verbose) {
        std::snprintf(out, sizeof out, "%.1f", row.outputBytes / objects);
    }
    std::printf("%12s %-8s %12s %8.1f %13.1f %6.2f %7.2f %9.2f %9s %9s\n", grouped(row.n).c_str(),
                row.verbose ? "verbose" : "brief",
                grouped(static_cast<std::uint64_t>(objects / wall)).c_str(), wall / objects * 1e9,
                median(row.floor.wall) / objects * 1e9, ratio(row), target(row),
                median(row.program.cpu) / median(row.floor.cpu),
                grouped(static_cast<std::uint64_t>(row.program.peakKiB)).c_str(), out);
    // Flushes each row, so it appears while the larger N are still running.
    std::fflush(stdout);
}

// Both modes of one N, each run of the program next to a run of the floor so
// that a burst of load elsewhere falls on both.
std::vector<Row> measure(const Programs& p, const std::string& work, std::uint64_t n, int runs) {
    const std::string inv = writeInventory(work, n);
    Row brief{n, false, {}, {}, 0};
    Row verbose{n, true, {}, {}, 0};
    // The counting run is made once, before the timed loop, and is never sampled. Its console goes
    // through a pipe. Its three sizes also feed the floor's runs with output.
    const std::vector<std::uint64_t> bytes = verboseOutput(p, inv, work, n);
    for (std::uint64_t b : bytes) {
        verbose.outputBytes += static_cast<double>(b);
    }
    // The order is program brief, floor, program verbose, floor with output. This keeps each
    // program run next to the floor run it is compared with.
    for (int i = 0; i < runs; ++i) {
        ChildResult r = runChild(programRun(p, inv, work, false));
        check(r, "nimbrel brief", n);
        brief.program.add(r);
        r = runChild(floorRun(p, inv, work, n, nullptr));
        check(r, "the floor", n);
        brief.floor.add(r);
        r = runChild(programRun(p, inv, work, true));
        check(r, "nimbrel verbose", n);
        verbose.program.add(r);
        r = runChild(floorRun(p, inv, work, n, &bytes));
        check(r, "the floor with output", n);
        verbose.floor.add(r);
    }
    // The detail files are removed only after all runs; every run of this N writes them again.
    for (const char* name :
         {"/nimbrel_bkup_detail_benchnode.txt", "/nimbrel_arch_detail_benchnode.txt",
          "/floor_bkup.txt", "/floor_arch.txt"}) {
        fs::remove(work + name);
    }
    printRow(brief);
    printRow(verbose);
    return {brief, verbose};
}

// Splits PATH on ':'. The condition start <= size also tries the last segment. For "/usr/bin:/bin"
// it tries /usr/bin/valgrind, then /bin/valgrind, then stops at start=14. An unset or empty PATH
// tries "/name" once.
bool onPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = std::min(dirs.find(':', start), dirs.size());
        std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The counts are per object. what doubles as a key: printTargets picks rows by the exact names
// "floor" and "nimbrel verbose" and by the prefix "nimbrel".
struct Profile {
    const char* what;
    double total = 0;
    double library = 0;
};

// Instructions per object of the program in both modes and of the floor; the
// library's part is everything spent inside hvnGetNextQObj.
std::vector<Profile> profile(const Programs& p, const std::string& work, std::uint64_t n) {
    const std::string inv = writeInventory(work, n);
    std::vector<std::pair<const char*, ChildRun>> runs = {
        {"nimbrel brief", programRun(p, inv, work, false)},
        {"nimbrel verbose", programRun(p, inv, work, true)},
        {"floor", floorRun(p, inv, work, n, nullptr)},
    };
    std::vector<Profile> result;
    int index = 0;
    for (auto& [what, run] : runs) {
        const std::string out = work + "/callgrind-" + std::to_string(index++) + ".out";
        // valgrind is found through env on PATH, the same lookup onPath checked. Each run writes
        // its own numbered profile. Its log is kept only when the profile cannot be read.
        run.argv.insert(run.argv.begin(), {"/usr/bin/env", "valgrind", "--tool=callgrind",
                                           "--callgrind-out-file=" + out});
        run.stderrPath = out + ".log";
        ChildResult r = runChild(run);
        check(r, what, n);
        std::optional<InstructionCount> count = readCallgrindProfile(out, "hvnGetNextQObj");
        if (!count) {
            std::printf("!! no callgrind profile for %s (see %s.log)\n", what, out.c_str());
            failedRun = true;
            continue;
        }
        const double objects = 2.0 * static_cast<double>(n);
        // library is the inclusive cost of every call of hvnGetNextQObj made from outside it. The
        // rest, total minus library, is shown as the caller's own.
        result.push_back({what, static_cast<double>(count->total) / objects,
                          static_cast<double>(count->inFunction) / objects});
        fs::remove(out);
        fs::remove(out + ".log");
    }
    std::printf(
        "\ninstructions per object (callgrind, N=%s; in the process only: the\n"
        "kernel's work of writing the output is not counted):\n",
        grouped(n).c_str());
    std::printf("%-16s %10s %10s %18s %18s\n", "run", "total", "x floor", "library replies",
                "the caller's own");
    // Picks the floor's total by name for the "x floor" column.
    double floorTotal = 0;
    for (const Profile& prof : result) {
        floorTotal = std::string_view(prof.what) == "floor" ? prof.total : floorTotal;
    }
    for (const Profile& prof : result) {
        std::printf("%-16s %10.0f %10.2f %18.0f %18.0f\n", prof.what, prof.total,
                    prof.total / floorTotal, prof.library, prof.total - prof.library);
    }
    return result;
}

// Prints met or MISSED. No caller uses the result, so a missed target leaves the exit status
// alone.
bool verdict(bool ok, const std::string& text) {
    std::printf("  %-6s %s\n", ok ? "met" : "MISSED", text.c_str());
    return ok;
}

void printTargets(const std::vector<Row>& rows, const std::vector<Profile>& profiles) {
    std::printf("\ntargets:\n");
    for (const Row& row : rows) {
        char text[160];
        std::snprintf(text, sizeof text, "%s, N=%s: %.2f x the floor%s (at most %.2f)",
                      row.verbose ? "verbose" : "brief", grouped(row.n).c_str(), ratio(row),
                      row.verbose ? " with output" : " without output", target(row));
        verdict(ratio(row) <= target(row), text);
    }
    // Rows are in ascending N, so first and last are the smallest and largest N of the mode. For
    // example, peaks of 3,000 KiB at 10^4 and 3,600 KiB at 10^7 grow by 600, which meets the 1024
    // target.
    for (bool verbose : {false, true}) {
        const Row* first = nullptr;
        const Row* last = nullptr;
        long highest = 0;
        for (const Row& row : rows) {
            if (row.verbose == verbose) {
                first = first != nullptr ? first : &row;
                last = &row;
                highest = std::max(highest, row.program.peakKiB);
            }
        }
        if (first == nullptr) {
            continue;
        }
        const char* mode = verbose ? "verbose" : "brief";
        verdict(last->program.peakKiB - first->program.peakKiB <= kGrowthKiB,
                std::string(mode) + " peak memory, N=" + grouped(last->n) +
                    " over N=" + grouped(first->n) + ": " +
                    std::to_string(last->program.peakKiB - first->program.peakKiB) +
                    " KiB (at most 1024)");
        verdict(highest < kPeakKiB, std::string(mode) + " peak memory: " + std::to_string(highest) +
                                        " KiB (under 8192)");
    }
    double floorInstructions = 0;
    for (const Profile& prof : profiles) {
        floorInstructions = std::string_view(prof.what) == "floor" ? prof.total : floorInstructions;
    }
    for (const Profile& prof : profiles) {
        const std::string_view what = prof.what;
        // Instruction targets are judged only when a floor profile was read.
        if (floorInstructions > 0 && what != "floor") {
            const double limit =
                what == "nimbrel verbose" ? kVerboseInstructionRatio : kBriefInstructionRatio;
            char text[160];
            std::snprintf(text, sizeof text, "%s: %.2f x the floor's instructions (at most %.2f)",
                          prof.what, prof.total / floorInstructions, limit);
            verdict(prof.total / floorInstructions <= limit, text);
        }
    }
    // Holds each nimbrel profile to spending fewer instructions inside the library than in its own
    // handling of the replies.
    for (const Profile& prof : profiles) {
        if (std::string(prof.what).rfind("nimbrel", 0) == 0) {
            char text[160];
            std::snprintf(text, sizeof text,
                          "%s: the library's reply, %.0f instructions, costs less than the "
                          "program's handling of it, %.0f",
                          prof.what, prof.library, prof.total - prof.library);
            verdict(prof.library < prof.total - prof.library, text);
        }
    }
}

}  // namespace

}  // namespace bench

int main() {
    using namespace bench;
    const Settings settings = settingsFromEnvironment();
    std::string pattern = settings.dir + "/nimbrel-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so afterwards pattern holds the new folder's name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        return 1;
    }
    const std::string work = pattern;
    const Programs programs = {NIMBREL_PROGRAM, BENCH_FLOOR};
    printMachine(settings, work);

    // Makes the powers of ten from 10^4 that lie strictly below maxN, then maxN itself. For
    // example, maxN=300,000 gives 10,000, 100,000 and 300,000, and maxN=5,000 gives only 5,000.
    std::vector<std::uint64_t> sizes;
    for (std::uint64_t n = 10'000; n < settings.maxN; n *= 10) {
        sizes.push_back(n);
    }
    sizes.push_back(settings.maxN);

    printHeading();
    std::vector<Row> rows;
    for (std::uint64_t n : sizes) {
        // For example, with 5 runs: N=10,000 gets 5 * 25 = 125 runs, N=100,000 gets 10, and any N
        // over 250,000 gets 5, since there the integer quotient is 0 and is raised to 1.
        const int runs = settings.runs * static_cast<int>(std::max<std::uint64_t>(1, 250'000 / n));
        for (Row& row : measure(programs, work, n, runs)) {
            rows.push_back(std::move(row));
        }
    }

    std::vector<Profile> profiles;
    // Profiling comes after all timing, so valgrind's slow runs never overlap a measurement.
    if (settings.callgrindN == 0) {
        std::printf("\ncallgrind: skipped (BENCH_CALLGRIND_N=0)\n");
    } else if (!bench::onPath("valgrind")) {
        std::printf("\ncallgrind: skipped, valgrind is not installed\n");
    } else {
        profiles = profile(programs, work, settings.callgrindN);
    }

    printTargets(rows, profiles);

    if (settings.fleetNodes == 0) {
        std::printf("\nfleet: skipped (BENCH_FLEET_NODES=0)\n");
    } else if (!measureFleet({NIMBREL_PROGRAM, NIMBREL_FLEET_PROGRAM}, work, settings.fleetNodes,
                             settings.runs)) {
        failedRun = true;
    }
    if (settings.slowLatencyUs == 0) {
        std::printf("\nslow fleet: skipped (BENCH_SLOW_US=0)\n");
    } else if (!measureSlowFleet({NIMBREL_PROGRAM, NIMBREL_FLEET_PROGRAM}, work,
                                 static_cast<std::uint32_t>(settings.slowLatencyUs),
                                 settings.runs)) {
        failedRun = true;
    }
    std::printf("\nload:     %s at the end\n", loadAverage().c_str());
    // Removes the scratch folder with everything left in it, inventories included.
    std::filesystem::remove_all(work);
    return failedRun ? 1 : 0;
}
