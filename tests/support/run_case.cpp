/*
 * Turns one table case into a run of the program and checks what it left behind. runCase lets the
 * case's prepare hook lay out the folder, then passes the case's settings to runProgram;
 * expectCase compares output, status, signal, the calls taken from the trace, the object queries,
 * the folder listing and chosen files with what the case expects; checkCase ties both to a fresh
 * scratch folder. windowsCases derives the Wine variants of a table. Trace lines are read as an
 * operation name followed by space-separated fields.
 */
#include "support/run_case.h"

#include "support/call_discipline.h"
#include "support/node_summary.h"
#include "support/wine_launch.h"

namespace nimbrel::testing {

namespace fs = std::filesystem;

Listing listFolder(const fs::path& dir) {
    Listing listing;
    for (auto it = fs::recursive_directory_iterator(dir); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = it->path().lexically_relative(dir).generic_string();
        // Only top-level dot entries, the run's own files, are skipped; a dot file inside a
        // subfolder is still listed.
        if (it.depth() == 0 && relative.starts_with(".")) {
            continue;
        }
        // The link test comes first because is_directory follows links, so a link to a folder
        // would otherwise be listed as a folder.
        if (it->is_symlink()) {
            listing[relative] = link(fs::read_symlink(it->path()).string());
        } else if (it->is_directory()) {
            listing[relative] = folder();
        } else if (it->is_fifo()) {
            listing[relative] = fifo();  // reading it would wait for a writer
        } else {
            listing[relative] = file(readFile(it->path()));
        }
    }
    return listing;
}

Listing detailFiles(const std::string& node, const std::string& backup,
                    const std::string& archive) {
    Listing listing;
    // Empty bytes mean the file is absent, so an existing but empty detail file cannot be expected
    // this way.
    if (!backup.empty()) {
        listing["nimbrel_bkup_detail_" + node + ".txt"] = file(backup);
    }
    if (!archive.empty()) {
        listing["nimbrel_arch_detail_" + node + ".txt"] = file(archive);
    }
    return listing;
}

std::vector<std::string> objectQueries(const std::vector<std::string>& trace) {
    std::vector<std::string> scans;
    for (const std::string& line : trace) {
        if (!line.starts_with("hvnBeginQuery ")) {
            continue;
        }
        // Example: "hvnBeginQuery type=1 fs=/home rc=0" gives "backup /home"; without " rc=", rc
        // is npos and substr keeps the rest of the line.
        const std::size_t fs = line.find(" fs=");
        if (fs == std::string::npos) {
            continue;
        }
        // Any type other than 1, or none at all, counts as an archive query.
        const std::string kind =
            line.find(" type=1 ") != std::string::npos ? "backup " : "archive ";
        const std::size_t rc = line.rfind(" rc=");
        scans.push_back(kind + line.substr(fs + 4, rc - fs - 4));
    }
    return scans;
}

Calls libraryCalls(const std::vector<std::string>& trace) {
    Calls calls;
    for (const std::string& op : traceOperations(trace)) {
        if (op != "signal" && op != "block" && op != "mask" && op != "cmdline" && op != "environ") {
            calls.push_back(op);
        }
    }
    return calls;
}

namespace {

// Whether the inventory asks the stand-in for a hook that needs POSIX
// signals or FIFOs (its Windows build refuses such an inventory).
bool needsSignalHooks(const std::string& server) {
    for (const char* directive : {"signal ", "block ", "mask "}) {
        const std::size_t at = server.find(directive);
        // A directive counts only at the start of a line, so the same word inside another line's
        // text does not match.
        if (at != std::string::npos && (at == 0 || server[at - 1] == '\n')) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<RunCase> windowsCases(const std::vector<RunCase>& table) {
    std::vector<RunCase> cases;
    if (!windowsProgramBuilt()) {
        return cases;
    }
    for (const RunCase& c : table) {
        // Under Wine, its server opens files for the program, with its own
        // rights: a test run as root cannot take them from it.
        if (c.linuxOnly || !c.program.empty() || needsSignalHooks(c.server) ||
            c.honourPermissions) {
            continue;
        }
        RunCase windows = c;
        windows.underWine = true;
        cases.push_back(std::move(windows));
    }
    return cases;
}

RunResult runCase(const RunCase& c, const fs::path& dir) {
    if (c.prepare) {
        c.prepare(dir);
    }
    return runProgram(c.args, {.inventory = c.server,
                               .workDir = dir,
                               .environment = c.environment,
                               .stdoutPath = c.stdoutPath,
                               .stdoutState = c.stdoutState,
                               .program = c.program,
                               .underWine = c.underWine,
                               .honourPermissions = c.honourPermissions,
                               .traced = c.traced,
                               .input = c.input});
}

void expectCase(const RunCase& c, const RunResult& run, const fs::path& dir) {
    if (c.console) {
        EXPECT_EQ(run.out, *c.console);
    }
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.signal, c.signal);
    // When a signal must end the run, the status has to be -1, as RunResult gives for any end that
    // is not a normal exit.
    EXPECT_EQ(run.status, c.signal == 0 ? c.status : -1);
    EXPECT_EQ(libraryCalls(run.trace), c.calls);
    // The order rules are checked on every run, even when the case expects no particular calls.
    expectCallDiscipline(libraryCalls(run.trace));
    if (c.trace) {
        EXPECT_EQ(run.trace, *c.trace);
    }
    if (c.scans) {
        EXPECT_EQ(objectQueries(run.trace), *c.scans);
    }
    if (c.folder) {
        EXPECT_EQ(listFolder(dir), *c.folder);
    }
    for (const auto& [name, bytes] : c.files) {
        const std::string written = readFile(dir / name);
        // Only the written side is masked; the case gives its expected node summary bytes already
        // masked.
        EXPECT_EQ(name.ends_with(kNodeSummaryName) ? maskedNodeSummary(written) : written, bytes)
            << name;
    }
}

void checkCase(const RunCase& c) {
    // The scratch folder is removed when dir leaves scope, after expectCase has read it.
    ScratchDir dir;
    const RunResult run = runCase(c, dir.path());
    expectCase(c, run, dir.path());
}

}  // namespace nimbrel::testing
