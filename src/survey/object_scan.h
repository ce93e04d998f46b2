// The backup and archive scans of one file space.
#pragma once

#include <atomic>
#include <cstdint>
#include <string_view>

#include "client/library_types.h"
#include "client/object_query.h"
#include "report/detail_files.h"
#include "report/object_report.h"
#include "survey/node_outcome.h"
#include "survey/step_result.h"
#include "survey/survey_options.h"
#include "text/output.h"

namespace nimbrel {

/// Where the scans keep what they reuse from one query to the next: the
/// query's records and the names of the object being reported. One serves a
/// whole run.
struct ScanStorage {
    ObjectQuery query;
    ObjectReport report;
    /// Raised as replies arrive, when given (see SurveyOptions).
    std::atomic<std::uint64_t>* objectsScanned = nullptr;
    /// With `objectsScanned`: the replies this run has added to it; others
    /// may add to the shared count as well.
    std::uint64_t scannedInRun = 0;
    /// With `objectsScanned`: told of the count each time it is raised.
    ScanWatch watch = {};
    /// The file space being scanned, for `watch`.
    std::u16string_view fileSpace = {};
};

/// Runs the backup scan and then the archive scan of the file space `fsName`:
/// counts the objects marked DES-56 and prints the totals blocks; in verbose
/// mode also the headings, an object line and a detail row for each. The
/// counts go into `outcome` as well, when given.
StepResult scanFileSpace(Handle handle, std::u16string_view fsName, bool verbose, Output& console,
                         DetailFiles& files, ScanStorage& storage,
                         FileSpaceOutcome* outcome = nullptr);

}  // namespace nimbrel
