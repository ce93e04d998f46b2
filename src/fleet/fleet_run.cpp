#include "fleet/fleet_run.h"

#include <unordered_map>

#include "fleet/baseline.h"
#include "fleet/fleet_messages.h"
#include "fleet/fleet_summaries.h"
#include "fleet/journal_file.h"
#include "fleet/node_processes.h"
#include "fleet/output_folder.h"
#include "fleet/utc_time.h"
#include "survey/interruption.h"
#include "system/exit_status.h"
#include "system/wall_clock.h"

namespace nimbrel {

namespace {

// The nodes of the list that the run before surveyed cleanly, from its
// journal: with --resume they keep their rows and files.
std::vector<JournalNode> keptNodes(const std::vector<std::string>& nodes, const Journal& before,
                                   std::vector<bool>& kept) {
    std::unordered_map<std::string, const JournalNode*> last;
    for (const JournalNode& node : before.nodes) {
        last[node.typedName] = &node;  // a node journaled twice: its last line
    }
    std::vector<JournalNode> keep;
    kept.assign(nodes.size(), false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto found = last.find(nodes[i]);
        if (found != last.end() && found->second->record.status == NodeStatus::Ok &&
            !found->second->countsRefused) {
            keep.push_back(*found->second);
            kept[i] = true;
        }
    }
    return keep;
}

// What the fleet does before any node starts with the folder's journal:
// refuses to resume another survey, or clears away the files the run
// before wrote; then starts this run's journal. False when the run cannot
// go on; `outputsLost` when it can, but a file could not be cleared away.
bool prepareJournal(const FleetSettings& settings, const std::vector<std::string>& nodes,
                    const OutputFolder& folder, std::vector<JournalNode>& keep,
                    std::vector<bool>& kept, JournalFile& journal, bool& outputsLost) {
    const JournalRun thisRun{settings.fsPattern, settings.verbose, !settings.compareDir.empty()};
    Journal before;
    std::string complaint;
    const bool known = readFolderJournal(folder, before, complaint);
    if (!complaint.empty()) {
        // A journal that cannot be read is as good as none: the run surveys
        // every node, and leaves the files it cannot name where they are.
        reportFleetProblem(complaint);
        complaint.clear();
    }
    if (known && settings.resume) {
        if (before.run.pattern != thisRun.pattern || before.run.verbose != thisRun.verbose) {
            reportFleetProblem(
                cannotResumeMessage(folder.path, before.run.pattern, before.run.verbose));
            return false;
        }
        keep = keptNodes(nodes, before, kept);
    } else {
        kept.assign(nodes.size(), false);
        if (known && !removeFilesOfRun(folder, before, complaint)) {
            reportFleetProblem(complaint);
            outputsLost = true;
        }
    }
    if (!startJournal(folder, thisRun, keep, journal, complaint)) {
        reportFleetProblem(complaint);
        return false;
    }
    return true;
}

}  // namespace

RunOutcome runFleet(const FleetPlan& plan) {
    const FleetSettings& settings = plan.settings;
    const std::vector<std::string>& nodes = plan.nodes;
    const std::int64_t started = wallClockSeconds();
    std::string complaint;
    // The baseline is read before anything else: one that cannot be read
    // refuses the run before the output folder or any node is touched.
    Baseline baseline;
    const bool compared = !settings.compareDir.empty();
    if (compared && !readBaseline(settings.compareDir, baseline, complaint)) {
        reportFleetProblem(complaint);
        return {kExitRefused};
    }
    OutputFolder folder;
    if (!takeOutputFolder(settings.outputDir, folder, complaint)) {
        reportFleetProblem(complaint);
        return {kExitRefused};
    }
    std::vector<JournalNode> keep;
    std::vector<bool> kept;
    JournalFile journal;
    bool outputsLost = false;
    if (!prepareJournal(settings, nodes, folder, keep, kept, journal, outputsLost)) {
        releaseOutputFolder(folder);
        return {kExitRefused};
    }

    RunRecord run;
    run.nodes.resize(nodes.size());
    std::vector<std::string> toSurvey;
    std::vector<std::size_t> listIndex;  // of each node surveyed, in the list
    for (std::size_t i = 0, k = 0; i < nodes.size(); ++i) {
        if (kept[i]) {
            run.nodes[i] = std::move(keep[k++].record);
            nameKeptNode(nodes[i], run.nodes[i]);
        } else {
            listIndex.push_back(i);
            toSurvey.push_back(nodes[i]);
        }
    }
    std::vector<bool> recorded(toSurvey.size(), false);
    ScheduleReports reports;
    reports.nodeEnded = [&](std::size_t index, const NodeOutcome& outcome) {
        NodeOutcome& node = run.nodes[listIndex[index]];
        node = outcome;
        nameNode(toSurvey[index], node);
        recorded[index] = true;
        if (std::string problem;
            !journal.failed && !addToJournal(journal, toSurvey[index], node, problem)) {
            reportFleetProblem(problem);
            outputsLost = true;
        }
    };
    reports.startsStopped = [](const std::string& why) { reportFleetProblem(why); };
    std::vector<NodeOutcome> results = surveyNodes(plan, toSurvey, reports);
    closeJournal(journal);
    // The nodes that never started: no line in the journal.
    for (std::size_t i = 0; i < toSurvey.size(); ++i) {
        if (!recorded[i]) {
            run.nodes[listIndex[i]] = std::move(results[i]);
            nameNode(toSurvey[i], run.nodes[listIndex[i]]);
        }
    }
    run.totals = totalsOf(run.nodes);
    const RunFacts facts{.library = plan.library,
                         .adminid = settings.adminid,
                         .pattern = settings.fsPattern,
                         .outputDir = settings.outputDir,
                         .compareDir = settings.compareDir,
                         .jobs = settings.jobs,
                         .verbose = settings.verbose,
                         .resume = settings.resume,
                         .check = settings.check,
                         .timeoutSeconds = settings.timeoutSeconds,
                         .started = utcTimestamp(started),
                         .finished = utcTimestamp(wallClockSeconds())};
    const bool written = writeSummaries(folder, run, facts, compared ? &baseline : nullptr);
    releaseOutputFolder(folder);
    if (const int signal = interruptionSignal(); signal != 0) {
        return {128 + signal, signal};
    }
    if (!written || outputsLost || run.totals.failed != 0) {
        return {kExitFailure};
    }
    // For a monitoring system: whether the migration is done; never "done"
    // for nodes on which nothing was surveyed.
    if (!settings.check) {
        return {kExitSuccess};
    }
    if (run.totals.backup > 0 || run.totals.archive > 0) {
        return {kExitDes56Found};
    }
    return {run.totals.matchedNone > 0 ? kExitNothingMatched : kExitSuccess};
}

}  // namespace nimbrel
