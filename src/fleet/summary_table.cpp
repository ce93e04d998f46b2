#include "fleet/summary_table.h"

#include <algorithm>
#include <cstdint>

#include "fleet/summary_tsv.h"
#include "fleet/utf8_text.h"
#include "text/format.h"

namespace nimbrel {

namespace {

void padTo(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    const std::size_t shown = displayWidth(text);
    if (shown < width) {
        out.append(width - shown, ' ');
    }
}

// A count right-aligned, or blanks when it is not known.
void rightAligned(std::string& out, std::int64_t value, std::size_t width) {
    char digits[kNumberChars] = {};
    const std::size_t length = value >= 0 ? formatNumber(value, std::data(digits)) : 0;
    if (length < width) {
        out.append(width - length, ' ');
    }
    out.append(std::data(digits), length);
}

// The widths of the table's columns after the node's.
constexpr std::size_t kStatusWidth = 12;
constexpr std::size_t kFileSpacesWidth = 11;
constexpr std::size_t kBackupWidth = 13;
constexpr std::size_t kArchiveWidth = 14;
// "TOTAL", the least the node column takes.
constexpr std::size_t kTotalWidth = 5;

void appendTableCounts(std::string& out, std::int64_t fileSpaces, std::int64_t backup,
                       std::int64_t archive) {
    rightAligned(out, fileSpaces, kFileSpacesWidth);
    out += "  ";
    rightAligned(out, backup, kBackupWidth);
    out += "  ";
    rightAligned(out, archive, kArchiveWidth);
    out += '\n';
}

}  // namespace

std::size_t tableNameWidth(std::string_view node) {
    std::string shown;
    appendEscaped(shown, node);
    return displayWidth(shown);
}

std::size_t nodeColumnWidth(const RunRecord& run) {
    std::size_t width = kTotalWidth;
    for (const NodeRecord& node : run.nodes) {
        width = std::max(width, tableNameWidth(node.name));
    }
    return std::min(width, kMaxNodeColumn);
}

void appendTableHead(std::string& out, std::size_t nodeWidth) {
    padTo(out, "NODE", nodeWidth);
    out += "  ";
    padTo(out, "STATUS", kStatusWidth);
    out += "  FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE\n";
}

void appendTableRow(std::string& out, std::size_t nodeWidth, const NodeRecord& node) {
    std::string shown;
    appendEscaped(shown, node.name);
    padTo(out, shown, nodeWidth);
    out += "  ";
    padTo(out, statusWord(node.status), kStatusWidth);
    out += "  ";
    appendTableCounts(out, node.fileSpaceCount, node.backup, node.archive);
}

void appendTableTotals(std::string& out, std::size_t nodeWidth, const RunTotals& totals) {
    padTo(out, "TOTAL", nodeWidth);
    out += "  ";
    const std::string status = std::to_string(totals.failed) + " failed";
    padTo(out, status, kStatusWidth);
    out += "  ";
    appendTableCounts(out, totals.fileSpaces, totals.backup, totals.archive);
}

std::string summaryTable(const RunRecord& run) {
    const std::size_t nodeWidth = nodeColumnWidth(run);
    std::string out;
    appendTableHead(out, nodeWidth);
    for (const NodeRecord& node : run.nodes) {
        appendTableRow(out, nodeWidth, node);
    }
    appendTableTotals(out, nodeWidth, run.totals);
    return out;
}

}  // namespace nimbrel
