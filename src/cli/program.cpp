#include "cli/program.h"

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/version_gate.h"
#include "client/library_version.h"
#include "client/session.h"
#include "report/failure_messages.h"
#include "survey/interruption.h"
#include "survey/query_run.h"

namespace nimbrel {

int runProgram(int argc, char** argv, Output& console) {
    RunSettings settings;
    if (!checkArguments(argc, argv, console, settings)) {
        return kExitRefused;
    }

    LibraryVersion version = queryLibraryVersion();
    switch (checkLibraryVersion(version, console)) {
        case GateDecision::TooOld:
        case GateDecision::BelowLevel:
            // Either way the library cannot serve this program: a refusal, not a run.
            return kExitRefused;
        case GateDecision::Proceed:
            break;
    }
    printBanner(version, console);

    // From set-up on, an interruption lets the run sign off and tear down.
    watchForInterruption();
    std::int16_t rc = setUpLibrary(argv);
    // The library has seen the argument vector: the password goes from the
    // process list. The run signs on with its own copy in `settings`.
    hidePassword(argv);
    if (interrupted()) {
        tearDownLibrary();
        return kExitFailure;
    }
    if (rc != kRcOk) {
        RcText text{};
        printLibraryFailure(console, LibraryFailure::SetUp, returnCodeText(0, rc, text));
        tearDownLibrary();
        return kExitFailure;
    }
    bool ok = runQueries(settings, console);
    tearDownLibrary();
    return ok ? kExitSuccess : kExitFailure;
}

int finishRun(Output& console, int status) {
    if (finishConsole(console)) {
        return status;
    }
    return status == kExitSuccess ? kExitFailure : status;
}

}  // namespace nimbrel
