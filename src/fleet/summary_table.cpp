/*
 * Builds the plain-text table a person reads. summaryTable first fixes the column widths from the
 * node names, the TOTAL row's status counts and any change texts, then appends the head, one row
 * per node in run order, the totals row and the notes. The widths must be known before any row is
 * written, because every row pads to them. Text columns pad by displayed width, count columns
 * right-align by byte size, and appendCounts gives node rows and the totals row the same layout.
 * Names, folders and messages pass through visibleText before they reach the output.
 */
#include "fleet/summary_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "fleet/readable_numbers.h"
#include "text/display_width.h"
#include "text/utf8_text.h"
#include "text/visible_text.h"

namespace nimbrel {

namespace {

// Pads by displayWidth rather than bytes, so a UTF-8 or wide-character name fills exactly its
// columns. Text wider than `width` is never cut; it pushes the rest of its row right, as a
// 45-character name does against the 40 cap.
void padTo(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    const std::size_t shown = displayWidth(text);
    if (shown < width) {
        out.append(width - shown, ' ');
    }
}

// Counts bytes, not displayed columns. Text longer than `width` is kept whole.
void rightAligned(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) {
        out.append(width - text.size(), ' ');
    }
    out += text;
}

// A count right-aligned, or blanks when it is not known.
void countColumn(std::string& out, std::int64_t value, std::size_t width) {
    // A negative count means not known and still fills the whole width with blanks, so the columns
    // after it stay aligned.
    rightAligned(out, value >= 0 ? shownCount(value) : std::string(), width);
}

// The widths of the count columns, their headings' own.
constexpr std::size_t kFileSpacesWidth = 11;
constexpr std::size_t kBackupWidth = 13;
constexpr std::size_t kArchiveWidth = 14;
constexpr std::size_t kBytesWidth = 12;
// "TOTAL", the least the node column takes, and "interrupted", the longest
// status word, the least the status column takes.
constexpr std::size_t kTotalWidth = 5;
constexpr std::size_t kStatusWidth = 12;

// The columns after the status, to the line end.
void appendCounts(std::string& out, const TableWidths& widths, std::int64_t fileSpaces,
                  std::int64_t backup, std::int64_t archive, std::string_view bytes,
                  std::string_view change) {
    countColumn(out, fileSpaces, kFileSpacesWidth);
    out += "  ";
    countColumn(out, backup, kBackupWidth);
    out += "  ";
    countColumn(out, archive, kArchiveWidth);
    out += "  ";
    rightAligned(out, bytes, kBytesWidth);
    // The change column and its two leading blanks appear only when tableWidths was given changes,
    // which is what makes widths.change nonzero.
    if (widths.change > 0) {
        out += "  ";
        rightAligned(out, change, widths.change);
    }
    out += '\n';
}

constexpr std::string_view kChangeHeading = "CHANGE";

// A name or a message as a person reads it: no control character in it
// reaches the terminal.
std::string shownName(std::string_view name) {
    return visibleText(name);
}

// "1 node" or "3 nodes".
std::string counted(std::int64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// A node new to the run or gone from it, with its own counts: "b (1 DES-56
// object, 10 B)", "c (counts not known)".
std::string nodeWithCounts(const ChangeRow& row) {
    // A new node has counts only from this run and a gone node only from the baseline, so presence
    // picks the side to read.
    const ComparedCounts& counts = row.presence == Presence::New ? row.after : row.before;
    std::string text = shownName(row.node) + " (";
    if (counts.backup < 0 || counts.archive < 0) {
        return text + "counts not known)";
    }
    // Backup and archive are combined with addCounts. The singular "DES-56 object" is used only
    // when the sum is exactly 1.
    const std::int64_t objects = addCounts(counts.backup, counts.archive);
    text += shownCount(objects) + (objects == 1 ? " DES-56 object" : " DES-56 objects");
    if (counts.bytesKnown) {
        text += ", " + shownBytes(counts.bytes);
    }
    return text + ")";
}

// The lines of the comparison: what the total change covers, then the
// nodes new to this run and those gone from it, each with its counts.
std::string comparisonNotes(const RunChanges& changes) {
    // For example, with 1 node in both runs and 1 not told, this reads "covers the 1 node of both
    // runs, but 1 node whose change cannot be told".
    const auto inBoth = static_cast<std::int64_t>(changes.nodesInBoth);
    std::string notes =
        "The total change covers the " + counted(inBoth, "node", "nodes") + " of both runs";
    if (changes.nodesNotTold > 0) {
        notes += ", but " +
                 counted(static_cast<std::int64_t>(changes.nodesNotTold), "node", "nodes") +
                 " whose change cannot be told";
    }
    notes += "; new and gone nodes are not in it.\n";
    // newRows and goneRows hold indices into changes.rows. Every "New" line is written before any
    // "Gone" line.
    for (const auto& [rows, word] :
         {std::pair{&changes.newRows, "New"}, {&changes.goneRows, "Gone"}}) {
        for (const std::size_t row : *rows) {
            notes += std::string(word) +
                     " since the baseline: " + nodeWithCounts(changes.rows[row]) + "\n";
        }
    }
    return notes;
}

}  // namespace

std::size_t tableNameWidth(std::string_view node) {
    return displayWidth(shownName(node));
}

TableWidths tableWidths(const RunRecord& run, const RunChanges* changes) {
    // The node width starts at 5 for "TOTAL". The status width grows to the TOTAL row's text: "1
    // ok, 1 failed, 1 crashed, 1 interrupted" is 40 characters and makes the status column 40
    // wide.
    TableWidths widths{kTotalWidth, std::max(kStatusWidth, statusCounts(run.totals).size()), 0};
    for (const NodeOutcome& node : run.nodes) {
        widths.node = std::max(widths.node, tableNameWidth(node.name));
    }
    // The cap is applied after the loop, so a longer name still counts fully in padTo and
    // overflows its column.
    widths.node = std::min(widths.node, kMaxNodeColumn);
    if (changes != nullptr) {
        // The change width is the largest of "CHANGE", the total change text and each node's
        // change text, all measured in bytes.
        widths.change = std::max(kChangeHeading.size(), totalChangeText(*changes).size());
        // nodeRow maps each node's index to its row in changes->rows. summaryTable indexes it by
        // node position, so it needs one entry per node.
        for (const std::size_t row : changes->nodeRow) {
            widths.change = std::max(widths.change, changeText(changes->rows[row]).size());
        }
    }
    return widths;
}

void appendTableHead(std::string& out, const TableWidths& widths) {
    padTo(out, "NODE", widths.node);
    out += "  ";
    padTo(out, "STATUS", widths.status);
    // These fixed headings are exactly 11, 13, 14 and 12 characters, the count widths above.
    // Changing either the headings or the widths means changing both.
    out += "  FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE  DES-56 BYTES";
    if (widths.change > 0) {
        out += "  ";
        rightAligned(out, kChangeHeading, widths.change);
    }
    out += '\n';
}

void appendTableRow(std::string& out, const TableWidths& widths, const NodeOutcome& node,
                    std::string_view change) {
    padTo(out, shownName(node.name), widths.node);
    out += "  ";
    padTo(out, statusWord(node.status), widths.status);
    out += "  ";
    std::uint64_t bytes = 0;
    // The bytes column is blank when nodeBytes reports that a scan did not finish.
    appendCounts(out, widths, node.fileSpaceCount, node.backup, node.archive,
                 nodeBytes(node, bytes) ? shownBytes(bytes) : std::string(), change);
}

// Statuses with a zero count are left out, and the rest keep kAllStatuses' order. byStatus
// {1,1,0,0,1,0} gives "1 ok, 1 failed, 1 interrupted". All zero gives an empty string.
std::string statusCounts(const RunTotals& totals) {
    std::string text;
    for (std::size_t i = 0; i < kAllStatuses.size(); ++i) {
        if (totals.byStatus[i] == 0) {
            continue;
        }
        if (!text.empty()) {
            text += ", ";
        }
        text += std::to_string(totals.byStatus[i]) + " " + std::string(statusWord(kAllStatuses[i]));
    }
    return text;
}

void appendTableTotals(std::string& out, const TableWidths& widths, const RunTotals& totals,
                       std::string_view change) {
    padTo(out, "TOTAL", widths.node);
    out += "  ";
    padTo(out, statusCounts(totals), widths.status);
    out += "  ";
    appendCounts(out, widths, totals.fileSpaces, totals.backup, totals.archive,
                 shownBytes(totals.bytes), change);
}

void appendTableNotes(std::string& out, const RunRecord& run, const RunChanges* changes,
                      std::string_view closing) {
    std::string notes;
    for (const NodeOutcome& node : run.nodes) {
        // Only a node that did not end ok and has a message gets a line. An interrupted node with
        // an empty message gets none.
        if (node.status != NodeStatus::Ok && !node.message.empty()) {
            notes += shownName(node.name) + ": " + shownName(node.message) + "\n";
        }
    }
    const RunTotals& totals = run.totals;
    if (totals.activeBytes > 0 || totals.inactiveBytes > 0) {
        notes += "Of the DES-56 backup bytes in the totals: " + shownBytes(totals.activeBytes) +
                 " of active objects, " + shownBytes(totals.inactiveBytes) + " of inactive ones.\n";
    }
    if (totals.incomplete > 0) {
        notes += "The totals leave out " +
                 counted(static_cast<std::int64_t>(totals.incomplete), "node", "nodes") +
                 " whose counts are not complete.\n";
    }
    if (totals.skipped > 0) {
        notes += counted(totals.skipped, "file space was", "file spaces were") +
                 " passed over: this survey reaches only file spaces whose type begins with "
                 "\"API:\".\n";
    }
    if (totals.matchedNone > 0) {
        std::string names;
        for (const NodeOutcome& node : run.nodes) {
            // The same test that set totals.matchedNone picks the names, so the count and the list
            // agree.
            if (node.status == NodeStatus::Ok && node.matchedNone) {
                names += (names.empty() ? "" : ", ") + shownName(node.name);
            }
        }
        notes += "Nothing was surveyed on " +
                 counted(static_cast<std::int64_t>(totals.matchedNone), "node", "nodes") +
                 ", where the pattern matched no file space of type \"API:\": " + names + ".\n";
    }
    if (changes != nullptr) {
        notes += comparisonNotes(*changes);
    }
    notes += closing;
    // The blank separator line is written only when some note or a closing exists. Otherwise the
    // output ends at the totals row.
    if (!notes.empty()) {
        out += '\n';
        out += notes;
    }
}

std::string summaryTable(const RunRecord& run, const RunChanges* changes,
                         std::string_view closing) {
    const TableWidths widths = tableWidths(run, changes);
    std::string out;
    appendTableHead(out, widths);
    for (std::size_t i = 0; i < run.nodes.size(); ++i) {
        appendTableRow(
            out, widths, run.nodes[i],
            changes != nullptr ? changeText(changes->rows[changes->nodeRow[i]]) : std::string());
    }
    appendTableTotals(out, widths, run.totals,
                      changes != nullptr ? totalChangeText(*changes) : std::string());
    appendTableNotes(out, run, changes, closing);
    return out;
}

std::string summariesLine(std::string_view folder, const std::vector<std::string>& written) {
    // When no summary was written there is no line at all, not an empty one.
    if (written.empty()) {
        return {};
    }
    std::string line =
        "Summaries in " + (folder == "." ? "the working folder" : shownName(folder)) + ":";
    for (std::size_t i = 0; i < written.size(); ++i) {
        line += (i == 0 ? " " : ", ") + written[i];
    }
    return line + "\n";
}

}  // namespace nimbrel
