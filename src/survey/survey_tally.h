// What a run tells a caller that surveys many nodes, beyond its report.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/failure_messages.h"

namespace nimbrel {

/// One listed file space and the DES-56 objects its scans found; a count
/// stays -1 when its scan did not finish, and its bytes then mean nothing.
struct FileSpaceTally {
    std::u16string name;
    std::u16string type;
    bool unicode = false;
    std::int64_t backup = -1;
    std::int64_t archive = -1;
    /// The backup objects by state: active (1) and inactive (2); another
    /// state is in `backup` alone.
    std::int64_t backupActive = -1;
    std::int64_t backupInactive = -1;
    /// The sums of the objects' size estimates, each read unsigned as
    /// high x 2^32 + low; a sum past 2^64 wraps.
    std::uint64_t backupBytes = 0;
    std::uint64_t archiveBytes = 0;
};

/// A file space that matched the pattern but that the survey passed over:
/// its type is not one the program reaches.
struct SkippedFileSpace {
    std::u16string name;
    std::u16string type;
    bool unicode = false;
};

/// What a run found, for a caller that surveys many nodes.
struct SurveyTally {
    std::vector<FileSpaceTally> fileSpaces;  ///< the listed file spaces, in list order
    std::vector<SkippedFileSpace> skipped;   ///< the passed-over ones, in list order
    bool listed = false;     ///< the enumeration ended well: `fileSpaces` is the whole list
    std::u16string problem;  ///< the first failure's message, without its line end; empty: none
    /// The return code of the library call whose failure `problem` tells,
    /// and the library's text for it; unset when no call failed first.
    std::optional<std::int16_t> rc;
    std::u16string rcText;
    bool signOnRefused = false;  ///< that call was the sign-on
    bool interrupted = false;
};

/// What a caller that surveys many nodes is told as soon as it happens.
struct SurveyEvents {
    /// Called once the sign-on has succeeded, before anything else is asked
    /// of the node; with `context`.
    void (*signedOn)(const void* context) = nullptr;
    const void* context = nullptr;
};

/// What a caller other than the program's own entry point asks of a run.
struct SurveyOptions {
    /// The node's part of the detail files' names; empty: the node name.
    std::u16string_view fileTag = {};
    /// Filled as the run goes, when given.
    SurveyTally* tally = nullptr;
    /// Raised as replies of the scans arrive (every 1,024, and at a scan's
    /// end), when given; another process may read it while the run goes on.
    std::atomic<std::uint64_t>* objectsScanned = nullptr;
    /// Told of the sign-on's success; nothing when not given.
    SurveyEvents events = {};
};

/// Keeps the failure of the library call at `site`, with its return code
/// `rc` and the library's text for it, in `tally` (when given) unless an
/// earlier failure is kept there already.
void noteLibraryFailure(SurveyTally* tally, LibraryFailure site, std::int16_t rc,
                        std::u16string_view rcText);

}  // namespace nimbrel
