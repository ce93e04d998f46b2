#include "fleet/fleet_run.h"

#include "fleet/fleet_messages.h"
#include "fleet/fleet_summaries.h"
#include "fleet/node_scheduler.h"
#include "fleet/output_folder.h"
#include "report/failure_messages.h"
#include "survey/interruption.h"
#include "system/exit_status.h"

namespace nimbrel {

int runFleet(const FleetSettings& settings, const std::vector<std::string>& nodes,
             const std::string& password, const LibraryVersion& version, char** argv) {
    std::string complaint;
    OutputFolder folder;
    if (!takeOutputFolder(settings.outputDir, folder, complaint)) {
        reportFleetProblem(complaint);
        return kExitRefused;
    }
    const std::vector<NodeResult> results = surveyNodes(settings, nodes, password, version, argv);
    RunRecord run;
    const bool partsWhole = collectRunRecord(folder, nodes, results, run);
    const bool written = writeSummaries(folder, run);
    releaseOutputFolder(folder);
    if (const int signal = interruptionSignal(); signal != 0) {
        reportInterruption(signal, "nimbrel-fleet");
        endBySignal(signal);
        return 128 + signal;
    }
    if (!partsWhole || !written || run.totals.failed != 0) {
        return kExitFailure;
    }
    // For a monitoring system: whether the migration is done.
    const bool des56Left = run.totals.backup + run.totals.archive > 0;
    return settings.check && des56Left ? kExitDes56Found : kExitSuccess;
}

}  // namespace nimbrel
