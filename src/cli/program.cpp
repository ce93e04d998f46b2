#include "cli/program.h"

#include <unistd.h>

#include <string>

#include "cli/arguments.h"
#include "cli/exit_status.h"
#include "cli/version_gate.h"
#include "client/library_version.h"
#include "client/query_run.h"
#include "client/session.h"
#include "report/error_text.h"
#include "text/format.h"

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

    std::int16_t rc = setUpLibrary(argv);
    if (rc != kRcOk) {
        RcText text{};
        printFormat(console, "Error in hvnSetUp rcMsg=%ls\n", {returnCodeText(0, rc, text)});
        tearDownLibrary();
        return kExitFailure;
    }
    bool ok = runQueries(settings, console);
    tearDownLibrary();
    return ok ? kExitSuccess : kExitFailure;
}

int finishConsole(Output& console, int status) {
    if (flushOutput(console)) {
        return status;
    }
    // Standard output is the broken channel, so this one line goes to standard error.
    char buffer[256];
    std::string line = "nimbrel: cannot write to standard output: ";
    line += platformErrorText(console.error, std::data(buffer), sizeof buffer);
    ssize_t ignored = ::write(STDERR_FILENO, line.data(), line.size());
    (void)ignored;  // nowhere left to report a failure of this one
    return status == kExitSuccess ? kExitFailure : status;
}

}  // namespace nimbrel
