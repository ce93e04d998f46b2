// The run as one JSON document, for programs: the run's facts, the nodes by
// status and the totals, then each node with its file spaces and counts
// (UTF-8; counts as JSON numbers, null where not known).
#pragma once

#include <cstdint>
#include <string>

#include "client/library_version.h"
#include "fleet/run_changes.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// What the document says of the run beyond its record. Text as typed:
/// UTF-8 when it is, otherwise taken as ISO 8859-1.
struct RunFacts {
    LibraryVersion library;
    std::string adminid;
    std::string pattern;
    std::string outputDir;
    std::string compareDir;  ///< empty: no baseline
    unsigned jobs = 0;
    bool verbose = false;
    bool resume = false;
    bool check = false;
    std::uint64_t timeoutSeconds = 0;  ///< 0: no time limit
    /// The runs root that chose the output folder and the baseline; empty:
    /// none, they were given.
    std::string runsRoot;
    unsigned keep = 0;     ///< the complete runs the root keeps; 0: every one
    std::string started;   ///< ISO 8601, UTC
    std::string finished;  ///< ISO 8601, UTC
};

/// The library's version as the outputs write it: "8.1.27.0".
std::string versionText(const LibraryVersion& version);

/// The document of `run`; with the comparison when `changes` is given.
std::string runDocument(const RunRecord& run, const RunFacts& facts,
                        const RunChanges* changes = nullptr);

/// Appends `text` as a JSON string: quotes, backslashes and control
/// characters escaped; bytes that are not UTF-8 taken as ISO 8859-1.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace nimbrel
