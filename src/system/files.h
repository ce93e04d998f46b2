// Files of an output folder: its lock, the parts read back, the summaries
// put in place whole.
#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

/// How taking a folder's lock file ended.
struct FileLock {
    enum class Outcome {
        Taken,   ///< `fd` holds the lock until it is closed
        InUse,   ///< another run holds a lock on the file, even a shared one
        Failed,  ///< a call failed: `error` holds its errno
    };
    Outcome outcome = Outcome::Failed;
    int fd = -1;
    int error = 0;
};

/// Opens `path`, creating it empty when missing, and locks it whole for
/// writing without waiting; the lock belongs to the open description, so
/// it lasts until the descriptor is closed, whichever process closes it.
FileLock lockFile(const std::string& path);

/// Opens `path` for reading; -1 with errno set when it cannot.
int openForReading(const std::string& path);

/// Writes `bytes` to `path` + ".new" and renames it over `path` once it is
/// whole, so that a reader never meets half a file; false with `error`
/// set, and nothing left behind, when it cannot.
bool replaceFileWhole(const std::string& path, std::string_view bytes, int& error);

}  // namespace nimbrel
