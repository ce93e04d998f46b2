// A runs root: a folder that holds one folder per run, named by the run's
// start (UTC), with the link "latest" to the newest complete run, the
// history of the complete runs and its page.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/history_row.h"
#include "fleet/output_folder.h"

namespace nimbrel {

/// The link in the root to the newest complete run.
inline constexpr const char* kLatestName = "latest";
/// The history's page in the root.
inline constexpr const char* kHistoryPageName = "index.html";

/// The folder name of a run started `seconds` after the epoch:
/// "2026-12-13T154200Z".
std::string runFolderName(std::int64_t seconds);

/// Whether `name` is one that runFolderName makes.
bool isRunFolderName(std::string_view name);

/// A run's folder in the root, as the fleet made it: its name and whether
/// the run completed.
struct RunFolder {
    std::string name;
    bool complete = false;
};

/// The root taken for one run, and where that run writes.
struct RunsRoot {
    OutputFolder root;      ///< its lock held for the whole run
    std::string run;        ///< the run's folder's name
    std::string runFolder;  ///< and its path
    std::string baseline;   ///< the newest complete run before it; empty: none
    bool resumed = false;   ///< the run continues one that did not complete
};

/// Takes the root `path` (made when missing) for a run that starts at
/// `started`: with `resume` the newest run, when it did not complete;
/// otherwise a new folder. False with `complaint` when it cannot be used.
bool openRunsRoot(const std::string& path, bool resume, std::int64_t started, RunsRoot& root,
                  std::string& complaint);

/// Records the run as complete: its row in its folder and in the history,
/// the history's page, the link "latest" moved to it, and the oldest
/// complete runs beyond `keep` (0: every one kept) removed; `projectedEnd`
/// is then the day the history's page tells for the last DES-56 object
/// (seconds since the epoch), -1 when it tells none. False when any of it
/// failed, each failure told in `complaints`.
bool completeRun(const RunsRoot& root, const RunHistoryRow& row, unsigned keep,
                 std::vector<std::string>& complaints, std::int64_t& projectedEnd);

/// Gives the root back for other runs.
void releaseRunsRoot(RunsRoot& root);

}  // namespace nimbrel
