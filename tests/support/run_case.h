// One run of the program as a case of a table: how it is run and everything
// it must leave behind, checked at once. Every parameterised end-to-end test
// takes its cases in this record, prints them with its PrintTo and names
// them with CaseName.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/library_calls.h"
#include "support/program_run.h"

namespace nimbrel::testing {

/// What a folder holds: each entry's path (relative, "/" between folders)
/// and what it is, a regular file with its bytes, a folder, a link or a FIFO.
using Listing = std::map<std::string, std::string>;

inline std::string file(const std::string& bytes) {
    return "file: " + bytes;
}
inline std::string folder() {
    return "folder";
}
inline std::string link(const std::string& target) {
    return "link to " + target;
}
inline std::string fifo() {
    return "fifo";
}

/// The two detail files of `node` as a folder listing shows them, with
/// their bytes; a file whose bytes are empty is not there at all.
Listing detailFiles(const std::string& node, const std::string& backup, const std::string& archive);

/// Everything in `dir` but the run's own dot files (console, trace, server).
Listing listFolder(const std::filesystem::path& dir);

/// The object queries that a trace shows begun, in order: "backup NAME" or
/// "archive NAME". The file space name is the trace's text after "fs=",
/// which stays bare for plain names.
std::vector<std::string> objectQueries(const std::vector<std::string>& trace);

struct RunCase {
    std::string name;

    // The run.
    std::string server = {};  ///< inventory of the stand-in; empty: the built-in demo
    std::vector<std::string> args = {};
    std::vector<std::string> environment = {};  ///< NAME=VALUE settings for the run
    /// Lays out the working folder before the run.
    std::function<void(const std::filesystem::path&)> prepare = {};
    bool honourPermissions = false;  ///< permission bits stop the program even as root
    std::string stdoutPath =
        {};  ///< standard output into this file (relative: in the run's folder); empty: captured
    StdoutState stdoutState = StdoutState::File;
    std::filesystem::path program = {};  ///< empty: the program of this build
    /// The program under test: nimbrel.exe under Wine instead of the Linux
    /// program (set by windowsCases, not in a table).
    bool underWine = false;
    /// The case needs what Linux has and Windows lacks (a FIFO, a limit, a
    /// signal, a process group, file names that differ in case alone):
    /// windowsCases leaves it out.
    bool linuxOnly = false;
    std::optional<std::string> input = {};  ///< standard input's bytes
    /// False for runs of several processes, whose calls share one trace and
    /// so cannot be held to the order rules of one run.
    bool traced = true;

    // What the run must leave behind.
    std::optional<std::string> console = {};  ///< standard output's bytes; unset: not looked at
    std::string err = {};                     ///< standard error's bytes
    int status = 0;  ///< the exit status; not looked at when a signal is to end the run
    int signal = 0;  ///< the signal that must end the process; 0: it must exit
    /// The library calls by operation name, without the lines that the
    /// stand-in's hooks add to its trace (signals raised, waits, what the
    /// process list and the environment show).
    Calls calls = {};
    /// The stand-in's trace line by line, with arguments and answers.
    std::optional<std::vector<std::string>> trace = {};
    /// The object queries begun, in order (as objectQueries gives them).
    std::optional<std::vector<std::string>> scans = {};
    /// What the working folder holds after the run (as listFolder gives it).
    std::optional<Listing> folder = {};
    /// Some files of the working folder after the run, with their bytes; a
    /// node summary's times masked (see maskedNodeSummary).
    std::map<std::string, std::string> files = {};
};

/// `c`, marked as a case for the Linux program alone.
inline RunCase linuxOnly(RunCase c) {
    c.linuxOnly = true;
    return c;
}

inline void PrintTo(const RunCase& c, std::ostream* os) {
    *os << c.name;
}

/// The library calls of a trace by operation name, without the lines of
/// the stand-in's hooks (signal, block, mask, cmdline, environ).
Calls libraryCalls(const std::vector<std::string>& trace);

/// The cases of `table` that nimbrel.exe runs under Wine, each set to run
/// it: all but those that need Linux (`linuxOnly`, a stand-in hook of
/// signals, FIFOs or masks, another program, permission bits that stop even
/// root); none when the Windows build is not there. Their bytes, calls and statuses are expected as
/// they are of the Linux program.
std::vector<RunCase> windowsCases(const std::vector<RunCase>& table);

/// Lays out `dir` and runs the case's program there.
RunResult runCase(const RunCase& c, const std::filesystem::path& dir);

/// Checks all that the case expects of `run`, which ran in `dir`; the call
/// order rules of every run among them.
void expectCase(const RunCase& c, const RunResult& run, const std::filesystem::path& dir);

/// Runs the case in a scratch folder and checks it.
void checkCase(const RunCase& c);

}  // namespace nimbrel::testing
