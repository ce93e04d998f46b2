// nimbrel: finds the objects of a node that the server keeps under DES-56 encryption.
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>

#include "cli/program.h"
#include "report/failure_messages.h"
#include "survey/interruption.h"
#include "system/core_files.h"
#include "system/descriptor_io.h"
#include "system/exit_status.h"
#include "system/standard_streams.h"

int main(int argc, char** argv) {
    // The password is on the command line from the start: no core file and
    // no debugger of the user may read it. Where the system refuses, the
    // run goes on as it would have without (the report has no line for it).
    (void)nimbrel::keepOutOfCoreFiles();
    static nimbrel::Output console;
    const bool consoleOpen = nimbrel::prepareStandardStreams();
    nimbrel::openOutput(console, nimbrel::kStandardOutput);
    if (!consoleOpen) {
        // The run goes on for its detail files; the status says the report was lost.
        console.error = EBADF;
    }
    // A console that stopped reading must not keep an interrupted run from
    // signing off and finishing its files: after a signal it is given up.
    nimbrel::giveUpWaitingWhen(console, &nimbrel::gInterruptionSignal);
    nimbrel::giveUpStandardWritesWhen(&nimbrel::gInterruptionSignal);
    int status = nimbrel::kExitFailure;
    // A process short of memory (allocation is what may throw) ends with a
    // line that says so and status 1, not with an abort.
    try {
        status = nimbrel::runProgram(argc, argv, console);
    } catch (const std::bad_alloc&) {
        nimbrel::reportProgramFault("nimbrel", std::strerror(ENOMEM));
    } catch (const std::exception& error) {
        nimbrel::reportProgramFault("nimbrel", error.what());
    }
    status = nimbrel::finishRun(console, status);
    if (int signal = nimbrel::interruptionSignal(); signal != 0) {
        // Everything is written out and the library torn down: now the
        // caller learns that the run was cut short, as if it had been
        // killed, so that a shell loop around it stops too.
        nimbrel::reportInterruption(signal);
        nimbrel::endBySignal(signal);
        return 128 + signal;
    }
    return status;
}
