// The progress line of a brief run: on a terminal, the report says nothing
// while the scans go on, for hours against a large node, so standard error
// shows which file space is being scanned, the objects so far and the time.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

#include "survey/survey_options.h"
#include "text/output.h"

namespace nimbrel {

/// What the line shows and when it was last written.
struct BriefProgress {
    std::atomic<std::uint64_t> scanned{0};
    std::chrono::steady_clock::time_point started;
    std::chrono::steady_clock::time_point shown;
    std::u16string_view fileSpace;
};

/// The line: "nimbrel: FILE SPACE, N objects scanned, HH:MM:SS elapsed", the
/// file space's characters as the console writes them (ISO 8859-1), a
/// control character as '?'.
std::string briefProgressLine(std::u16string_view fileSpace, std::uint64_t scanned,
                              std::uint64_t elapsedSeconds);

/// For a brief run whose standard error is a terminal: `options` watch the
/// scans into `progress`, and `console` takes the line away before each
/// line of the report when both are the same terminal. Nothing otherwise.
void watchBriefProgress(bool verbose, BriefProgress& progress, SurveyOptions& options,
                        Output& console);

/// Takes the line away at the run's end.
void endBriefProgress(const SurveyOptions& options);

}  // namespace nimbrel
