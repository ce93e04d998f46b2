// A documented hook for the tests of an interrupted run: the fleet kills
// itself outright (SIGKILL) at the point of its work named by the
// environment variable NIMBREL_FLEET_TEST_STOP, so that a test can show
// what the folder holds after an interruption at exactly that point; or,
// when the name ends in ":TERM", sends itself the terminate signal there
// and goes on, as it would when someone sent it at that moment.
#pragma once

#include <string_view>

namespace nimbrel {

/// The variable, and the points it may name: the new journal put in place,
/// the `n`th file of the run before removed ("removed-1", ...), the files
/// of the run before cleared away and the journal written anew.
inline constexpr const char* kTestStopVariable = "NIMBREL_FLEET_TEST_STOP";
inline constexpr std::string_view kStopJournalInPlace = "journal-in-place";
inline constexpr std::string_view kStopRemoved = "removed-";
inline constexpr std::string_view kStopCleared = "cleared";
/// The points of a run in a runs root once its nodes are done: its own row
/// written, the history written, the `n`th old run renamed out of the runs
/// and about to be removed ("removing-run-1", ...), the history's page
/// written.
inline constexpr std::string_view kStopRowWritten = "row-written";
inline constexpr std::string_view kStopHistoryWritten = "history-written";
inline constexpr std::string_view kStopRemovingRun = "removing-run-";
inline constexpr std::string_view kStopPageWritten = "page-written";
/// After a point's name: the terminate signal rather than SIGKILL.
inline constexpr std::string_view kStopByTerminate = ":TERM";

/// Kills this process when the variable names `point`, or sends it the
/// terminate signal when it names `point` followed by kStopByTerminate.
void stopIfAsked(std::string_view point);

}  // namespace nimbrel
