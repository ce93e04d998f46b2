// The counts beside a node's or a file space's DES-56 objects, written
// compactly in unit tests of the fleet's outputs.
#pragma once

#include <cstdint>

namespace nimbrel::testing {

/// The backup objects by state and the bytes of each kind and state, as a row of an
/// outcome holds them; the defaults are those of a scan that did not finish.
struct Volume {
    std::int64_t active = -1;
    std::int64_t inactive = -1;
    std::uint64_t backupBytes = 0;
    std::uint64_t archiveBytes = 0;
    std::uint64_t activeBytes = 0;  ///< the backup bytes of active objects
    std::uint64_t inactiveBytes = 0;

    /// Sets them in a NodeOutcome or a FileSpaceOutcome.
    template <typename Row>
    void setIn(Row& row) const {
        row.backupActive = active;
        row.backupInactive = inactive;
        row.backupBytes = backupBytes;
        row.archiveBytes = archiveBytes;
        row.backupActiveBytes = activeBytes;
        row.backupInactiveBytes = inactiveBytes;
    }
};

}  // namespace nimbrel::testing
