#include "text/status_line.h"

#include <string>

#include "system/descriptor_io.h"
#include "system/terminal.h"

namespace nimbrel {

namespace {

// What the terminal has not taken yet of the last line written.
std::string gRest;
bool gShown = false;

// Writes what is left of the last line; true once all of it is out.
bool finishRest() {
    const std::size_t written = writeToStandardErrorNow(gRest);
    gRest.erase(0, written);
    return gRest.empty();
}

void writeNow(std::string bytes) {
    gRest = std::move(bytes);
    (void)finishRest();
    gShown = true;
}

// Two digits at least, as a clock shows them.
std::string twoDigits(std::uint64_t value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::string groupedDigits(std::uint64_t value) {
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i != 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

std::string clockTime(std::uint64_t seconds) {
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60);
}

void showStatusLine(std::string_view line) {
    // Asked before each line: a job may be sent to the background, or
    // brought back, at any time, and a background job that writes to its
    // terminal may be stopped for it. The rest of a line is dropped then.
    if (!standardErrorInForeground()) {
        gRest.clear();
        return;
    }
    if (!finishRest()) {
        return;  // the terminal takes nothing now: this line is dropped
    }
    const std::size_t columns = standardErrorColumns();
    if (columns > 0 && line.size() >= columns) {
        line = line.substr(0, columns - 1);
    }
    writeNow("\r" + std::string(line) + "\x1b[K");
}

void clearStatusLine() {
    if (gShown && standardErrorInForeground() && finishRest()) {
        writeNow("\r\x1b[K");
        gShown = false;
    }
}

}  // namespace nimbrel
