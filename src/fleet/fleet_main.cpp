// nimbrel-fleet: surveys many nodes of a server for DES-56 encrypted
// objects, several at a time, each as nimbrel surveys one node.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "cli/exit_status.h"
#include "cli/standard_streams.h"
#include "cli/version_gate.h"
#include "client/library_version.h"
#include "fleet/fleet_options.h"
#include "fleet/fleet_run.h"
#include "fleet/node_list.h"
#include "fleet/password.h"
#include "report/fleet_texts.h"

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
        reportFleetProblem(settings.nodeFile + ": " + std::strerror(errno));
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
    if (const GateDecision decision = gateDecision(version); decision != GateDecision::Proceed) {
        reportFleetProblem(
            fleetLibraryRefusal(version, kApplicationVersion, decision == GateDecision::TooOld));
        return kExitRefused;
    }
    return runFleet(settings, nodes, password, version, argv);
}

}  // namespace

int main(int argc, char** argv) {
    nimbrel::prepareStandardStreams();
    return runFleetProgram(argc, argv);
}
