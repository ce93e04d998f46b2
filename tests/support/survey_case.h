// Survey runs of node "quill" as cases of a table.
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

/// A survey run of node "quill" for all file spaces ("*"): the stand-in's
/// inventory, the mode, the console bytes, the exit status, the library
/// calls, the object queries begun ("backup NAME" or "archive NAME") and the
/// bytes of the detail files, empty when the run must not create the file.
inline RunCase surveyCase(std::string name, std::string server, bool verbose, std::string expected,
                          int status, Calls calls, std::vector<std::string> scans,
                          const std::string& backupFile = {}, const std::string& archiveFile = {}) {
    return {.name = std::move(name),
            .server = std::move(server),
            .args = {"quill", "boss", "s3cret", verbose ? "y" : "n", "*"},
            .console = std::move(expected),
            .status = status,
            .calls = std::move(calls),
            .scans = std::move(scans),
            .folder = detailFiles("quill", backupFile, archiveFile)};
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

}  // namespace nimbrel::testing
