/*
 * Keeps a node's first failure and turns its per-file-space results into node totals. For failures
 * and problems alike, the first message written wins. Sums cover surveyed file spaces only, keep a
 * kind only when every one of its scans finished, and saturate.
 */
#include "survey/node_outcome.h"

#include "survey/saturating_sums.h"
#include "text/utf8_text.h"

namespace nimbrel {

void noteLibraryFailure(NodeOutcome* outcome, LibraryFailure site, std::int16_t rc,
                        std::u16string_view rcText) {
    // An empty message counts as none kept, so an earlier empty problem does not block this
    // failure.
    if (outcome == nullptr || !outcome->message.empty()) {
        return;
    }
    appendUtf8(outcome->message, libraryFailureText(site, rcText));
    outcome->rc = rc;
    appendUtf8(outcome->rcText, rcText);
    outcome->signOnRefused = site == LibraryFailure::SignOn;
}

void noteProblem(NodeOutcome& outcome, std::u16string_view problem) {
    if (outcome.message.empty()) {
        appendUtf8(outcome.message, problem);
    }
}

void noteWhatMatched(NodeOutcome& outcome) {
    // Only a whole list of exactly 0 sets it; -1, a list not whole, leaves it false.
    outcome.matchedNone = outcome.fileSpaceCount == 0;
}

void sumFileSpaces(NodeOutcome& outcome) {
    noteWhatMatched(outcome);
    // When the list is not whole, the node's counts keep the values they had, -1 and bytes 0 by
    // default.
    if (outcome.fileSpaceCount < 0) {
        return;
    }
    FileSpaceOutcome sum;
    // Counts default to -1, so they are zeroed here; the bytes already start at 0.
    sum.backup = sum.archive = sum.backupActive = sum.backupInactive = 0;
    bool backupWhole = true;
    bool archiveWhole = true;
    for (const FileSpaceOutcome& fs : outcome.fileSpaces) {
        if (!fs.surveyed) {
            continue;
        }
        // A scan that finished knows its counts by state as well.
        backupWhole = backupWhole && fs.backup >= 0;
        archiveWhole = archiveWhole && fs.archive >= 0;
        if (backupWhole) {
            sum.backup = addCounts(sum.backup, fs.backup);
            sum.backupActive = addCounts(sum.backupActive, fs.backupActive);
            sum.backupInactive = addCounts(sum.backupInactive, fs.backupInactive);
            sum.backupBytes = addBytes(sum.backupBytes, fs.backupBytes);
            sum.backupActiveBytes = addBytes(sum.backupActiveBytes, fs.backupActiveBytes);
            sum.backupInactiveBytes = addBytes(sum.backupInactiveBytes, fs.backupInactiveBytes);
        }
        if (archiveWhole) {
            sum.archive = addCounts(sum.archive, fs.archive);
            sum.archiveBytes = addBytes(sum.archiveBytes, fs.archiveBytes);
        }
    }
    // A kind that is not whole is left as it was, so a partial sum never passes for the node's
    // count.
    if (backupWhole) {
        outcome.backup = sum.backup;
        outcome.backupActive = sum.backupActive;
        outcome.backupInactive = sum.backupInactive;
        outcome.backupBytes = sum.backupBytes;
        outcome.backupActiveBytes = sum.backupActiveBytes;
        outcome.backupInactiveBytes = sum.backupInactiveBytes;
    }
    if (archiveWhole) {
        outcome.archive = sum.archive;
        outcome.archiveBytes = sum.archiveBytes;
    }
}

}  // namespace nimbrel
