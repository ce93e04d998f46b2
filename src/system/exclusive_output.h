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
        Link,      ///< a symbolic link, not followed (see LinkRule)
    };
    Outcome outcome = Outcome::Failed;
    int fd = -1;
    int error = 0;
    std::size_t sharedWith = 0;
};

/// Whether the name of an output may be a symbolic link.
enum class LinkRule {
    Follow,       ///< followed wherever it leads, as any program opens a file
    DevicesOnly,  ///< followed only to a character device (/dev/null); any
                  ///< other link is refused, and a dangling one creates nothing
};

/// Opens `path` with `flags` (O_CREAT added) as `links` allows, mode 0666
/// before the umask. -1 with errno set when it cannot; `link` then tells
/// that the name is a symbolic link the rule refuses (errno ELOOP).
/// POSIX only.
int openOutputName(const char* path, int flags, LinkRule links, bool& link);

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
/// is emptied. Under LinkRule::DevicesOnly a symbolic link that leads to
/// anything but a character device is refused (Link) before anything is
/// written through it. Nothing is left open unless the outcome is Opened.
ExclusiveOutput openOutputExclusively(const char* path, std::span<const int> others,
                                      LinkRule links = LinkRule::Follow);

}  // namespace nimbrel
