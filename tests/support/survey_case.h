// One run of the survey of node "quill" as a case of a table: the stand-in
// server, the mode, and everything the run must leave behind, checked at once.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/library_calls.h"
#include "support/program_run.h"
#include "support/run_case.h"

namespace nimbrel::testing {

/// The administrator that every survey case signs on as.
inline const std::string kSurveyAdmin = "admin id=boss password=s3cret\n";

/// A survey run of node "quill" for all file spaces ("*").
struct SurveyCase {
    const char* name;
    std::string server;  ///< inventory of the stand-in
    bool verbose;
    std::string expected;  ///< console bytes
    int status;
    Calls calls;
    /// The object queries begun, in order: "backup NAME" or "archive NAME".
    std::vector<std::string> scans;
    /// Bytes of the detail files; empty when the run must not create the file.
    std::string backupFile = {};
    std::string archiveFile = {};
};

inline void PrintTo(const SurveyCase& c, std::ostream* os) {
    *os << c.name;
}

/// The object queries of a run that scanned each of `fsNames` in full.
inline std::vector<std::string> scansOf(const std::vector<std::string>& fsNames) {
    std::vector<std::string> scans;
    for (const std::string& name : fsNames) {
        scans.push_back("backup " + name);
        scans.push_back("archive " + name);
    }
    return scans;
}

/// Runs the case and checks the console bytes, the library calls, the
/// object queries, the exit status and the detail files.
inline void checkSurveyRun(const SurveyCase& c) {
    namespace fs = std::filesystem;
    ScratchDir dir;
    RunResult run = runProgram({"quill", "boss", "s3cret", c.verbose ? "y" : "n", "*"},
                               {.inventory = c.server, .workDir = dir.path()});
    EXPECT_EQ(run.out, c.expected);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(traceOperations(run.trace), c.calls);
    EXPECT_EQ(objectQueries(run.trace), c.scans);
    const fs::path backup = dir.path() / "nimbrel_bkup_detail_quill.txt";
    const fs::path archive = dir.path() / "nimbrel_arch_detail_quill.txt";
    EXPECT_EQ(fs::exists(backup), !c.backupFile.empty());
    EXPECT_EQ(fs::exists(archive), !c.archiveFile.empty());
    EXPECT_EQ(readFile(backup), c.backupFile);
    EXPECT_EQ(readFile(archive), c.archiveFile);
}

}  // namespace nimbrel::testing
