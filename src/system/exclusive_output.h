// Opening an output file for this run alone: never another output of the
// process, never a file another run is writing, and never a wait.
#pragma once

#include <cstddef>
#include <span>

namespace nimbrel {

/// How an exclusive open ended.
struct ExclusiveOutput {
    enum class Outcome {
        Opened,    ///< `fd` is the file's, emptied when it is a regular file
        Failed,    ///< a call failed: `error` holds its errno
        SameFile,  ///< the file is the output `others[sharedWith]` already writes to
        InUse,     ///< another run holds the file's lock
    };
    Outcome outcome = Outcome::Failed;
    int fd = -1;
    int error = 0;
    std::size_t sharedWith = 0;
};

/// Opens `path` for writing, creating it, without waiting and without
/// emptying it first: a FIFO that nobody reads is refused at once (ENXIO)
/// instead of holding the run, and a file that turns out to be another
/// output must not be emptied. Then, in this order: a regular file, FIFO
/// or socket that one of `others` (open descriptors, -1 for none) writes
/// to is refused (bytes of two outputs would mix; character devices such
/// as /dev/null or a terminal are shared by design); a regular file is
/// locked for this open description without waiting (the lock lasts until
/// the descriptor is closed; a file system without locks is used
/// unlocked); the descriptor is made to block again and a regular file
/// is emptied. Nothing is left open unless the outcome is Opened.
ExclusiveOutput openOutputExclusively(const char* path, std::span<const int> others);

}  // namespace nimbrel
