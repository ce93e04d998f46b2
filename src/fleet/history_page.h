// The history's page, index.html in a runs root: a chart of the DES-56
// objects and bytes left at each complete run, a table of the runs with
// links to their pages, and, when the figures fall, the day the migration
// would end at the pace of the last runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fleet/history_row.h"
#include "fleet/runs_root.h"

namespace nimbrel {

/// The runs that the projection's pace is taken over: the last ones.
inline constexpr std::size_t kPaceRuns = 4;

/// When the last DES-56 object would be gone at the pace of the last runs.
struct Projection {
    bool falling = false;   ///< the objects left fell over those runs
    std::size_t runs = 0;   ///< the runs the pace is taken over
    double perDay = 0;      ///< objects fewer a day
    std::int64_t end = -1;  ///< seconds since the epoch; -1: none told
};

/// The projection of `rows`, oldest first: the fall of all DES-56 objects
/// from the first to the last of the last kPaceRuns runs, divided by the
/// days between their starts, is the pace; the objects left at the last
/// run at that pace give the end.
Projection projectEnd(const std::vector<RunHistoryRow>& rows);

/// The page of `rows`, oldest first; `runs` are the runs' folders still in
/// the root, to which a row links when its run's is among them.
std::string historyPage(const std::vector<RunHistoryRow>& rows, const std::vector<RunFolder>& runs);

}  // namespace nimbrel
