/*
 * Drives one node's survey in a fixed order: banner, library set-up, the caller's hook, then
 * either the queries or a set-up failure report, and always the tear-down; the result is false
 * unless the queries ran and succeeded.
 */
#include "survey/whole_survey.h"

#include <cstdint>

#include "client/session.h"
#include "report/failure_messages.h"
#include "report/start_texts.h"
#include "survey/interruption.h"
#include "survey/query_run.h"

namespace nimbrel {

bool runWholeSurvey(const LibraryStart& start, const RunSettings& settings, Output& console,
                    const SurveyOptions& options) {
    printBanner(console, start.version);
    const std::int16_t rc = setUpLibrary(start.argv);
    if (start.afterSetUp != nullptr) {
        start.afterSetUp(start.argv);
    }
    bool ok = false;
    if (interrupted()) {
        // Stopped before anything was asked: only the tear-down is left.
    } else if (rc != kRcOk) {
        RcText text{};
        // No session exists yet, so the return code's text is asked for with handle 0.
        const std::u16string_view rcText = returnCodeText(0, rc, text);
        printLibraryFailure(console, LibraryFailure::SetUp, rcText);
        noteLibraryFailure(options.outcome, LibraryFailure::SetUp, rc, rcText);
    } else {
        ok = runQueries(settings, console, options);
    }
    tearDownLibrary();
    return ok;
}

}  // namespace nimbrel
