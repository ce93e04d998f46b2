// The progress line a fleet run shows on standard error when that is a
// terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nimbrel {

/// How far a run has come, for the progress line.
struct Progress {
    std::size_t done;
    std::size_t all;
    std::size_t running;
    std::size_t failed;
    std::uint64_t objectsScanned;
    std::uint64_t elapsedSeconds;
};

/// The progress line, without a line end: nodes done of all, running,
/// failed, objects scanned, elapsed time and an estimate of what is left.
/// On a terminal `width` columns wide (0: not known) it takes at most
/// width - 1 of them, so that it never wraps: the parts that say least go
/// first (the program's name, the objects, the running nodes, the
/// estimate, the elapsed time, the failed nodes), and the nodes done are
/// cut to fit as a last resort.
std::string progressLine(const Progress& progress, std::size_t width = 0);

/// Shows `line` as the progress line on standard error (a terminal): it
/// takes the place of the one before.
void writeProgressLine(std::string_view line);

/// Takes the progress line away, so that what follows starts on a clean line.
void clearProgressLine();

}  // namespace nimbrel
