/*
 * Formats a fleet run's results in three ways. The first is tab-separated node and file space
 * rows, whose values are escaped. The second is a console table with fixed-width columns and a
 * totals row. The third is a one-line progress report that is shortened to fit the terminal.
 * Throughout, a negative count means "not known" and is written as nothing. Table widths are
 * measured in UTF-8 characters so that multibyte names still line up.
 */
#include "report/fleet_summary.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "text/format.h"

namespace nimbrel {

namespace {

// formatNumber fills the local buffer and returns how many of its characters to append.
void appendNumber(std::string& out, std::int64_t value) {
    char digits[kNumberChars];
    out.append(std::data(digits), formatNumber(value, std::data(digits)));
}

// A count, or nothing when it is not known.
void appendCount(std::string& out, std::int64_t value) {
    // A negative count leaves the field empty, both in tab-separated rows and in table columns.
    if (value >= 0) {
        appendNumber(out, value);
    }
}

// Digits in groups of three, as a person reads a large count.
std::string grouped(std::uint64_t value) {
    // Commas are inserted from the right: 1234567 becomes "1234,567" and then "1,234,567".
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

// Hours do not wrap at 24: 90061 seconds gives "25:01:01".
std::string clock(std::uint64_t seconds) {
    return twoDigits(seconds / 3600) + ":" + twoDigits(seconds / 60 % 60) + ":" +
           twoDigits(seconds % 60);
}

void padTo(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    // The width counts characters rather than bytes, so multibyte names pad correctly; a longer
    // text is not cut.
    const std::size_t shown = displayWidth(text);
    if (shown < width) {
        out.append(width - shown, ' ');
    }
}

void rightAligned(std::string& out, std::int64_t value, std::size_t width) {
    std::string text;
    appendCount(text, value);
    // Byte size is enough here because the text holds only ASCII digits.
    if (text.size() < width) {
        out.append(width - text.size(), ' ');
    }
    out += text;
}

// The widths of the table's columns after the node's.
constexpr std::size_t kStatusWidth = 12;
constexpr std::size_t kFileSpacesWidth = 11;
constexpr std::size_t kBackupWidth = 13;
constexpr std::size_t kArchiveWidth = 14;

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

std::string_view statusWord(NodeStatus status) {
    switch (status) {
        case NodeStatus::Ok:
            return "ok";
        case NodeStatus::Failed:
            return "failed";
        case NodeStatus::Interrupted:
            return "interrupted";
        case NodeStatus::Crashed:
            return "crashed";
    }
    return "crashed";
}

// Escaping keeps a tab or line end inside a value from splitting the row, and doubling the
// backslash keeps "\t" in a value distinct from an escaped tab.
void appendEscaped(std::string& row, std::string_view value) {
    for (char ch : value) {
        switch (ch) {
            case '\t':
                row += "\\t";
                break;
            case '\n':
                row += "\\n";
                break;
            case '\r':
                row += "\\r";
                break;
            case '\\':
                row += "\\\\";
                break;
            default:
                row += ch;
        }
    }
}

std::string_view nodeSummaryHeader() {
    return "node\tstatus\tmessage\tfile_spaces\tdes56_backup\tdes56_archive\treport\n";
}

std::string_view fileSpaceSummaryHeader() {
    return "node\tfile_space\ttype\tunicode\tdes56_backup\tdes56_archive\n";
}

void appendNodeRow(std::string& out, const NodeSummary& node) {
    appendEscaped(out, node.node);
    out += '\t';
    out += statusWord(node.status);
    out += '\t';
    appendEscaped(out, node.message);
    out += '\t';
    appendCount(out, node.fileSpaces);
    out += '\t';
    appendCount(out, node.backup);
    out += '\t';
    appendCount(out, node.archive);
    out += '\t';
    appendEscaped(out, node.report);
    out += '\n';
}

void appendFileSpaceRow(std::string& out, std::string_view node, std::string_view name,
                        std::string_view type, bool unicode, std::int64_t backup,
                        std::int64_t archive) {
    appendEscaped(out, node);
    out += '\t';
    appendEscaped(out, name);
    out += '\t';
    appendEscaped(out, type);
    out += '\t';
    out += unicode ? "YES" : "NO";
    out += '\t';
    appendCount(out, backup);
    out += '\t';
    appendCount(out, archive);
    out += '\n';
}

void appendTableHead(std::string& out, std::size_t nodeWidth) {
    padTo(out, "NODE", nodeWidth);
    out += "  ";
    padTo(out, "STATUS", kStatusWidth);
    out += "  FILE SPACES  DES-56 BACKUP  DES-56 ARCHIVE\n";
}

// The width is measured on the escaped name, since that is what appendTableRow prints.
std::size_t tableNameWidth(std::string_view node) {
    std::string shown;
    appendEscaped(shown, node);
    return displayWidth(shown);
}

void appendTableRow(std::string& out, std::size_t nodeWidth, const NodeSummary& node) {
    std::string shown;
    appendEscaped(shown, node.node);
    padTo(out, shown, nodeWidth);
    out += "  ";
    padTo(out, statusWord(node.status), kStatusWidth);
    out += "  ";
    appendTableCounts(out, node.fileSpaces, node.backup, node.archive);
}

void appendTableTotals(std::string& out, std::size_t nodeWidth, std::size_t failed,
                       std::int64_t fileSpaces, std::int64_t backup, std::int64_t archive) {
    padTo(out, "TOTAL", nodeWidth);
    out += "  ";
    const std::string status = std::to_string(failed) + " failed";
    padTo(out, status, kStatusWidth);
    out += "  ";
    appendTableCounts(out, fileSpaces, backup, archive);
}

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
    // The time left scales elapsed time by the share of nodes left: 60 s with 3 of 10 done gives
    // 60 * 7 / 3 = 140 s, shown as "00:02:20".
    if (progress.done > 0 && progress.done < progress.all) {
        const std::uint64_t left =
            progress.elapsedSeconds * (progress.all - progress.done) / progress.done;
        parts[5].text = "about " + clock(left) + " left";
    }
    constexpr std::string_view kName = "nimbrel-fleet: ";
    constexpr int kNameRank = 6;
    // A width of 0 means no limit; otherwise the last column stays free.
    const std::size_t room = width > 0 ? width - 1 : SIZE_MAX;
    // Each pass drops one more rank: first the program name, then objects, running, the estimate,
    // elapsed, and failed; at the last pass only "nodes done" is left, cut to fit.
    for (int dropped = kNameRank + 1;; --dropped) {
        std::string line(dropped > kNameRank ? kName : "");
        for (const Part& part : parts) {
            if (part.rank < dropped && !part.text.empty()) {
                // No comma goes before the first part, whether or not the name precedes it.
                line += line.empty() || line == kName ? "" : ", ";
                line += part.text;
            }
        }
        if (line.size() <= room || dropped == 1) {
            return line.substr(0, std::min(line.size(), room));
        }
    }
}

std::size_t displayWidth(std::string_view utf8) {
    std::size_t width = 0;
    for (char ch : utf8) {
        // Every byte but a continuation byte starts a character.
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {
            ++width;
        }
    }
    return width;
}

}  // namespace nimbrel
