// nimbrel-fleet: surveys many nodes of a server for DES-56 encrypted
// objects, several at a time, each as nimbrel surveys one node.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "client/version_rule.h"
#include "fleet/fleet_messages.h"
#include "fleet/fleet_options.h"
#include "fleet/fleet_run.h"
#include "fleet/node_list.h"
#include "fleet/password.h"
#include "report/failure_messages.h"
#include "system/exit_status.h"
#include "system/standard_streams.h"

namespace {

using namespace nimbrel;

bool readNodes(const FleetSettings& settings, std::vector<std::string>& nodes) {
    std::string complaint;
    if (nodesFromStandardInput(settings)) {
        if (!readNodeList(STDIN_FILENO, "standard input", nodes, complaint)) {
            reportFleetProblem(complaint);
            return false;
        }
        return true;
    }
    const int fd = ::open(settings.nodeFile.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        reportFleetProblem(failedWithError(settings.nodeFile, errno));
        return false;
    }
    const bool read = readNodeList(fd, settings.nodeFile, nodes, complaint);
    ::close(fd);
    if (!read) {
        reportFleetProblem(complaint);
    }
    return read;
}

int runFleetProgram(int argc, char** argv) {
    FleetSettings settings;
    std::string complaint;
    switch (parseFleetOptions(argc, argv, settings, complaint)) {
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
    std::vector<std::string> nodes;
    if (!readNodes(settings, nodes)) {
        return kExitRefused;
    }
    std::string password;
    if (!obtainPassword(settings.adminid, !nodesFromStandardInput(settings), password, complaint)) {
        reportFleetProblem(complaint);
        return kExitRefused;
    }
    // Once for the whole run: a library that cannot serve the program
    // refuses every node alike.
    const LibraryVersion version = queryLibraryVersion();
    if (const VersionDecision decision = versionDecision(version);
        decision != VersionDecision::Proceed) {
        reportFleetProblem(
            fleetLibraryRefusal(version, kApplicationVersion, decision == VersionDecision::TooOld));
        return kExitRefused;
    }
    return runFleet(settings, nodes, password, version, argv);
}

// Standard output was closed: /dev/null holds its number so that no file
// takes it, opened for reading only, so that the table (or the help) fails
// as a write to the closed descriptor would (EBADF). The run still surveys
// its nodes and writes its files, then says on standard error that the
// table was lost and ends with status 1, as nimbrel does.
void refuseWritesToStandardOutput() {
    const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (placeholder >= 0 && placeholder != STDOUT_FILENO) {
        ::dup2(placeholder, STDOUT_FILENO);
        ::close(placeholder);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (!nimbrel::prepareStandardStreams()) {
        refuseWritesToStandardOutput();
    }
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
