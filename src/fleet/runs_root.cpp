#include "fleet/runs_root.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "fleet/fleet_messages.h"
#include "fleet/history_page.h"
#include "fleet/run_history.h"
#include "fleet/run_journal.h"
#include "fleet/test_stop.h"
#include "fleet/utc_time.h"
#include "survey/interruption.h"
#include "system/files.h"
#include "system/run_folders.h"

namespace nimbrel {

namespace {

std::string inRoot(const RunsRoot& root, std::string_view name) {
    return inFolder(root.root, std::string(name));
}

// The runs' folders in the root that the fleet made, oldest first: a name
// of its kind with its journal in it.
bool listRuns(const std::string& path, std::vector<RunFolder>& runs, std::string& complaint) {
    std::vector<FolderEntry> entries;
    if (const int error = listFolder(path, entries); error != 0) {
        complaint = cannotReadMessage(path, error);
        return false;
    }
    for (const FolderEntry& entry : entries) {
        const std::string folder = path + "/" + entry.name;
        std::string journal;
        if (!entry.folder || !isRunFolderName(entry.name) ||
            !readFileIfThere(folder + "/" + kJournalName, journal, complaint) || journal.empty()) {
            complaint.clear();
            continue;
        }
        std::string row;
        const bool complete =
            readFileIfThere(folder + "/" + kRunRowName, row, complaint) && !row.empty();
        complaint.clear();
        runs.push_back({entry.name, complete});
    }
    std::sort(runs.begin(), runs.end(),
              [](const RunFolder& a, const RunFolder& b) { return a.name < b.name; });
    return true;
}

// The rows of the complete runs in the root that the history lacks: a run
// whose history was not rewritten, the fleet having been stopped between
// the two.
void addMissingRows(const RunsRoot& root, const std::vector<RunFolder>& runs,
                    std::vector<RunHistoryRow>& rows) {
    for (const RunFolder& run : runs) {
        const bool known = std::any_of(rows.begin(), rows.end(), [&](const RunHistoryRow& row) {
            return row.run == run.name;
        });
        std::string bytes;
        std::string complaint;
        std::vector<RunHistoryRow> own;
        if (!run.complete || known ||
            !readFileIfThere(inRoot(root, run.name) + "/" + kRunRowName, bytes, complaint) ||
            !readHistory(bytes, own) || own.size() != 1) {
            continue;
        }
        addToHistory(rows, own[0]);
    }
}

// The name an old run's folder takes while it is removed: no run's name,
// so that a removal cut short leaves no half run that a later run could
// take for a baseline or continue, and a later run finishes it.
constexpr std::string_view kRemovingPrefix = ".nimbrel-fleet-removing-";

// Whether a signal has come, the test hook (test_stop.h) having had its
// say at `point`: the work stops at that step.
bool stoppedAt(std::string_view point) {
    stopIfAsked(point);
    return interrupted();
}

// Removes the folder of the run `name`, the `nth` removed by this run:
// renamed out of the runs first, then removed entry by entry, a signal
// stopping it between two. 0, or the error number of the first step that
// failed (EINTR when a signal stopped it).
int removeRun(const RunsRoot& root, const std::string& name, unsigned nth) {
    const std::string removing = inRoot(root, std::string(kRemovingPrefix) + name);
    if (const int error = renameEntry(inRoot(root, name), removing); error != 0) {
        return error;
    }
    stopIfAsked(std::string(kStopRemovingRun) + std::to_string(nth));
    return removeTree(removing, interrupted);
}

// The removals that an earlier run began and a signal cut short.
void finishRemovals(const RunsRoot& root, std::vector<std::string>& complaints) {
    std::vector<FolderEntry> entries;
    if (listFolder(root.root.path, entries) != 0) {
        return;  // listRuns has said why already, or will
    }
    for (const FolderEntry& entry : entries) {
        const std::string_view name = entry.name;
        if (!entry.folder || !name.starts_with(kRemovingPrefix) ||
            !isRunFolderName(name.substr(kRemovingPrefix.size()))) {
            continue;
        }
        const int error = removeTree(inRoot(root, name), interrupted);
        if (error != 0 && error != EINTR) {
            complaints.push_back(cannotRemoveRunMessage(inRoot(root, name), error));
        }
        if (interrupted()) {
            return;
        }
    }
}

// The oldest complete runs beyond `keep`: their rows stay in the history,
// their folders go, and they leave `runs`. A signal stops it before the
// next run. False when a removal failed, each told in `complaints`.
bool removeOldRuns(const RunsRoot& root, unsigned keep, std::vector<RunFolder>& runs,
                   std::vector<std::string>& complaints) {
    finishRemovals(root, complaints);
    bool ok = true;
    std::size_t complete = static_cast<std::size_t>(
        std::count_if(runs.begin(), runs.end(), [](const RunFolder& run) { return run.complete; }));
    unsigned removing = 0;
    for (auto run = runs.begin(); keep != 0 && complete > keep && run != runs.end();) {
        if (!run->complete) {
            ++run;
            continue;
        }
        if (interrupted()) {
            return ok;
        }
        const int error = removeRun(root, run->name, ++removing);
        if (error == EINTR) {
            return ok;
        }
        if (error != 0) {
            complaints.push_back(cannotRemoveRunMessage(inRoot(root, run->name), error));
            ok = false;
            ++run;
        } else {
            run = runs.erase(run);
        }
        --complete;
    }
    return ok;
}

}  // namespace

std::string runFolderName(std::int64_t seconds) {
    // "2026-12-13T15:42:00Z" without its colons, which some systems refuse
    // in a file name.
    std::string name = utcTimestamp(seconds);
    name.erase(std::remove(name.begin(), name.end(), ':'), name.end());
    return name;
}

bool isRunFolderName(std::string_view name) {
    return hasDigitShape(name, "dddd-dd-ddTddddddZ");
}

bool openRunsRoot(const std::string& path, bool resume, std::int64_t started, RunsRoot& root,
                  std::string& complaint) {
    if (!takeOutputFolder(path, root.root, complaint)) {
        return false;
    }
    std::vector<RunFolder> runs;
    if (!listRuns(path, runs, complaint)) {
        releaseRunsRoot(root);
        return false;
    }
    root.resumed = resume && !runs.empty() && !runs.back().complete;
    root.run = root.resumed ? runs.back().name : runFolderName(started);
    root.runFolder = inRoot(root, root.run);
    if (!root.resumed) {
        if (const int error = makeFolder(root.runFolder); error != 0) {
            complaint = outputFolderMessage(root.runFolder, std::strerror(error));
            releaseRunsRoot(root);
            return false;
        }
    }
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->complete && run->name < root.run) {
            root.baseline = inRoot(root, run->name);
            break;
        }
    }
    return true;
}

bool completeRun(const RunsRoot& root, const RunHistoryRow& row, unsigned keep,
                 std::vector<std::string>& complaints, std::int64_t& projectedEnd) {
    projectedEnd = -1;
    std::string complaint;
    const auto failed = [&] {
        complaints.push_back(complaint);
        complaint.clear();
        return false;
    };
    // The run's own row first: it marks the run as complete, and the
    // history can be made again from the rows of the runs. From here on a
    // signal ends the work at the next step: whatever is left undone
    // (the history, the removal of old runs, the page, the link) the next
    // run does, the rows of the runs being the record.
    if (!replaceFile(root.runFolder + "/" + kRunRowName, historyTsv({row}), complaint)) {
        return failed();
    }
    if (stoppedAt(kStopRowWritten)) {
        return true;
    }
    bool ok = true;
    std::vector<RunFolder> runs;
    if (!listRuns(root.root.path, runs, complaint)) {
        return failed();
    }
    const std::string historyPath = inRoot(root, kHistoryName);
    std::vector<RunHistoryRow> rows;
    std::string before;
    bool historyKept = false;
    if (!readFileIfThere(historyPath, before, complaint)) {
        ok = failed();
        historyKept = true;
    } else if (!before.empty() && !readHistory(before, rows)) {
        complaints.push_back(notAHistoryMessage(historyPath));
        ok = false;
        historyKept = true;
        rows.clear();
    }
    addMissingRows(root, runs, rows);
    addToHistory(rows, row);
    projectedEnd = projectEnd(rows).end;
    if (!historyKept && !replaceFile(historyPath, historyTsv(rows), complaint)) {
        ok = failed();
    }
    if (stoppedAt(kStopHistoryWritten)) {
        return ok;
    }
    if (!removeOldRuns(root, keep, runs, complaints)) {
        ok = false;
    }
    if (interrupted()) {
        return ok;
    }
    if (!replaceFile(inRoot(root, kHistoryPageName), historyPage(rows, runs), complaint)) {
        ok = failed();
    }
    if (stoppedAt(kStopPageWritten)) {
        return ok;
    }
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        if (run->complete) {
            if (const int error = replaceLink(run->name, inRoot(root, kLatestName)); error != 0) {
                complaints.push_back(cannotWriteMessage(
                    inRoot(root, kLatestName),
                    error == EEXIST ? notALinkReason() : std::string(std::strerror(error))));
                ok = false;
            }
            break;
        }
    }
    return ok;
}

void releaseRunsRoot(RunsRoot& root) {
    releaseOutputFolder(root.root);
}

}  // namespace nimbrel
