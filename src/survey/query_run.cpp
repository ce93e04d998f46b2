#include "survey/query_run.h"

#include <algorithm>
#include <memory>

#include "client/session.h"
#include "report/console_report.h"
#include "report/detail_files.h"
#include "report/failure_messages.h"
#include "survey/file_spaces.h"
#include "survey/interruption.h"
#include "survey/object_scan.h"
#include "survey/saturating_sums.h"

namespace nimbrel {

namespace {

// What every step of the run needs to hand on to the next.
struct QueryRun {
    // cppcheck-suppress uninitMemberVar ; `files` is left uncleared on purpose
    QueryRun(const RunSettings& runSettings, const SurveyOptions& runOptions, Output& runConsole)
        : settings(runSettings), options(runOptions), console(runConsole) {}

    const RunSettings& settings;
    SurveyOptions options;
    Output& console;
    Handle handle = 0;
    // Not value-initialized: that would clear both files' buffers, 128 KiB
    // that a brief run never uses, page by page. Every other member has its
    // own initializer.
    DetailFiles files;
    RcText rcText{};
    // The records of the queries live as long as the session: a query that
    // fails is left open, and signing off ends it.
    FileSpaceQuery fileSpaceQuery{};
    ScanStorage scans{};
};

// Reports the failed call (an interruption has nothing to report), signs
// off and, in verbose mode, closes the run with the summary. An open query
// is not ended: signing off ends it.
void endRunOnFailure(QueryRun& run, StepResult failure) {
    if (failure.end == StepResult::End::Failed) {
        std::u16string_view text = returnCodeText(run.handle, failure.rc, run.rcText);
        printLibraryFailure(run.console, failure.site, text);
        noteLibraryFailure(run.options.outcome, failure.site, failure.rc, text);
    }
    signOff(run.handle);
    if (run.settings.verbose) {
        printClosingSummary(run.files, run.console);
        closeDetailFiles(run.files, run.console);
    }
}

bool surveyNode(QueryRun& run) {
    const SignOnNames names = {std::data(run.settings.nodename), std::data(run.settings.adminid),
                               std::data(run.settings.adminpw)};
    std::int16_t rc = signOn(names, run.handle);
    if (interrupted() || rc != kRcOk) {
        endRunOnFailure(run,
                        interrupted() ? stepInterrupted() : stepFailed(rc, LibraryFailure::SignOn));
        return false;
    }
    if (const SurveyEvents& events = run.options.events; events.signedOn != nullptr) {
        events.signedOn(events.context);
    }

    FileSpaceList list;
    StepResult step = enumerateFileSpaces(run.handle, std::data(run.settings.fsname), run.console,
                                          run.fileSpaceQuery, list, run.options.outcome);
    if (step.stopsRun()) {
        endRunOnFailure(run, step);
        return false;
    }
    if (NodeOutcome* outcome = run.options.outcome; outcome != nullptr) {
        // The list is whole: its counts are known.
        outcome->fileSpaceCount = static_cast<std::int64_t>(list.names.size());
        outcome->fileSpacesSkipped =
            static_cast<std::int64_t>(outcome->fileSpaces.size() - list.names.size());
    }

    if (run.settings.verbose) {
        const std::u16string_view fileTag =
            run.options.fileTag.empty() ? nodeName(run.settings) : run.options.fileTag;
        openDetailFiles(run.files, fileTag, run.options.detailLinks, run.console);
    } else {
        printBriefSeparator(run.console);
    }

    for (std::size_t i = 0; i < list.names.size(); ++i) {
        FileSpaceOutcome* fs =
            run.options.outcome != nullptr ? &run.options.outcome->fileSpaces[i] : nullptr;
        step = scanFileSpace(run.handle, list.names[i], run.settings.verbose, run.console,
                             run.files, run.scans, fs);
        if (step.stopsRun()) {
            endRunOnFailure(run, step);
            return false;
        }
    }

    bool signedOff = true;
    rc = signOff(run.handle);
    if (rc != kRcOk) {
        std::u16string_view text = returnCodeText(run.handle, rc, run.rcText);
        printLibraryFailure(run.console, LibraryFailure::SignOff, text);
        noteLibraryFailure(run.options.outcome, LibraryFailure::SignOff, rc, text);
        signedOff = false;
    }
    if (run.settings.verbose) {
        printClosingSummary(run.files, run.console);
        closeDetailFiles(run.files, run.console);
    }
    return signedOff;
}

}  // namespace

bool runQueries(const RunSettings& settings, Output& console, const SurveyOptions& options) {
    // The detail files' buffers are large: one allocation for the whole run.
    auto run = std::make_unique<QueryRun>(settings, options, console);
    run->scans.objectsScanned = options.objectsScanned;
    run->scans.watch = options.watch;
    bool ok = surveyNode(*run);
    if (NodeOutcome* outcome = options.outcome; outcome != nullptr) {
        noteProblem(*outcome, detailFilesProblem(run->files));
        sumFileSpaces(*outcome);
        // Known when every scan finished, as the sums are.
        if (options.objectsScanned != nullptr && outcome->backup >= 0 && outcome->archive >= 0) {
            outcome->objectsScanned = static_cast<std::int64_t>(
                std::min<std::uint64_t>(run->scans.scannedInRun, kMostCount));
        }
    }
    return ok && !detailFilesFailed(run->files);
}

}  // namespace nimbrel
