// A whole survey of one node, from the banner and the library's set-up to
// its tear-down: the one way both programs survey a node.
#pragma once

#include "client/library_version.h"
#include "survey/run_settings.h"
#include "survey/survey_options.h"
#include "text/output.h"

namespace nimbrel {

/// What the survey hands to the library's set-up, and what the caller
/// does once the library has seen it.
struct LibraryStart {
    LibraryVersion version;  ///< as the version rule passed it; shown in the banner
    char** argv;             ///< the process's own, handed to the library's set-up
    /// Called right after the set-up, whether or not it succeeded; null: nothing.
    void (*afterSetUp)(char** argv) = nullptr;
};

/// Prints the banner, sets the library up, runs the queries (see
/// runQueries) and tears the library down. A failed set-up is reported on
/// the console (and in `options.outcome`); an interruption that came during
/// the set-up ends the survey there, without a message. Returns whether
/// everything went well. The caller watches for interruptions beforehand.
bool runWholeSurvey(const LibraryStart& start, const RunSettings& settings, Output& console,
                    const SurveyOptions& options = {});

}  // namespace nimbrel
