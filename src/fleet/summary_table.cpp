#include "fleet/summary_table.h"

#include <algorithm>
#include <cstdint>

#include "fleet/readable_numbers.h"
#include "text/display_width.h"
#include "text/utf8_text.h"
#include "text/visible_text.h"

namespace nimbrel {

namespace {

void padTo(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    const std::size_t shown = displayWidth(text);
    if (shown < width) {
        out.append(width - shown, ' ');
    }
}

void rightAligned(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) {
        out.append(width - text.size(), ' ');
    }
    out += text;
}

// A count right-aligned, or blanks when it is not known.
void countColumn(std::string& out, std::int64_t value, std::size_t width) {
    rightAligned(out, value >= 0 ? groupedCount(value) : std::string(), width);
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

}  // namespace

std::size_t tableNameWidth(std::string_view node) {
    return displayWidth(shownName(node));
}

TableWidths tableWidths(const RunRecord& run, const RunChanges* changes) {
    TableWidths widths{kTotalWidth, std::max(kStatusWidth, statusCounts(run.totals).size()), 0};
    for (const NodeOutcome& node : run.nodes) {
        widths.node = std::max(widths.node, tableNameWidth(node.name));
    }
    widths.node = std::min(widths.node, kMaxNodeColumn);
    if (changes != nullptr) {
        widths.change = std::max(kChangeHeading.size(), totalChangeText(*changes).size());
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
    appendCounts(out, widths, node.fileSpaceCount, node.backup, node.archive,
                 nodeBytes(node, bytes) ? binaryBytes(bytes) : std::string(), change);
}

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
                 binaryBytes(totals.bytes), change);
}

void appendTableNotes(std::string& out, const RunRecord& run, const RunChanges* changes,
                      std::string_view closing) {
    std::string notes;
    for (const NodeOutcome& node : run.nodes) {
        if (node.status != NodeStatus::Ok && !node.message.empty()) {
            notes += shownName(node.name) + ": " + shownName(node.message) + "\n";
        }
    }
    const RunTotals& totals = run.totals;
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
    if (changes != nullptr && changes->goneNodes > 0) {
        notes += counted(static_cast<std::int64_t>(changes->goneNodes), "node", "nodes") +
                 " of the baseline " + (changes->goneNodes == 1 ? "is" : "are") +
                 " not in this run: see the changes file.\n";
    }
    notes += closing;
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
