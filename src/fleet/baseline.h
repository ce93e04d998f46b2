// The run that --compare measures this one against: its two summary
// files, read back from the folder they were written into.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fleet/readable_numbers.h"

namespace nimbrel {

/// DES-56 counts as a summary gives them: a count of -1 is not known, and
/// neither are the bytes when `bytesKnown` is false (a summary written
/// before the bytes were counted, or a scan that did not finish), nor the
/// backup bytes by state when `stateBytesKnown` is false (a summary
/// written before they were counted, or a backup scan that did not finish).
struct ComparedCounts {
    std::int64_t backup = -1;
    std::int64_t archive = -1;
    std::uint64_t bytes = 0;  ///< backup and archive
    bool bytesKnown = false;
    std::uint64_t activeBytes = 0;
    std::uint64_t inactiveBytes = 0;
    bool stateBytesKnown = false;
};

/// The counts that a comparison takes of a node's or a file space's
/// outcome: the bytes known when both scans finished, those by state when
/// the backup scan did.
template <typename Row>
ComparedCounts comparedCounts(const Row& row) {
    const bool known = row.backup >= 0 && row.archive >= 0;
    const bool stateKnown = row.backup >= 0;
    return {row.backup,
            row.archive,
            known ? addBytes(row.backupBytes, row.archiveBytes) : 0,
            known,
            stateKnown ? row.backupActiveBytes : 0,
            stateKnown ? row.backupInactiveBytes : 0,
            stateKnown};
}

/// A surveyed file space of the baseline.
struct BaselineFileSpace {
    std::string name;  ///< UTF-8, escapes undone
    ComparedCounts counts;
};

/// A node of the baseline.
struct BaselineNode {
    std::string name;  ///< UTF-8, escapes undone
    ComparedCounts counts;
    std::vector<BaselineFileSpace> fileSpaces;
    /// The objects its survey scanned; -1: not known (the survey did not
    /// finish, or the summary was written before they were kept).
    std::int64_t objectsScanned = -1;
};

/// The baseline's nodes in the order of its node summary.
struct Baseline {
    std::string folder;
    std::vector<BaselineNode> nodes;
};

/// Reads the summaries in `folder`; false with `complaint` (the file, the
/// line and what is wrong) when they cannot be read or are not summaries
/// of this program: a header without the columns compared, a row with
/// another number of fields, a count that is not one.
bool readBaseline(const std::string& folder, Baseline& baseline, std::string& complaint);

}  // namespace nimbrel
