// The query run: sign-on, the survey, sign-off, and the failure path.
#pragma once

#include "survey/run_settings.h"
#include "survey/survey_options.h"
#include "text/output.h"

namespace nimbrel {

/// Signs on, lists the file spaces, scans each of them and signs off; in
/// verbose mode also writes the detail files and the closing summary.
/// Returns false when a library call failed or a detail file could not be
/// opened or written.
bool runQueries(const RunSettings& settings, Output& console, const SurveyOptions& options = {});

}  // namespace nimbrel
