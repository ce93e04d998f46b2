#include "fleet/progress_line.h"

#include <cstdint>
#include <iterator>

#include "text/status_line.h"

namespace nimbrel {

std::string progressLine(const Progress& progress, std::size_t width) {
    const std::string done = std::to_string(progress.done);
    const std::string all = std::to_string(progress.all);
    const std::string failed = std::to_string(progress.failed) + " failed";
    const std::string objects = groupedDigits(progress.objectsScanned) + " objects";
    const std::string running = std::to_string(progress.running) + " running";
    const std::string elapsed = clockTime(progress.elapsedSeconds) + " elapsed";
    const std::string nodesDone = done + " of " + all + " nodes done";
    // From the most to the least said; the first that fits is shown.
    const std::string lines[] = {
        "nimbrel-fleet: " + nodesDone + ", " + running + ", " + failed + ", " + objects +
            " scanned, " + elapsed,
        nodesDone + ", " + running + ", " + failed + ", " + objects + " scanned, " + elapsed,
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
