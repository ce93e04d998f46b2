#include "fleet/progress_line.h"

#include <algorithm>
#include <cstdint>

#include "system/descriptor_io.h"
#include "system/terminal.h"

namespace nimbrel {

namespace {

// Digits in groups of three, as a person reads a large count.
std::string grouped(std::uint64_t value) {
    std::string digits = std::to_string(value);
    for (std::size_t at = digits.size(); at > 3; at -= 3) {
        digits.insert(at - 3, ",");
    }
    return digits;
}

// Two digits at least, as a clock shows them.
std::string twoDigits(std::uint64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

std::string clock(std::uint64_t seconds) {
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60);
}

}  // namespace

std::string progressLine(const Progress& progress, std::size_t width) {
    // The parts in the order they are shown, each with its rank: the one of
    // the highest rank is dropped first when the line does not fit.
    struct Part {
        std::string text;
        int rank;
    };
    Part parts[] = {
        {std::to_string(progress.done) + " of " + std::to_string(progress.all) + " nodes done", 0},
        {std::to_string(progress.running) + " running", 4},
        {std::to_string(progress.failed) + " failed", 1},
        {grouped(progress.objectsScanned) + " objects scanned", 5},
        {clock(progress.elapsedSeconds) + " elapsed", 2},
        {"", 3},
    };
    if (progress.done > 0 && progress.done < progress.all) {
        const std::uint64_t left =
            progress.elapsedSeconds * (progress.all - progress.done) / progress.done;
        parts[5].text = "about " + clock(left) + " left";
    }
    constexpr std::string_view kName = "nimbrel-fleet: ";
    constexpr int kNameRank = 6;
    const std::size_t room = width > 0 ? width - 1 : SIZE_MAX;
    for (int dropped = kNameRank + 1;; --dropped) {
        std::string line(dropped > kNameRank ? kName : "");
        for (const Part& part : parts) {
            if (part.rank < dropped && !part.text.empty()) {
                line += line.empty() || line == kName ? "" : ", ";
                line += part.text;
            }
        }
        if (line.size() <= room || dropped == 1) {
            return line.substr(0, std::min(line.size(), room));
        }
    }
}

void writeProgressLine(std::string_view line) {
    // A line longer than the terminal would wrap, and the next one could not
    // take its place: it is cut to the terminal's width.
    const std::size_t columns = standardErrorColumns();
    if (columns > 1 && line.size() >= columns) {
        line = line.substr(0, columns - 1);
    }
    // Back to the start of the line, the new text, and the rest of the old
    // one cleared.
    writeToStandardError("\r" + std::string(line) + "\x1b[K");
}

void clearProgressLine() {
    writeToStandardError("\r\x1b[K");
}

}  // namespace nimbrel
