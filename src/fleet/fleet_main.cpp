// nimbrel-fleet: surveys many nodes of a server for DES-56 encrypted
// objects, several at a time, each as nimbrel surveys one node.
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "client/version_rule.h"
#include "fleet/fleet_messages.h"
#include "fleet/fleet_options.h"
#include "fleet/fleet_plan.h"
#include "fleet/fleet_run.h"
#include "fleet/node_list.h"
#include "fleet/password.h"
#include "report/failure_messages.h"
#include "survey/interruption.h"
#include "system/core_files.h"
#include "system/descriptor_io.h"
#include "system/exit_status.h"
#include "system/files.h"
#include "system/signals.h"
#include "system/standard_streams.h"

namespace {

using namespace nimbrel;

bool readNodes(const FleetSettings& settings, std::vector<std::string>& nodes) {
    std::string complaint;
    if (nodesFromStandardInput(settings)) {
        if (!readNodeList(kStandardInput, "standard input", nodes, complaint)) {
            reportFleetProblem(complaint);
            return false;
        }
        return true;
    }
    const OpenedFile list = openForReading(settings.nodeFile);
    if (list.error != 0) {
        reportFleetProblem(failedWithError(settings.nodeFile, list.error));
        return false;
    }
    const bool read = readNodeList(list.fd, settings.nodeFile, nodes, complaint);
    closeDescriptor(list.fd);
    if (!read) {
        reportFleetProblem(complaint);
    }
    return read;
}

int runFleetProgram(int argc, char** argv) {
    FleetPlan plan;
    plan.argv = argv;
    std::string complaint;
    switch (parseFleetOptions(argc, argv, plan.settings, complaint)) {
        case FleetRequest::Help:
            return writeStandardOutput(fleetHelpText()) ? kExitSuccess : kExitFailure;
        case FleetRequest::Version:
            return writeStandardOutput(fleetVersionText()) ? kExitSuccess : kExitFailure;
        case FleetRequest::Refused:
            reportFleetProblem(complaint);
            reportFleetUsageHint();
            return kExitRefused;
        case FleetRequest::Run:
            break;
    }
    if (!readNodes(plan.settings, plan.nodes)) {
        return kExitRefused;
    }
    // The password is held from here on, in this process and in each
    // node's, which is forked from it: none of them leaves it in a core file.
    if (const int error = keepOutOfCoreFiles(); error != 0) {
        reportFleetProblem(coreFilesNotKeptMessage(error));
        return kExitRefused;
    }
    const PasswordAnswer password =
        obtainPassword(plan.settings.adminid, !nodesFromStandardInput(plan.settings),
                       plan.settings.passwordFile, plan.password);
    if (password.endingSignal != 0) {
        // The terminal is as it was: the signal ends the process as it
        // would have without the prompt.
        endBySignal(password.endingSignal);
    }
    if (!password.obtained) {
        reportFleetProblem(password.complaint);
        return kExitRefused;
    }
    // Once for the whole run: a library that cannot serve the program
    // refuses every node alike.
    const LibraryCheck library = checkLibraryVersion();
    if (library.decision != VersionDecision::Proceed) {
        reportFleetProblem(fleetLibraryRefusal(library.version, kApplicationVersion,
                                               library.decision == VersionDecision::TooOld));
        return kExitRefused;
    }
    plan.library = library.version;
    const RunOutcome outcome = runFleet(plan);
    if (outcome.signal != 0) {
        // Everything is written and the nodes have ended: now the caller
        // learns that the run was cut short, as if it had been killed, so
        // that a shell loop around it stops too.
        reportInterruption(outcome.signal, "nimbrel-fleet");
        endBySignal(outcome.signal);
        return 128 + outcome.signal;
    }
    return outcome.status;
}

}  // namespace

int main(int argc, char** argv) {
    if (!nimbrel::prepareStandardStreams()) {
        nimbrel::refuseWritesToStandardOutput();
    }
    // A terminal or pipe that stopped taking bytes must not keep an
    // interrupted run from ending and unlocking its folder.
    nimbrel::giveUpStandardWritesWhen(&nimbrel::gInterruptionSignal);
    // Allocation is the one thing that may throw (a node list or a server
    // reply beyond the memory the process may have): it ends the run with a
    // line that says so, not with an abort.
    try {
        return runFleetProgram(argc, argv);
    } catch (const std::bad_alloc&) {
        nimbrel::reportProgramFault("nimbrel-fleet", std::strerror(ENOMEM));
    } catch (const std::exception& error) {
        nimbrel::reportProgramFault("nimbrel-fleet", error.what());
    }
    return nimbrel::kExitFailure;
}
