// Texts of nimbrel-fleet's own outputs that the end-to-end tests of the
// fleet expect, written out by hand.
#pragma once

#include <string>

#include "support/node_summary.h"

namespace nimbrel::testing {

/// The header rows of the two summaries.
inline const std::string kNodeHeader =
    "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport"
    "\tdes56_backup_active\tdes56_backup_inactive\tdes56_backup_bytes\tdes56_archive_bytes"
    "\tfile_spaces_skipped\tstarted\tfinished\trc\tdes56_backup_active_bytes"
    "\tdes56_backup_inactive_bytes\tnothing_matched\tobjects_scanned\n";
inline const std::string kFileSpaceHeader =
    "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive\tdes56_backup_active"
    "\tdes56_backup_inactive\tdes56_backup_bytes\tdes56_archive_bytes\tsurveyed"
    "\tdes56_backup_active_bytes\tdes56_backup_inactive_bytes\n";

/// The notes under the table: one file space passed over, and the closing
/// line of a run whose output folder is "out".
inline const std::string kOnePassedOver =
    "1 file space was passed over: this survey reaches only file spaces whose type begins with "
    "\"API:\".\n";
inline const std::string kSummariesInOut =
    "Summaries in out: nimbrel_fleet_nodes.tsv, nimbrel_fleet_filespaces.tsv, "
    "nimbrel_fleet.json, nimbrel_fleet.html\n";
/// The end of a node summary's row (without its return code and line end)
/// for a node that ran, with its times masked.
inline const std::string kRan = "\t" + kTime + "\t" + kTime + "\t";
/// The same for a node that never ran.
inline const std::string kNeverRan = "\t\t\t";
/// The end of a node summary's row after its return code, for a node whose
/// counts are not known: no bytes by state, the pattern not found to match
/// nothing, and no objects scanned.
inline const std::string kNoStateBytes = "\t\t\tno\t";

/// The line that follows a refused command line.
inline const std::string kUsageHint = "Try 'nimbrel-fleet --help' for more information.\n";

}  // namespace nimbrel::testing
