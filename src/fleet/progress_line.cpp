#include "fleet/progress_line.h"

#include <cmath>
#include <cstdint>
#include <iterator>

#include "text/status_line.h"

namespace nimbrel {

namespace {

// The longest estimate shown: beyond it the pace says nothing.
constexpr double kLongestEstimate = 1e9;

// ", about 00:10:00 left", or nothing when the progress supports no
// estimate.
std::string timeLeft(const Progress& progress) {
    if (progress.objectsExpected <= progress.objectsScanned || progress.objectsScanned == 0 ||
        progress.elapsedSeconds == 0) {
        return {};
    }
    const double left = static_cast<double>(progress.objectsExpected - progress.objectsScanned) *
                        static_cast<double>(progress.elapsedSeconds) /
                        static_cast<double>(progress.objectsScanned);
    if (left >= kLongestEstimate) {
        return {};
    }
    return ", about " + clockTime(static_cast<std::uint64_t>(std::llround(left))) + " left";
}

}  // namespace

std::string progressLine(const Progress& progress, std::size_t width) {
    const std::string done = std::to_string(progress.done);
    const std::string all = std::to_string(progress.all);
    const std::string failed = std::to_string(progress.failed) + " failed";
    const std::string objects = groupedDigits(progress.objectsScanned) + " objects";
    const std::string running = std::to_string(progress.running) + " running";
    const std::string elapsed = clockTime(progress.elapsedSeconds) + " elapsed";
    const std::string nodesDone = done + " of " + all + " nodes done";
    const std::string left = timeLeft(progress);
    // From the most to the least said; the first that fits is shown.
    // Without an estimate the third and the fourth are the same.
    const std::string lines[] = {
        "nimbrel-fleet: " + nodesDone + ", " + running + ", " + failed + ", " + objects +
            " scanned, " + elapsed + left,
        nodesDone + ", " + running + ", " + failed + ", " + objects + " scanned, " + elapsed + left,
        nodesDone + ", " + failed + ", " + objects + " scanned, " + elapsed + left,
        nodesDone + ", " + failed + ", " + objects + " scanned, " + elapsed,
        nodesDone + ", " + failed + ", " + objects + " scanned",
        done + "/" + all + " nodes, " + failed + ", " + objects,
        done + "/" + all + " nodes, " + objects,
    };
    const std::size_t room = width > 0 ? width - 1 : SIZE_MAX;
    for (const std::string& line : lines) {
        if (line.size() <= room) {
            return line;
        }
    }
    return std::end(lines)[-1].substr(0, room);
}

}  // namespace nimbrel
