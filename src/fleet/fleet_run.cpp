#include "fleet/fleet_run.h"

#include <unordered_map>

#include "fleet/baseline.h"
#include "fleet/expected_objects.h"
#include "fleet/file_names.h"
#include "fleet/fleet_messages.h"
#include "fleet/fleet_summaries.h"
#include "fleet/journal_file.h"
#include "fleet/node_processes.h"
#include "fleet/output_folder.h"
#include "fleet/run_history.h"
#include "fleet/run_metrics.h"
#include "fleet/runs_root.h"
#include "fleet/test_stop.h"
#include "fleet/utc_time.h"
#include "survey/interruption.h"
#include "system/exit_status.h"
#include "system/files.h"
#include "system/wall_clock.h"

namespace nimbrel {

namespace {

// Whether the files that the node `typedName` writes are all there, as the
// regular files it wrote: its report and, in verbose mode, its detail
// files.
bool nodeFilesThere(const OutputFolder& folder, const std::string& typedName, bool verbose) {
    for (const std::string& name : nodeFileNames(typedName, verbose)) {
        if (!isRegularFile(inFolder(folder, name))) {
            return false;
        }
    }
    return true;
}

// The nodes of the list that the run before surveyed cleanly, from its
// journal, whose files are still there: with --resume they keep their rows
// and files. A node whose files are gone is surveyed again.
std::vector<JournalNode> keptNodes(const std::vector<std::string>& nodes, const Journal& before,
                                   const OutputFolder& folder, std::vector<bool>& kept) {
    std::unordered_map<std::string, const JournalNode*> last;
    for (const JournalNode& node : before.nodes) {
        last[node.typedName] = &node;  // a node journaled twice: its last line
    }
    std::vector<JournalNode> keep;
    kept.assign(nodes.size(), false);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const auto found = last.find(nodes[i]);
        if (found != last.end() && found->second->record.status == NodeStatus::Ok &&
            !found->second->countsRefused && nodeFilesThere(folder, nodes[i], before.run.verbose)) {
            keep.push_back(*found->second);
            kept[i] = true;
        }
    }
    return keep;
}

// Clears away the files that the runs before wrote, once this run's
// journal, which names them and vouches for no node, is durably in place:
// an interruption at any point leaves a journal that a later run reads
// right. Then the journal is written anew with only the files that could
// not be removed. False when the run cannot go on; `outputsLost` when it
// can, but a file could not be cleared away.
bool clearRunBefore(const OutputFolder& folder, const JournalRun& thisRun, const Journal& before,
                    JournalFile& journal, bool& outputsLost) {
    std::string complaint;
    if (!startJournal(folder, thisRun, before.files, {}, journal, complaint)) {
        reportFleetProblem(complaint);
        return false;
    }
    if (before.files.empty()) {
        return true;
    }
    stopIfAsked(kStopJournalInPlace);
    std::vector<std::string> complaints;
    const std::vector<std::string> left = removeFilesOfRun(folder, before.files, complaints);
    for (const std::string& problem : complaints) {
        reportFleetProblem(problem);
        outputsLost = true;
    }
    // Without the files gone, so that a file made later under one of their
    // names by someone else is not taken for the fleet's. Should that fail,
    // the journal in place names more files than there are: no harm.
    JournalFile cleared;
    if (!startJournal(folder, thisRun, left, {}, cleared, complaint)) {
        reportFleetProblem(complaint);
        outputsLost = true;
        return true;
    }
    closeJournal(journal);
    journal = cleared;
    stopIfAsked(kStopCleared);
    return true;
}

// What the fleet does before any node starts with the folder's journal:
// refuses to resume another survey, or to go on from a journal that cannot
// be read (nothing is removed then); with --resume, keeps the nodes of the
// run before that ended ok and carries over the files it wrote; or else
// clears those files away. False when the run cannot go on; `outputsLost`
// when it can, but a file could not be cleared away.
bool prepareJournal(const FleetSettings& settings, const std::vector<std::string>& nodes,
                    const OutputFolder& folder, std::vector<JournalNode>& keep,
                    std::vector<bool>& kept, JournalFile& journal, bool& outputsLost) {
    const JournalRun thisRun{settings.fsPattern, settings.verbose, !settings.compareDir.empty()};
    Journal before;
    bool found = false;
    std::string complaint;
    if (!readFolderJournal(folder, before, found, complaint)) {
        reportFleetProblem(complaint);
        return false;
    }
    if (!complaint.empty()) {
        // Lines whose counts no survey gives: their nodes are surveyed again.
        reportFleetProblem(complaint);
        complaint.clear();
    }
    kept.assign(nodes.size(), false);
    if (!found || !settings.resume) {
        return clearRunBefore(folder, thisRun, before, journal, outputsLost);
    }
    if (before.run.pattern != thisRun.pattern || before.run.verbose != thisRun.verbose) {
        reportFleetProblem(
            cannotResumeMessage(folder.path, before.run.pattern, before.run.verbose));
        return false;
    }
    keep = keptNodes(nodes, before, folder, kept);
    // What the run before wrote stays the runs' own, so that a later run
    // afresh clears it away: the files of nodes no longer in the list, and
    // its changes since a baseline too.
    if (!startJournal(folder, thisRun, before.files, keep, journal, complaint)) {
        reportFleetProblem(complaint);
        return false;
    }
    return true;
}

// The run in the output folder of its plan; `completed` when it went
// through its whole list uninterrupted and wrote its summaries, with its
// record and facts.
RunOutcome runInFolder(const FleetPlan& plan, RunRecord& run, RunFacts& facts, bool& completed) {
    completed = false;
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
        const std::vector<std::string> written =
            filesNodeWrote(toSurvey[index], outcome, settings.verbose);
        nameNode(toSurvey[index], node);
        recorded[index] = true;
        if (std::string problem;
            !journal.failed && !addToJournal(journal, written, toSurvey[index], node, problem)) {
            reportFleetProblem(problem);
            outputsLost = true;
        }
    };
    reports.startsStopped = [](const std::string& why) { reportFleetProblem(why); };
    // The estimate of the time left needs a baseline that knows what the
    // nodes' surveys scanned; a run compared with none has an empty one.
    std::vector<NodeOutcome> results =
        surveyNodes(plan, toSurvey, reports, expectedObjects(baseline, toSurvey));
    // The nodes that never started: no line in the journal.
    for (std::size_t i = 0; i < toSurvey.size(); ++i) {
        if (!recorded[i]) {
            run.nodes[listIndex[i]] = std::move(results[i]);
            nameNode(toSurvey[i], run.nodes[listIndex[i]]);
        }
    }
    run.totals = totalsOf(run.nodes);
    facts = RunFacts{.library = plan.library,
                     .adminid = settings.adminid,
                     .pattern = settings.fsPattern,
                     .outputDir = settings.outputDir,
                     .compareDir = settings.compareDir,
                     .jobs = settings.jobs,
                     .verbose = settings.verbose,
                     .resume = settings.resume,
                     .check = settings.check,
                     .timeoutSeconds = settings.timeoutSeconds,
                     .runsRoot = settings.runsRoot,
                     .keep = settings.keep,
                     .started = utcTimestamp(started),
                     .finished = utcTimestamp(wallClockSeconds())};
    // Named in the journal before they are written: whatever stands under
    // their names is replaced.
    std::vector<std::string> summaries = {kNodeSummaryName, kFileSpaceSummaryName, kRunDocumentName,
                                          kRunPageName};
    if (compared) {
        summaries.emplace_back(kChangesName);
    }
    if (std::string problem; !journal.failed && !addFilesToJournal(journal, summaries, problem)) {
        reportFleetProblem(problem);
        outputsLost = true;
    }
    closeJournal(journal);
    const bool written = writeSummaries(folder, run, facts, compared ? &baseline : nullptr);
    releaseOutputFolder(folder);
    if (const int signal = interruptionSignal(); signal != 0) {
        return {128 + signal, signal};
    }
    completed = written;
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

// The run's figures into the metrics file of --metrics, when it was asked
// for, replaced whole so that a scrape never reads half of it. A run refused
// before any node ran writes none. The end of the newest complete run is
// this run's, or, when it did not complete, the one the file told before.
// A file that cannot be written is said, and the run ends with status 1.
void writeMetrics(const FleetSettings& settings, const RunRecord& run, const RunFacts& facts,
                  MetricsFacts more, RunOutcome& outcome) {
    if (settings.metricsFile.empty() || outcome.status == kExitRefused) {
        return;
    }
    std::string complaint;
    if (more.completed) {
        (void)parseUtcTimestamp(facts.finished, more.lastCompleted);
    } else if (std::string before; readFileIfThere(settings.metricsFile, before, complaint)) {
        more.lastCompleted = lastCompletedIn(before);
    }
    complaint.clear();
    if (!replaceFile(settings.metricsFile, runMetrics(run, facts, more), complaint)) {
        reportFleetProblem(complaint);
        if (outcome.signal == 0) {
            outcome.status = kExitFailure;
        }
    }
}

// "2026-12-13T154200Z", a run's folder, as the outputs write a time.
std::string startOfRun(const std::string& folder) {
    std::string time = folder;
    time.insert(13, ":");
    time.insert(16, ":");
    return time;
}

}  // namespace

RunOutcome runFleet(const FleetPlan& plan) {
    RunRecord run;
    RunFacts facts;
    bool completed = false;
    if (plan.settings.runsRoot.empty()) {
        RunOutcome outcome = runInFolder(plan, run, facts, completed);
        writeMetrics(plan.settings, run, facts, {.completed = completed}, outcome);
        return outcome;
    }
    RunsRoot root;
    std::string complaint;
    if (!openRunsRoot(plan.settings.runsRoot, plan.settings.resume, wallClockSeconds(), root,
                      complaint)) {
        reportFleetProblem(complaint);
        return {kExitRefused};
    }
    // The run as if it had been given its folder, its baseline and, when
    // the newest run did not complete, --resume.
    FleetPlan inRoot = plan;
    inRoot.settings.outputDir = root.runFolder;
    inRoot.settings.compareDir = root.baseline;
    inRoot.settings.resume = root.resumed;
    RunOutcome outcome = runInFolder(inRoot, run, facts, completed);
    std::int64_t projectedEnd = -1;
    if (completed) {
        std::vector<std::string> complaints;
        const RunHistoryRow row = historyRow(root.run, run, startOfRun(root.run), facts.finished);
        if (!completeRun(root, row, plan.settings.keep, complaints, projectedEnd)) {
            for (const std::string& problem : complaints) {
                reportFleetProblem(problem);
            }
            outcome.status = kExitFailure;
        }
        // A signal while the root was brought up to date ends the run as
        // one that a signal interrupted, whatever the step it came at.
        if (const int signal = interruptionSignal(); signal != 0) {
            outcome = {128 + signal, signal};
        }
    }
    writeMetrics(plan.settings, run, facts, {.completed = completed, .projectedEnd = projectedEnd},
                 outcome);
    // A run refused before any node started leaves no folder of its own
    // behind, which would hold nothing but the lock.
    if (outcome.status == kExitRefused && !root.resumed) {
        (void)removeTree(root.runFolder);
    }
    releaseRunsRoot(root);
    return outcome;
}

}  // namespace nimbrel
