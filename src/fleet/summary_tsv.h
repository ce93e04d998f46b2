// The two summary files of a fleet run: tab-separated values, UTF-8 and LF
// line ends (Linux conventions, unlike the per-node reports, which are the
// program's own report byte for byte).
#pragma once

#include <string>
#include <string_view>

#include "fleet/run_record.h"
#include "fleet/tsv_fields.h"

namespace nimbrel {

/// The header row of the node summary, with its line end.
std::string_view nodeSummaryHeader();

/// The header row of the file space summary, with its line end.
std::string_view fileSpaceSummaryHeader();

/// Appends the node summary's row of `node`, with its line end; an
/// unknown count is left empty.
void appendNodeRow(std::string& out, const NodeRecord& node);

/// Appends the file space summary's row of `fileSpace` of node `node`, with
/// its line end; an unknown count is left empty.
void appendFileSpaceRow(std::string& out, std::string_view node, const FileSpaceRecord& fileSpace);

/// The node summary of `run`: its header and a row for each node.
std::string nodeSummaryTsv(const RunRecord& run);

/// The file space summary of `run`: its header and a row for each file
/// space of each node.
std::string fileSpaceSummaryTsv(const RunRecord& run);

}  // namespace nimbrel
