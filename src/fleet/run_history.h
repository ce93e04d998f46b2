// The history of a runs root: a row for each complete run, in the file
// history.tsv of the root and, for its own run, in each run's folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fleet/history_row.h"
#include "fleet/run_record.h"

namespace nimbrel {

/// The history's name in the runs root.
inline constexpr const char* kHistoryName = "history.tsv";
/// The name of a complete run's own row in its folder: there once the run
/// has written its summaries, and so the mark of a complete run.
inline constexpr const char* kRunRowName = "nimbrel_fleet_run.tsv";

/// The row of the run in the folder `run`, from its record and its start
/// and end (ISO 8601, UTC).
RunHistoryRow historyRow(std::string_view run, const RunRecord& record, std::string_view started,
                         std::string_view finished);

/// The history file of `rows`: its header and a row for each.
std::string historyTsv(const std::vector<RunHistoryRow>& rows);

/// Reads a history file: its columns found by name, a column that it does
/// not have left unknown; false when it is not one (no column "run", a row
/// with another number of fields or a value that is not one of its column).
bool readHistory(std::string_view bytes, std::vector<RunHistoryRow>& rows);

/// Puts `row` in `rows` in the order of the runs' folders, in place of a
/// row of the same run.
void addToHistory(std::vector<RunHistoryRow>& rows, const RunHistoryRow& row);

}  // namespace nimbrel
