#include "cli/program.h"

#include "cli/arguments.h"
#include "cli/brief_progress.h"
#include "client/version_rule.h"
#include "report/failure_messages.h"
#include "report/start_texts.h"
#include "survey/interruption.h"
#include "survey/whole_survey.h"
#include "system/exit_status.h"

namespace nimbrel {

int runProgram(int argc, char** argv, Output& console) {
    RunSettings settings;
    if (!checkArguments(argc, argv, console, settings)) {
        return kExitRefused;
    }

    const LibraryCheck library = checkLibraryVersion();
    if (library.decision != VersionDecision::Proceed) {
        // Too old or below the level: the library cannot serve this
        // program, a refusal, not a run.
        printVersionDecision(console, library.version, library.decision);
        return kExitRefused;
    }

    // From set-up on, an interruption lets the run sign off and tear down.
    watchForInterruption();
    // The library sees the argument vector at its set-up; then the password
    // goes from the process list. The run signs on with its own copy in
    // `settings`.
    const LibraryStart start{library.version, argv, hidePassword};
    BriefProgress progress;
    SurveyOptions options;
    watchBriefProgress(settings.verbose, progress, options, console);
    const bool ok = runWholeSurvey(start, settings, console, options);
    endBriefProgress(options);
    return ok ? kExitSuccess : kExitFailure;
}

int finishRun(Output& console, int status) {
    if (finishConsole(console)) {
        return status;
    }
    return status == kExitSuccess ? kExitFailure : status;
}

}  // namespace nimbrel
