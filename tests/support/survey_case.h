// Survey runs of node "quill" as cases of a table.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/library_calls.h"
#include "support/run_case.h"

namespace nimbrel::testing {

/// The administrator that every survey case signs on as.
inline const std::string kSurveyAdmin = "admin id=boss password=s3cret\n";

/// The command lines of a brief and of a verbose survey of node "quill" for
/// all file spaces ("*").
inline const std::vector<std::string> kBriefSurvey = {"quill", "boss", "s3cret", "n", "*"};
inline const std::vector<std::string> kVerboseSurvey = {"quill", "boss", "s3cret", "y", "*"};

/// The expectation "no object query was begun" (an unset RunCase::scans
/// looks at none).
inline const std::vector<std::string> kNoScans = {};

/// The working folder after a survey of "quill": the two detail files with
/// their bytes, none when a run must not create them.
inline Listing quillFiles(const std::string& backupFile = {}, const std::string& archiveFile = {}) {
    return detailFiles("quill", backupFile, archiveFile);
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
