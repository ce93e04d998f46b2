// The progress line a fleet run shows on standard error when that is a
// terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace nimbrel {

/// How far a run has come, for the progress line.
struct Progress {
    std::size_t done;
    std::size_t all;
    std::size_t running;
    std::size_t failed;
    std::uint64_t objectsScanned;
    std::uint64_t elapsedSeconds;
    /// The objects the whole run is expected to scan; 0: not known.
    std::uint64_t objectsExpected = 0;
};

/// The progress line, without a line end: nodes done of all, running,
/// failed, objects scanned, the time elapsed and, when the objects the run
/// is expected to scan are known, an estimate of the time left: the
/// objects still to scan at the pace of those scanned so far. Without them
/// it shows none, since the nodes done say nothing of the time the ones
/// left take; nor once the run has scanned all it was expected to. On a
/// terminal `width` columns wide (0: not known) it takes at most width - 1
/// of them, so that it never wraps: the parts that say least go first (the
/// program's name, the running nodes), then the estimate, the elapsed time,
/// then the rest is said in short ("4/10 nodes, 1 failed, 1,234,567
/// objects"), which keeps the objects scanned on a terminal of 40 columns;
/// the failed nodes go next, and the short line is cut to fit as a last
/// resort.
std::string progressLine(const Progress& progress, std::size_t width = 0);

}  // namespace nimbrel
