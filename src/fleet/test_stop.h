// A documented hook for the tests of an interrupted run: the fleet kills
// itself outright (SIGKILL) at the point of its work named by the
// environment variable NIMBREL_FLEET_TEST_STOP, so that a test can show
// what the folder holds after an interruption at exactly that point.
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

/// Kills this process when the variable names `point`.
void stopIfAsked(std::string_view point);

}  // namespace nimbrel
