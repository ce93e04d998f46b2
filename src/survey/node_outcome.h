// What a node's survey found, for a caller that surveys many nodes: one
// record from where it is counted to every output that shows it. The
// survey fills it as it goes; `nimbrel` itself asks for none of it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/failure_messages.h"

namespace nimbrel {

/// How a node's survey ended.
enum class NodeStatus {
    Ok,           ///< surveyed cleanly
    Failed,       ///< a library call failed, or an output could not be written
    Interrupted,  ///< stopped by an interruption, or never started because of one
    Crashed,      ///< its process ended without telling how its survey went
    NotStarted,   ///< never started: sign-ons before it were refused
    TimedOut,     ///< stopped when it ran past the time limit
};

/// Every status, in the order the totals name them.
inline constexpr std::array kAllStatuses = {NodeStatus::Ok,          NodeStatus::Failed,
                                            NodeStatus::TimedOut,    NodeStatus::Crashed,
                                            NodeStatus::Interrupted, NodeStatus::NotStarted};
static_assert(kAllStatuses.size() == static_cast<std::size_t>(NodeStatus::TimedOut) + 1,
              "every status is named in the totals");

/// One file space that matched the pattern. Text is UTF-8. A count of -1 is
/// not known: its scan did not finish (or never ran). The bytes of a scan
/// stay 0 and the backup scan's counts by state stay -1 until that scan has
/// finished, so that nothing of a scan cut short passes for a count.
struct FileSpaceOutcome {
    std::string name;
    std::string type;
    bool unicode = false;
    /// Whether the survey scanned it; false: it was passed over, its type
    /// not being one the survey reaches, and it has no counts.
    bool surveyed = true;
    std::int64_t backup = -1;  ///< DES-56 backup objects
    std::int64_t archive = -1;
    /// The DES-56 backup objects by state: active (1) and inactive (2); an
    /// object in another state is in `backup` alone.
    std::int64_t backupActive = -1;
    std::int64_t backupInactive = -1;
    /// The sums of the objects' size estimates, each read unsigned as
    /// high x 2^32 + low, held at 2^64 - 1 (saturating_sums.h); the backup
    /// bytes of the active and of the inactive objects among them as well.
    std::uint64_t backupBytes = 0;
    std::uint64_t archiveBytes = 0;
    std::uint64_t backupActiveBytes = 0;
    std::uint64_t backupInactiveBytes = 0;

    bool operator==(const FileSpaceOutcome&) const = default;
};

/// One node's survey. Text is UTF-8. A count of -1 is not known: the list
/// of file spaces is not whole, or a scan of that kind did not finish; a
/// partial sum would pass for the node's count. Bytes are then 0.
struct NodeOutcome {
    /// The node as the outputs name it and its report file's name, given by
    /// the caller that surveys many nodes; the survey leaves them alone.
    std::string name;
    std::string report;
    NodeStatus status = NodeStatus::Crashed;
    std::string message;  ///< the first failure's, without its line end; empty: none
    /// The return code of the library call whose failure `message` tells,
    /// and the library's text for it; unset and empty when none failed.
    std::optional<std::int16_t> rc;
    std::string rcText;
    bool signOnRefused = false;  ///< that call was the sign-on
    /// Seconds since the epoch when the caller started the node's survey
    /// and saw it end; -1: never started.
    std::int64_t started = -1;
    std::int64_t finished = -1;
    std::int64_t fileSpaceCount = -1;     ///< the file spaces surveyed
    std::int64_t fileSpacesSkipped = -1;  ///< those passed over
    /// The sums over the surveyed file spaces, as FileSpaceOutcome has them.
    std::int64_t backup = -1;
    std::int64_t archive = -1;
    std::int64_t backupActive = -1;
    std::int64_t backupInactive = -1;
    std::uint64_t backupBytes = 0;
    std::uint64_t archiveBytes = 0;
    std::uint64_t backupActiveBytes = 0;
    std::uint64_t backupInactiveBytes = 0;
    /// The objects of every kind that the scans fetched from the server,
    /// DES-56 or not: what the node's survey costs, for an estimate of the
    /// time left the next time. -1: not known (the survey did not finish,
    /// or its caller did not ask for the count).
    std::int64_t objectsScanned = -1;
    /// The list of file spaces was whole and the pattern matched no file
    /// space that the survey reaches: its counts of 0 say nothing.
    bool matchedNone = false;
    /// The surveyed file spaces in list order, then those passed over in
    /// list order; as far as the list went when it is not whole.
    std::vector<FileSpaceOutcome> fileSpaces;

    bool operator==(const NodeOutcome&) const = default;
};

/// Keeps the failure of the library call at `site`, with its return code
/// `rc` and the library's text for it, in `outcome` (when given) unless an
/// earlier failure is kept there already.
void noteLibraryFailure(NodeOutcome* outcome, LibraryFailure site, std::int16_t rc,
                        std::u16string_view rcText);

/// Keeps `problem` as the outcome's message unless one is kept already.
void noteProblem(NodeOutcome& outcome, std::u16string_view problem);

/// Sets the node's counts from its file spaces once the survey has ended:
/// each known only when the list is whole and every scan of its kind
/// finished; every sum held at its largest value (saturating_sums.h).
void sumFileSpaces(NodeOutcome& outcome);

/// Sets whether the pattern matched no file space the survey reaches, from
/// the number of file spaces surveyed (sumFileSpaces does as well).
void noteWhatMatched(NodeOutcome& outcome);

}  // namespace nimbrel
