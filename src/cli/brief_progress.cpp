/*
 * Builds and paces the status line of a brief run. watchBriefProgress hooks seen into the survey's
 * watch, and seen redraws the line at most every 250 ms unless the file space changes.
 * endBriefProgress clears the line when a watch was set.
 */
#include "cli/brief_progress.h"

#include <string>

#include "system/standard_streams.h"
#include "system/terminal.h"
#include "text/status_line.h"

namespace nimbrel {

namespace {

// A few lines a second; between them the scan's counts come and go.
constexpr std::chrono::milliseconds kEvery{250};

void seen(void* context, std::u16string_view fileSpace, std::uint64_t scanned) {
    auto& progress = *static_cast<BriefProgress*>(context);
    const auto now = std::chrono::steady_clock::now();
    // A new file space is shown at once.
    if (fileSpace.data() == progress.fileSpace.data() && now - progress.shown < kEvery) {
        return;
    }
    progress.fileSpace = fileSpace;
    progress.shown = now;
    const auto elapsed = std::chrono::duration_cast<std::chrono::seconds>(now - progress.started);
    showStatusLine(
        briefProgressLine(fileSpace, scanned, static_cast<std::uint64_t>(elapsed.count())));
}

}  // namespace

std::string briefProgressLine(std::u16string_view fileSpace, std::uint64_t scanned,
                              std::uint64_t elapsedSeconds) {
    std::string line = "nimbrel: ";
    for (char16_t ch : fileSpace) {
        // The ranges cover C0, DEL and C1; any other character goes through latin1Byte.
        const bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
        line += control ? '?' : latin1Byte(ch);
    }
    return line + ", " + groupedDigits(scanned) + " objects scanned, " + clockTime(elapsedSeconds) +
           " elapsed";
}

void watchBriefProgress(bool verbose, BriefProgress& progress, SurveyOptions& options,
                        Output& console) {
    if (verbose || !statusLineOnStandardError()) {
        return;
    }
    progress.started = std::chrono::steady_clock::now();
    options.objectsScanned = &progress.scanned;
    options.watch = {seen, &progress};
    // Clearing the line before each report line is only needed when both streams reach one
    // terminal.
    console.clearsStatusLine = sameTerminal(kStandardOutput, kStandardError);
}

void endBriefProgress(const SurveyOptions& options) {
    // A set watch marks a run whose line may have been shown.
    if (options.watch.seen != nullptr) {
        clearStatusLine();
    }
}

}  // namespace nimbrel
